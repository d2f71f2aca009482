// The engine's files on Windows: the ROM and patch read, the output made all
// or nothing, the job's own files written new. Only the wide (UTF-16) calls
// are used, with paths from WidePath (wide_path_win.h). Files are binary:
// nothing here translates line ends. The rest of the file layer is beside
// it: path_identity_win.cpp, private_temp_win.cpp, staging_files_win.cpp.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "fault_injection.h"
#include "file_calls_win.h"
#include "large_buffer.h"
#include "orbent/errors.h"
#include "owner_only_security_win.h"
#include "platform_files.h"
#include "private_temp_win.h"
#include "staging_files_win.h"
#include "wide_path_win.h"
#include "win_errors.h"
#include "win_handle.h"

namespace orbent::platform {
namespace {

// Renames the open file to `destination` (a wide path from WidePath),
// replacing a file there. Returns the system's error code, 0 on success.
DWORD RenameOpenFile(HANDLE handle, const std::wstring& destination) {
  size_t name_bytes = destination.size() * sizeof(wchar_t);
  // The name follows the structure, NUL-terminated for the conversion to the
  // system's own form of the path.
  std::vector<uint8_t> buffer(offsetof(FILE_RENAME_INFO, FileName) + name_bytes +
                              sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(name_bytes);
  std::memcpy(info->FileName, destination.data(), name_bytes);
  ::SetLastError(ERROR_SUCCESS);
  if (::SetFileInformationByHandle(handle, FileRenameInfo, info,
                                   static_cast<DWORD>(buffer.size()))) {
    return ERROR_SUCCESS;
  }
  DWORD error = ::GetLastError();
  return error == ERROR_SUCCESS ? ERROR_CALL_NOT_IMPLEMENTED : error;
}

}  // namespace

// --- ReadOnlyFile ----------------------------------------------------------

ReadOnlyFile::~ReadOnlyFile() {
  if (handle_ != kNoHandle) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

ReadOnlyFile ReadOnlyFile::Open(const std::string& path) {
  FailIfInjected("open", FileAction::kOpen, path);
  std::wstring wide = WidePath(path, FileAction::kOpen);
  // A directory would only open with backup semantics; say what it is.
  DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    throw IoError(FileAction::kOpen, path, FileFault::kNotRegularFile);
  }
  // Read only, and others may go on reading, writing, renaming or removing
  // it meanwhile, as on other systems: a ROM that an emulator or an editor
  // holds open is still the ROM it is, and what is read is what is checked.
  Handle handle(::CreateFileW(wide.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.valid()) ThrowLastError(FileAction::kOpen, path);
  // Opening a pipe or a device does not wait, reading it would: refuse them
  // before anything is read.
  BY_HANDLE_FILE_INFORMATION info;
  if (::GetFileType(handle.get()) != FILE_TYPE_DISK) {
    throw IoError(FileAction::kOpen, path, FileFault::kNotRegularFile);
  }
  if (!::GetFileInformationByHandle(handle.get(), &info))
    ThrowLastError(FileAction::kOpen, path);
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    throw IoError(FileAction::kOpen, path, FileFault::kNotRegularFile);
  }
  return ReadOnlyFile(path, reinterpret_cast<intptr_t>(handle.Release()),
                      Combine(info.nFileSizeHigh, info.nFileSizeLow), IdentityFrom(info));
}

size_t ReadOnlyFile::ReadAt(uint64_t offset, std::span<uint8_t> out) const {
  FailIfInjected("read", FileAction::kRead, path_);
  return ReadFully(reinterpret_cast<HANDLE>(handle_), offset, out, path_);
}

// Windows shows no kernel objects as files in folders.
bool ReadOnlyFile::OnPseudoFileSystem() const { return false; }

// --- AtomicFile ------------------------------------------------------------

struct AtomicFile::State {
  std::wstring destination;  // wide
  std::wstring staging;      // wide; non-empty while the staging file exists
  std::string shown_directory;
  Handle file;
  // The same file past the system's cache, for ReadBack; invalid when the
  // file system refused it, and once ReadBack or Commit is done with it.
  Handle uncached;
  bool committed = false;

  void RemoveStaging() noexcept {
    uncached.Reset();
    file.Reset();  // the file goes with its handles
    // In case the delete disposition was lost to a failed rename.
    if (!staging.empty()) DeleteFileWhatever(staging);
    staging.clear();
  }
};

namespace {

// Opening a file for deletion without sharing it fails with a sharing
// violation exactly when another program has it open (an emulator that has
// the output loaded), and so would a rename over it; with it, Windows
// refuses a rename over the file as "access denied" whatever the sharing.
// Throws kInUse then. A file that is not there, or that cannot be opened for
// another reason, is for the caller's later steps to report.
void RequireNotHeld(const std::wstring& wide, const std::string& destination) {
  Handle probe(OpenAlone(wide, OPEN_EXISTING, false));
  if (!probe.valid() && ::GetLastError() == ERROR_SHARING_VIOLATION) {
    ThrowWindowsError(FileAction::kReplace, destination, ERROR_SHARING_VIOLATION);
  }
}

// An earlier file at the destination is replaced without a question, unless
// the user made it read-only, it is a directory, or another program holds it
// open: each gets its error now, before any work is done.
void RequireReplaceable(const std::wstring& wide, const std::string& destination) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
    DWORD error = ::GetLastError();
    // Nothing there yet; a missing directory is reported when the staging
    // file cannot be made in it.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return;
    ThrowWindowsError(FileAction::kWrite, destination, error);
  }
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    throw IoError(FileAction::kReplace, destination, FileFault::kAccessDenied);
  }
  // Checked by hand as well: Wine run as root lets anything be written.
  if (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
    throw IoError(FileAction::kWrite, destination, FileFault::kAccessDenied);
  }
  RequireNotHeld(wide, destination);
}

}  // namespace

void RequireNotInUse(const std::string& destination) {
  std::wstring wide;
  try {
    wide = WidePath(destination, FileAction::kReplace);
  } catch (const IoError&) {
    return;  // a name no file can have is reported where it is used
  }
  RequireNotHeld(wide, destination);
}

AtomicFile::AtomicFile(std::string destination)
    : destination_(std::move(destination)), state_(std::make_unique<State>()) {
  State& s = *state_;
  std::string directory = DirectoryPart(destination_);
  s.shown_directory = directory.empty() ? std::string(".\\") : directory;
  s.destination = WidePath(destination_, FileAction::kWrite);
  RequireReplaceable(s.destination, destination_);
  if (int fault = InjectedFault("create", destination_)) {
    ThrowInjected(FileAction::kCreateIn, s.shown_directory, fault);
  }

  // Windows has no files without a name: the content goes into a hidden one
  // beside the destination, on the same volume so that the final rename is
  // one step. No one else may write, rename or remove it, and it carries the
  // delete disposition until the commit, so it is gone the moment its
  // handles close, however this process ends. It is shared for reading
  // only, for the job's own second handle that reads it back past the
  // system's cache: a reader changes nothing, and keeps the file no longer
  // than it holds it.
  std::wstring wide_directory = WideDirectoryOf(s.destination);
  std::wstring base_name = s.destination.substr(wide_directory.size());
  RemoveStaleStagingFiles(wide_directory, base_name);
  std::wstring staging = wide_directory + StagingName(base_name, ::GetCurrentProcessId());
  for (int attempt = 0; attempt < 2; ++attempt) {
    HANDLE handle = ::CreateFileW(
        staging.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
        CREATE_NEW, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      s.file.Reset(handle);
      s.staging = staging;
      // Opened now: Windows opens no new handle to a file that carries the
      // delete disposition. Without it ReadBack reads through the cache.
      s.uncached.Reset(ReopenUncached(handle));
      if (!SetDeleteDisposition(handle, true)) {
        DWORD error = ::GetLastError();
        s.RemoveStaging();
        ThrowWindowsError(FileAction::kCreateIn, s.shown_directory, error);
      }
      return;
    }
    if (::GetLastError() != ERROR_FILE_EXISTS) break;
    DeleteFileWhatever(staging);  // a stale one with our process id, left read-only
  }
  ThrowLastError(FileAction::kCreateIn, s.shown_directory);
}

AtomicFile::~AtomicFile() {
  if (!state_->committed) state_->RemoveStaging();
}

const std::string& AtomicFile::folder() const { return state_->shown_directory; }

void AtomicFile::WriteAt(uint64_t offset, std::span<const uint8_t> bytes) {
  FailIfInjected("write", FileAction::kWrite, destination_);
  WriteFully(state_->file.get(), offset, bytes, destination_);
}

void AtomicFile::ReadBack(const ReadBackTaker& take) {
  State& s = *state_;
  FailIfInjected("sync", FileAction::kWrite, destination_);
  if (!::FlushFileBuffers(s.file.get())) ThrowLastError(FileAction::kWrite, destination_);
  // Closed when done: Commit renames a file that no other handle holds.
  Handle uncached(s.uncached.Release());
  // Past the cache, reads in whole steps from 0 into a buffer on a 64 KiB
  // boundary fit every sector size (file_calls_win.h); the last one gets
  // what is left of the file.
  static_assert(kUncachedStep % 4096 == 0 && LargeBuffer::kWindowsAlignment % 4096 == 0);
  LargeBuffer buffer(kUncachedStep);
  bool past_cache = uncached.valid();
  for (uint64_t offset = 0;;) {
    if (int fault = InjectedFault("read-back", destination_)) {
      ThrowInjected(FileAction::kVerifyIn, s.shown_directory, fault);
    }
    ReadOnce read =
        ReadOnceAt(past_cache ? uncached.get() : s.file.get(), offset, buffer.span());
    // A file system that takes the flag may still refuse the reads, as it
    // refuses misaligned ones (a sector larger than we know, a network
    // volume of its own mind). Then, at the first read, before anything was
    // handed over, the file is read through the cache, the closest to the
    // disk that this volume allows; any other failure fails the job. (Wine
    // takes the flag and reads through its host's cache whatever it says.)
    if (past_cache && offset == 0 &&
        (read.error == ERROR_INVALID_PARAMETER ||
         InjectedFault("read-back-uncached", destination_))) {
      past_cache = false;
      continue;
    }
    if (read.error != ERROR_SUCCESS) {
      ThrowWindowsError(FileAction::kVerifyIn, s.shown_directory, read.error);
    }
    if (read.got == 0) break;
    std::span<uint8_t> chunk(buffer.data(), read.got);
    FilterReadBack(offset, chunk);
    take(chunk);
    offset += read.got;
  }
}

void AtomicFile::Commit() {
  State& s = *state_;
  if (s.committed) throw std::logic_error("AtomicFile committed twice");
  s.uncached.Reset();  // when ReadBack did not run
  // The staging file's hidden attribute must not travel to the output.
  FILE_BASIC_INFO basic{};
  basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (!::SetFileInformationByHandle(s.file.get(), FileBasicInfo, &basic, sizeof basic)) {
    ThrowLastError(FileAction::kWrite, destination_);
  }
  FailIfInjected("sync", FileAction::kWrite, destination_);
  if (!::FlushFileBuffers(s.file.get())) ThrowLastError(FileAction::kWrite, destination_);
  FailIfInjected("commit", FileAction::kReplace, destination_);
  // The file is kept from here on, and renamed through the handle that
  // still holds it: no one can slip in between.
  if (!SetDeleteDisposition(s.file.get(), false)) {
    ThrowLastError(FileAction::kReplace, destination_);
  }
  if (DWORD error = RenameOpenFile(s.file.get(), s.destination)) {
    SetDeleteDisposition(s.file.get(), true);  // still gone with its handle
    // A program that opened the output since the job began.
    RequireNotHeld(s.destination, destination_);
    ThrowWindowsError(FileAction::kReplace, destination_, error);
  }
  s.file.Reset();
  s.staging.clear();
  s.committed = true;
}

// --- WriteNewFile ----------------------------------------------------------

void WriteNewFile(const std::string& path, std::span<const uint8_t> bytes) {
  FailIfInjected("create", FileAction::kCreate, path);
  std::wstring wide = WidePath(path, FileAction::kCreate);
  // A file named by a private directory stays open for the directory's life
  // and is removed with its handle; the job may still read it by name.
  bool kept = false;
  {
    std::lock_guard lock(LiveMutex());
    kept = NamingDirectory(wide) != nullptr;
  }
  OwnerOnlySecurity security(FileAction::kCreate, path);
  // CREATE_NEW fails on anything already at the name, a link included, so
  // nothing is ever written through one. No one writes it meanwhile.
  Handle file(::CreateFileW(wide.c_str(), GENERIC_WRITE | (kept ? DELETE : 0),
                            kept ? FILE_SHARE_READ | FILE_SHARE_DELETE : 0,
                            security.get(), CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT |
                                (kept ? FILE_FLAG_DELETE_ON_CLOSE : 0),
                            nullptr));
  if (!file.valid()) ThrowLastError(FileAction::kCreate, path);
  try {
    FailIfInjected("write", FileAction::kWrite, path);
    WriteFully(file.get(), 0, bytes, path);
  } catch (const IoError&) {
    file.Reset();
    if (!kept) ::DeleteFileW(wide.c_str());
    throw;
  }
  if (!kept) return;
  std::lock_guard lock(LiveMutex());
  if (LiveDirectory* directory = NamingDirectory(wide)) {
    directory->kept.push_back(std::move(file));
  }  // else its directory has gone meanwhile, and the file goes now
}

}  // namespace orbent::platform
