// The engine's file layer on Windows. Only the wide (UTF-16) calls are used,
// with the engine's UTF-8 converted at this boundary, so Korean names are
// right whatever code page the system runs with. Paths are made absolute and
// given the \\?\ prefix, which lifts the 260-character limit. Files are
// binary: nothing here translates line ends.

#include <windows.h>
// After <windows.h>, which it needs.
#include <sddl.h>

// <windows.h> maps FindResource to FindResourceW; patch_store.h declares the
// engine's own function of that name.
#undef FindResource

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "errors.h"
#include "fault_injection.h"
#include "patch_store.h"
#include "platform_files.h"
#include "utf16_win.h"
#include "win_errors.h"

namespace orbent {

// A message box shows a CR LF as one line break; so does the console.
const char* const kLineBreak = "\r\n";

namespace {

// ReadFile and WriteFile take a 32-bit count.
constexpr size_t kLargestTransfer = 1u << 30;

using platform::FailIfInjected;
using platform::InjectedFault;
using platform::ThrowInjected;

[[noreturn]] void ThrowWindowsError(FileAction action, const std::string& path,
                                    DWORD code) {
  throw IoError(action, path, FaultFromWindowsError(code), static_cast<int>(code),
                WindowsErrorText(code));
}

[[noreturn]] void ThrowLastError(FileAction action, const std::string& path) {
  ThrowWindowsError(action, path, ::GetLastError());
}

// Owns a handle; closing on the error path ignores the result because the
// operation has already failed.
class Handle {
 public:
  explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~Handle() { Reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  void Reset(HANDLE handle = INVALID_HANDLE_VALUE) {
    if (valid()) ::CloseHandle(handle_);
    handle_ = handle;
  }
  HANDLE Release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }

 private:
  HANDLE handle_;
};

bool StartsWith(const std::wstring& text, std::wstring_view prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// `path` as the wide calls take it: UTF-16, absolute, with the long-path
// prefix. A device name ("NUL", "CON", "\\.\pipe\x") comes back as the
// system's device path, which the callers then refuse as not a file.
std::wstring WidePath(const std::string& path, FileAction action) {
  if (path.empty()) ThrowWindowsError(action, path, ERROR_FILE_NOT_FOUND);
  std::optional<std::wstring> wide = Utf8ToUtf16(path);
  if (!wide || wide->find(L'\0') != std::wstring::npos) {
    ThrowWindowsError(action, path, ERROR_INVALID_NAME);
  }
  if (StartsWith(*wide, L"\\\\?\\")) return *wide;
  DWORD needed = ::GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr);
  if (needed == 0) ThrowLastError(action, path);
  std::wstring full(needed, L'\0');
  DWORD length = ::GetFullPathNameW(wide->c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) ThrowLastError(action, path);
  full.resize(length);
  if (StartsWith(full, L"\\\\.\\")) return full;
  if (StartsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// The directory of a wide path from WidePath, ending with the separator.
std::wstring WideDirectoryOf(const std::wstring& wide_path) {
  return wide_path.substr(0, wide_path.find_last_of(L'\\') + 1);
}

uint64_t Combine(DWORD high, DWORD low) { return (uint64_t{high} << 32) | low; }

platform::FileIdentity IdentityFrom(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber, Combine(info.nFileIndexHigh, info.nFileIndexLow)};
}

OVERLAPPED At(uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

size_t ReadFully(HANDLE handle, uint64_t offset, std::span<uint8_t> out,
                 const std::string& path) {
  size_t done = 0;
  while (done < out.size()) {
    OVERLAPPED at = At(offset + done);
    DWORD want = static_cast<DWORD>(std::min(out.size() - done, kLargestTransfer));
    DWORD got = 0;
    if (!::ReadFile(handle, out.data() + done, want, &got, &at)) {
      DWORD error = ::GetLastError();
      if (error == ERROR_HANDLE_EOF) break;
      ThrowWindowsError(FileAction::kRead, path, error);
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

void WriteFully(HANDLE handle, uint64_t offset, std::span<const uint8_t> bytes,
                const std::string& path) {
  size_t done = 0;
  while (done < bytes.size()) {
    OVERLAPPED at = At(offset + done);
    DWORD want = static_cast<DWORD>(std::min(bytes.size() - done, kLargestTransfer));
    DWORD wrote = 0;
    if (!::WriteFile(handle, bytes.data() + done, want, &wrote, &at)) {
      ThrowLastError(FileAction::kWrite, path);
    }
    if (wrote == 0) throw IoError(FileAction::kWrite, path, FileFault::kDiskFull);
    done += wrote;
  }
}

// Opens whatever is at `wide` without asking for any access, which never
// conflicts with another program's sharing, following links.
HANDLE OpenForAttributes(const std::wstring& wide) {
  return ::CreateFileW(wide.c_str(), 0,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// A security descriptor that lets the current user alone in: protected from
// what the parent directory would hand down, and handed down itself to what
// is made inside.
class OwnerOnlySecurity {
 public:
  // Throws IoError naming `shown_path` when the user's identity cannot be
  // read.
  OwnerOnlySecurity(FileAction action, const std::string& shown_path) {
    HANDLE raw_token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw_token)) {
      ThrowLastError(action, shown_path);
    }
    Handle token(raw_token);
    DWORD size = 0;
    ::GetTokenInformation(raw_token, TokenUser, nullptr, 0, &size);
    std::vector<uint8_t> buffer(size);
    wchar_t* sid = nullptr;
    if (size == 0 ||
        !::GetTokenInformation(raw_token, TokenUser, buffer.data(), size, &size) ||
        !::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid,
                                  &sid)) {
      ThrowLastError(action, shown_path);
    }
    std::wstring sddl = L"D:P(A;OICI;FA;;;" + std::wstring(sid) + L")";
    ::LocalFree(sid);
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(
            sddl.c_str(), SDDL_REVISION_1, &descriptor_, nullptr)) {
      ThrowLastError(action, shown_path);
    }
    attributes_.nLength = sizeof attributes_;
    attributes_.lpSecurityDescriptor = descriptor_;
    attributes_.bInheritHandle = FALSE;
  }
  ~OwnerOnlySecurity() { ::LocalFree(descriptor_); }
  OwnerOnlySecurity(const OwnerOnlySecurity&) = delete;
  OwnerOnlySecurity& operator=(const OwnerOnlySecurity&) = delete;

  SECURITY_ATTRIBUTES* get() { return &attributes_; }

 private:
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
  SECURITY_ATTRIBUTES attributes_{};
};

// --- Removal of the job's files when the console is interrupted ----------
//
// Ctrl+C, Ctrl+Break and closing the console window end a console program
// through its control handlers, which Windows runs on a thread of their own.
// Ours removes the files the job has made so far; then the system's default
// handler ends the process as it always does. The staging file is open, but
// with FILE_SHARE_DELETE, so it can go all the same.

struct CleanupEntry {
  uint64_t id;
  std::wstring path;
  bool directory;
};

std::mutex& CleanupMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<CleanupEntry>& CleanupEntries() {
  static std::vector<CleanupEntry> entries;
  return entries;
}

BOOL WINAPI RemoveJobFiles(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: {
      std::lock_guard lock(CleanupMutex());
      std::vector<CleanupEntry>& entries = CleanupEntries();
      // Later entries are the files inside the directories of earlier ones.
      for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->directory) {
          ::RemoveDirectoryW(it->path.c_str());
        } else {
          ::DeleteFileW(it->path.c_str());
        }
      }
      entries.clear();
      break;
    }
    default:
      break;
  }
  return FALSE;  // on to the next handler: the default one ends the process
}

uint64_t RegisterCleanup(std::wstring path, bool directory) {
  static std::once_flag once;
  std::call_once(once, [] { ::SetConsoleCtrlHandler(RemoveJobFiles, TRUE); });
  static uint64_t next_id = 0;
  std::lock_guard lock(CleanupMutex());
  uint64_t id = ++next_id;
  CleanupEntries().push_back({id, std::move(path), directory});
  return id;
}

void UnregisterCleanup(uint64_t& id) {
  if (id == 0) return;
  std::lock_guard lock(CleanupMutex());
  std::erase_if(CleanupEntries(), [id](const CleanupEntry& e) { return e.id == id; });
  id = 0;
}

// Removes a file even when an earlier run left it read-only.
void DeleteFileWhatever(const std::wstring& wide) {
  if (!::DeleteFileW(wide.c_str()) && ::GetLastError() == ERROR_ACCESS_DENIED) {
    ::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(wide.c_str());
  }
}

std::wstring RandomHex(int digits) {
  static constexpr wchar_t kHex[] = L"0123456789abcdef";
  std::random_device device;
  std::wstring text;
  for (int i = 0; i < digits; ++i) text += kHex[device() % 16];
  return text;
}

}  // namespace

std::string DirectoryPart(const std::string& path) {
  // Windows takes the forward slash as a separator as well, and "C:name" is
  // name in the current directory of drive C.
  size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string GetTempDirectory() {
  DWORD needed = ::GetTempPathW(0, nullptr);
  if (needed == 0) return {};
  std::wstring wide(needed, L'\0');
  DWORD length = ::GetTempPathW(needed, wide.data());
  if (length == 0 || length >= needed) return {};
  wide.resize(length);
  std::string dir = Utf16ToUtf8(wide).value_or(std::string());
  if (!dir.empty() && dir.back() != '\\') dir += '\\';
  return dir;
}

namespace platform {

bool IsRegularFile(const std::string& path) {
  std::optional<std::wstring> wide;
  try {
    wide = WidePath(path, FileAction::kOpen);
  } catch (const IoError&) {
    return false;  // a name that cannot be a file's is no regular file
  }
  Handle handle(OpenForAttributes(*wide));
  BY_HANDLE_FILE_INFORMATION info;
  return handle.valid() && ::GetFileType(handle.get()) == FILE_TYPE_DISK &&
         ::GetFileInformationByHandle(handle.get(), &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  std::optional<std::wstring> wide;
  try {
    wide = WidePath(path, FileAction::kOpen);
  } catch (const IoError&) {
    return std::nullopt;
  }
  Handle handle(OpenForAttributes(*wide));
  BY_HANDLE_FILE_INFORMATION info;
  if (!handle.valid() || !::GetFileInformationByHandle(handle.get(), &info)) {
    return std::nullopt;
  }
  return IdentityFrom(info);
}

std::optional<std::string> ResolvedPath(const std::string& path) {
  std::optional<std::wstring> wide;
  try {
    wide = WidePath(path, FileAction::kOpen);
  } catch (const IoError&) {
    return std::nullopt;
  }
  Handle handle(OpenForAttributes(*wide));
  if (!handle.valid()) return std::nullopt;
  DWORD needed = ::GetFinalPathNameByHandleW(handle.get(), nullptr, 0, FILE_NAME_NORMALIZED);
  if (needed == 0) return std::nullopt;
  std::wstring resolved(needed, L'\0');
  DWORD length =
      ::GetFinalPathNameByHandleW(handle.get(), resolved.data(), needed, FILE_NAME_NORMALIZED);
  if (length == 0 || length >= needed) return std::nullopt;
  resolved.resize(length);
  return Utf16ToUtf8(resolved);
}

// --- ReadOnlyFile ----------------------------------------------------------

ReadOnlyFile::ReadOnlyFile(std::string path, intptr_t handle, uint64_t size,
                           FileIdentity identity)
    : path_(std::move(path)), handle_(handle), size_(size), identity_(identity) {}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : path_(std::move(other.path_)),
      handle_(other.handle_),
      size_(other.size_),
      identity_(other.identity_) {
  other.handle_ = reinterpret_cast<intptr_t>(INVALID_HANDLE_VALUE);
}

ReadOnlyFile::~ReadOnlyFile() {
  HANDLE handle = reinterpret_cast<HANDLE>(handle_);
  if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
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

std::optional<ReadOnlyFile> ReadOnlyFile::TryOpen(const std::string& path) {
  try {
    return Open(path);
  } catch (const IoError&) {
    return std::nullopt;  // the caller treats every such file alike
  }
}

size_t ReadOnlyFile::ReadAt(uint64_t offset, std::span<uint8_t> out) const {
  FailIfInjected("read", FileAction::kRead, path_);
  return ReadFully(reinterpret_cast<HANDLE>(handle_), offset, out, path_);
}

// --- AtomicFile ------------------------------------------------------------

struct AtomicFile::State {
  std::wstring destination;  // wide
  std::wstring staging;      // wide; non-empty while the staging file exists
  std::string shown_directory;
  Handle file;
  uint64_t cleanup_id = 0;
  bool committed = false;

  void RemoveStaging() noexcept {
    file.Reset();
    if (!staging.empty()) DeleteFileWhatever(staging);
    staging.clear();
    UnregisterCleanup(cleanup_id);
  }
};

namespace {

// An earlier file at the destination is replaced without a question, unless
// the user made it read-only, it is a directory, or another program holds it
// open in a way that would stop the final rename (an emulator that has the
// output loaded): each gets its error now, before any work is done.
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
  // Write and delete access with every kind of sharing offered: this fails
  // exactly when someone else's handle forbids what the rename will do.
  Handle probe(::CreateFileW(wide.c_str(), FILE_WRITE_DATA | DELETE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                             nullptr));
  if (!probe.valid()) {
    DWORD error = ::GetLastError();
    ThrowWindowsError(
        error == ERROR_SHARING_VIOLATION ? FileAction::kReplace : FileAction::kWrite,
        destination, error);
  }
}

}  // namespace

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
  // beside the destination, on the same volume so the final rename is one
  // step. Anyone may delete it while it is open, so an interrupted job can
  // remove it (RemoveJobFiles).
  std::wstring wide_directory = WideDirectoryOf(s.destination);
  std::wstring base_name = s.destination.substr(wide_directory.size());
  std::wstring staging = wide_directory + L"." + base_name + L"." +
                         std::to_wstring(::GetCurrentProcessId()) + L".part";
  s.cleanup_id = RegisterCleanup(staging, false);
  for (int attempt = 0; attempt < 2; ++attempt) {
    HANDLE handle =
        ::CreateFileW(staging.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                      FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      s.file.Reset(handle);
      s.staging = staging;
      return;
    }
    if (::GetLastError() != ERROR_FILE_EXISTS) break;
    DeleteFileWhatever(staging);  // left by an earlier run with our process id
  }
  DWORD error = ::GetLastError();
  UnregisterCleanup(s.cleanup_id);
  ThrowWindowsError(FileAction::kCreateIn, s.shown_directory, error);
}

AtomicFile::~AtomicFile() {
  if (!state_->committed) state_->RemoveStaging();
}

void AtomicFile::WriteAt(uint64_t offset, std::span<const uint8_t> bytes) {
  FailIfInjected("write", FileAction::kWrite, destination_);
  WriteFully(state_->file.get(), offset, bytes, destination_);
}

void AtomicFile::Commit() {
  State& s = *state_;
  if (s.committed) throw std::logic_error("AtomicFile committed twice");
  // The staging file's hidden attribute must not travel to the output.
  FILE_BASIC_INFO basic{};
  basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (!::SetFileInformationByHandle(s.file.get(), FileBasicInfo, &basic, sizeof basic)) {
    ThrowLastError(FileAction::kWrite, destination_);
  }
  FailIfInjected("sync", FileAction::kWrite, destination_);
  if (!::FlushFileBuffers(s.file.get())) ThrowLastError(FileAction::kWrite, destination_);
  FailIfInjected("commit", FileAction::kReplace, destination_);
  // Closed first: a file can only be renamed by others' handles when every
  // open handle shares deletion, and ours has no reason to stay open.
  s.file.Reset();
  if (!::MoveFileExW(s.staging.c_str(), s.destination.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ThrowLastError(FileAction::kReplace, destination_);
  }
  s.staging.clear();
  UnregisterCleanup(s.cleanup_id);
  s.committed = true;
}

// --- WriteNewFile, PrivateTempDirectory -------------------------------------

void WriteNewFile(const std::string& path, std::span<const uint8_t> bytes) {
  FailIfInjected("create", FileAction::kCreate, path);
  std::wstring wide = WidePath(path, FileAction::kCreate);
  OwnerOnlySecurity security(FileAction::kCreate, path);
  // CREATE_NEW fails on anything already at the name, a link included, so
  // nothing is ever written through one. No sharing while it is written.
  Handle file(::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, security.get(), CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                            nullptr));
  if (!file.valid()) ThrowLastError(FileAction::kCreate, path);
  try {
    FailIfInjected("write", FileAction::kWrite, path);
    WriteFully(file.get(), 0, bytes, path);
    file.Reset();
  } catch (const IoError&) {
    file.Reset();
    ::DeleteFileW(wide.c_str());
    throw;
  }
}

struct PrivateTempDirectory::State {
  std::string path;   // as the user would write it, ends with the separator
  std::wstring wide;  // the same for the wide calls
  std::vector<std::wstring> files;
  std::vector<uint64_t> cleanup_ids;
};

PrivateTempDirectory::PrivateTempDirectory() : state_(std::make_unique<State>()) {
  constexpr FileAction kAction = FileAction::kCreateTemporaryIn;
  constexpr int kAttempts = 16;
  std::string base = GetTempDirectory();
  if (int fault = InjectedFault("create", base + "orbent-patcher-XXXXXX")) {
    ThrowInjected(kAction, base, fault);
  }
  std::wstring wide_base = base.empty() ? std::wstring() : WidePath(base, kAction);
  if (!wide_base.empty() && wide_base.back() != L'\\') wide_base += L'\\';
  OwnerOnlySecurity security(kAction, base);
  // Made new, never opened if something is already there: no one can have
  // slipped a link or a junction in its place.
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::wstring name = L"orbent-patcher-" + RandomHex(12);
    if (::CreateDirectoryW((wide_base + name).c_str(), security.get())) {
      state_->path = base + *Utf16ToUtf8(name) + '\\';
      state_->wide = wide_base + name + L'\\';
      state_->cleanup_ids.push_back(RegisterCleanup(wide_base + name, true));
      return;
    }
    if (::GetLastError() != ERROR_ALREADY_EXISTS) ThrowLastError(kAction, base);
  }
  ThrowWindowsError(kAction, base, ERROR_ALREADY_EXISTS);
}

PrivateTempDirectory::~PrivateTempDirectory() { Remove(); }

std::string PrivateTempDirectory::FilePath(std::string_view name) {
  std::string path = state_->path + std::string(name);
  std::wstring wide = WidePath(path, FileAction::kCreate);
  state_->files.push_back(wide);
  state_->cleanup_ids.push_back(RegisterCleanup(wide, false));
  return path;
}

void PrivateTempDirectory::Remove() noexcept {
  State& s = *state_;
  if (s.path.empty()) return;
  for (const std::wstring& file : s.files) DeleteFileWhatever(file);
  if (!::RemoveDirectoryW(s.wide.c_str())) {
    std::error_code ignored;  // nothing more can be done about a leftover here
    std::filesystem::remove_all(std::filesystem::path(s.wide), ignored);
  }
  for (uint64_t& id : s.cleanup_ids) UnregisterCleanup(id);
  s.cleanup_ids.clear();
  s.files.clear();
  s.path.clear();
  s.wide.clear();
}

}  // namespace platform
}  // namespace orbent
