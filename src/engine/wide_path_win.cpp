// Path conversion at the boundary between the engine's UTF-8 and the wide
// calls, so Korean names are right whatever code page the system runs with.

#include "wide_path_win.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <string_view>

#include "platform_files.h"
#include "utf16_win.h"
#include "win_errors.h"

namespace orbent {

std::string DirectoryPart(const std::string& path) {
  // Windows takes the forward slash as a separator as well, and "C:name" is
  // name in the current directory of drive C.
  size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

namespace platform {

namespace {

bool StartsWith(const std::wstring& text, std::wstring_view prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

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

std::wstring WideDirectoryOf(const std::wstring& wide_path) {
  return wide_path.substr(0, wide_path.find_last_of(L'\\') + 1);
}

std::string ShownText(const std::wstring& wide) {
  if (std::optional<std::string> exact = Utf16ToUtf8(wide)) return *exact;
  int length = static_cast<int>(std::min<size_t>(wide.size(), INT_MAX / 4));
  int needed = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr,
                                     nullptr);
  std::string text(static_cast<size_t>(std::max(needed, 0)), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, text.data(), needed, nullptr,
                        nullptr);
  return text;
}

}  // namespace platform
}  // namespace orbent
