/*
 * Converts text strictly between UTF-8 and UTF-16, giving nullopt for malformed input rather than
 * a repaired text. Each function calls Windows twice, first without a buffer to learn the length,
 * then to fill a string of exactly that size.
 */
#include "utf16_win.h"

#include <windows.h>

#include <climits>

namespace orbent {

std::optional<std::wstring> Utf8ToUtf16(std::string_view text) {
  // Windows refuses a length of zero with the same 0 it returns for malformed text, so empty input
  // has to be answered before the call.
  if (text.empty()) return std::wstring();
  if (text.size() > INT_MAX) return std::nullopt;
  int length = static_cast<int>(text.size());
  int wide_length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                          length, nullptr, 0);
  if (wide_length == 0) return std::nullopt;
  std::wstring wide(static_cast<size_t>(wide_length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(),
                        wide_length);
  return wide;
}

std::optional<std::string> Utf16ToUtf8(std::wstring_view text) {
  if (text.empty()) return std::string();
  // The cast to int below would wrap for anything longer.
  if (text.size() > INT_MAX) return std::nullopt;
  int length = static_cast<int>(text.size());
  int narrow_length = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(),
                                            length, nullptr, 0, nullptr, nullptr);
  if (narrow_length == 0) return std::nullopt;
  std::string narrow(static_cast<size_t>(narrow_length), '\0');
  ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, narrow.data(),
                        narrow_length, nullptr, nullptr);
  return narrow;
}

}  // namespace orbent
