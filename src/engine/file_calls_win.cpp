/*
 * Positioned reads and writes on Win32 handles, plus opening, deleting and listing by wide path.
 * Each transfer carries its own offset in an OVERLAPPED, so the loops do not rely on the handle's
 * file pointer and advance by the count the system reports. ReadFully and WriteFully turn failures
 * into exceptions; the functions that return a handle or a bool leave the system's error for the
 * caller to fetch.
 */
#include "file_calls_win.h"

#include <algorithm>

#include "orbent/errors.h"
#include "win_errors.h"

namespace orbent::platform {
namespace {

// ReadFile and WriteFile take a 32-bit count.
constexpr size_t kLargestTransfer = 1u << 30;

OVERLAPPED At(uint64_t offset) {
  OVERLAPPED at{};
  // The cast keeps the low 32 bits: offset 0x100000010 gives Offset 0x10 and OffsetHigh 1.
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

}  // namespace

ReadOnce ReadOnceAt(HANDLE handle, uint64_t offset, std::span<uint8_t> out) {
  // The handle must be a synchronous one: a read left pending would go on using this local after
  // the return.
  OVERLAPPED at = At(offset);
  // Capped before the cast, since a span of exactly 4 GiB would otherwise become a count of 0 and
  // look like the end of the file.
  DWORD want = static_cast<DWORD>(std::min(out.size(), kLargestTransfer));
  DWORD got = 0;
  if (::ReadFile(handle, out.data(), want, &got, &at)) return {ERROR_SUCCESS, got};
  DWORD error = ::GetLastError();
  // Given an offset at or past the end, ReadFile fails with ERROR_HANDLE_EOF instead of succeeding
  // with 0 bytes.
  return {error == ERROR_HANDLE_EOF ? ERROR_SUCCESS : error, 0};
}

size_t ReadFully(HANDLE handle, uint64_t offset, std::span<uint8_t> out,
                 const std::string& path) {
  size_t done = 0;
  while (done < out.size()) {
    ReadOnce read = ReadOnceAt(handle, offset + done, out.subspan(done));
    if (read.error != ERROR_SUCCESS) {
      ThrowWindowsError(FileAction::kRead, path, read.error);
    }
    // A short read alone does not end the loop. Asking 16 bytes of a 10-byte file gets 10, then 0
    // at offset 10, and returns 10.
    if (read.got == 0) break;
    done += read.got;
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
    // Without this, a call that succeeds but takes nothing would be repeated forever.
    if (wrote == 0) throw IoError(FileAction::kWrite, path, FileFault::kDiskFull);
    done += wrote;
  }
}

HANDLE ReopenUncached(HANDLE file) {
  return ::ReOpenFile(file, GENERIC_READ,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      FILE_FLAG_NO_BUFFERING);
}

HANDLE OpenForAttributes(const std::wstring& wide) {
  // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a directory too.
  return ::CreateFileW(wide.c_str(), 0,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

HANDLE OpenAlone(const std::wstring& wide, DWORD creation, bool delete_on_close) {
  // The handle has DELETE access only, so it cannot read or write data. Windows ignores the hidden
  // attribute when it opens an existing file.
  return ::CreateFileW(wide.c_str(), DELETE, 0, nullptr, creation,
                       FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT |
                           (delete_on_close ? FILE_FLAG_DELETE_ON_CLOSE : 0),
                       nullptr);
}

bool SetDeleteDisposition(HANDLE handle, bool remove) {
  FILE_DISPOSITION_INFO info{};
  info.DeleteFile = remove ? TRUE : FALSE;
  return ::SetFileInformationByHandle(handle, FileDispositionInfo, &info, sizeof info);
}

void DeleteFileWhatever(const std::wstring& wide) {
  // DeleteFileW refuses a read-only file with ERROR_ACCESS_DENIED, so the attributes are reset
  // before one more try.
  if (!::DeleteFileW(wide.c_str()) && ::GetLastError() == ERROR_ACCESS_DENIED) {
    ::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(wide.c_str());
  }
}

std::vector<std::pair<std::wstring, DWORD>> Entries(const std::wstring& pattern) {
  std::vector<std::pair<std::wstring, DWORD>> entries;
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
  // No match and a failed search both give an empty list.
  if (search == INVALID_HANDLE_VALUE) return entries;
  do {
    std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") entries.emplace_back(name, found.dwFileAttributes);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return entries;
}

}  // namespace orbent::platform
