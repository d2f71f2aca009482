/*
 * Turns a Windows error code into an IoError that carries a coarse fault, the raw number and the
 * system's sentence. ThrowLastError reads the calling thread's code and hands it to
 * ThrowWindowsError, which gathers the rest. A code with no case of its own still throws, as
 * kSystem.
 */
#include "win_errors.h"

#include <windows.h>

#include "utf16_win.h"

namespace orbent {

FileFault FaultFromWindowsError(uint32_t code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return FileFault::kNotFound;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
    case ERROR_NO_UNICODE_TRANSLATION:
      return FileFault::kInvalidName;
    case ERROR_TOO_MANY_OPEN_FILES:
      return FileFault::kTooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_CANT_ACCESS_FILE:
    case ERROR_PRIVILEGE_NOT_HELD:
      return FileFault::kAccessDenied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
      return FileFault::kInUse;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
      return FileFault::kDiskFull;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return FileFault::kOutOfMemory;
    default:
      return FileFault::kSystem;
  }
}

std::string WindowsErrorText(uint32_t code) {
  wchar_t* buffer = nullptr;
  // The system allocates the buffer, so LocalFree must release it. Inserts stay unexpanded because
  // no arguments are passed for them.
  DWORD length =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                           FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // On failure the length is 0 and the text stays empty.
  std::wstring text(buffer != nullptr ? buffer : L"", length);
  ::LocalFree(buffer);
  // "Access is denied.\r\n" loses its last three characters.
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' ||
                           text.back() == L'.' || text.back() == L' ')) {
    text.pop_back();
  }
  return Utf16ToUtf8(text).value_or(std::string());
}

void ThrowWindowsError(FileAction action, const std::string& path, uint32_t code) {
  throw IoError(action, path, FaultFromWindowsError(code), static_cast<int>(code),
                WindowsErrorText(code));
}

void ThrowLastError(FileAction action, const std::string& path) {
  // Callers must make no other Windows call after the failing one, or its code may be overwritten.
  ThrowWindowsError(action, path, ::GetLastError());
}

}  // namespace orbent
