/*
 * Converts text for Windows controls and boxes in two ways. The program's own texts go through the
 * strict Utf8ToUtf16 and throw when malformed; texts that are only shown go straight to Windows
 * with no flags, so they always yield something readable.
 */
#include "wide_text.h"

#include <windows.h>

#include <climits>
#include <new>
#include <stdexcept>

#include "utf16_win.h"

namespace orbent {

std::wstring Wide(std::string_view utf8) {
  std::optional<std::wstring> wide = Utf8ToUtf16(utf8);
  if (!wide) throw std::logic_error("Text is not valid UTF-8: " + std::string(utf8));
  return *wide;
}

std::wstring WideWithWindowsLineBreaks(std::string_view utf8) {
  std::wstring result;
  // "a\nb" grows from 3 units to 4. A text that already held "\r\n" would end up with "\r\r\n", so
  // callers pass bare "\n".
  for (wchar_t c : Wide(utf8)) {
    if (c == L'\n') result += L'\r';
    result += c;
  }
  return result;
}

// Without MB_ERR_INVALID_CHARS and WC_ERR_INVALID_CHARS, Windows (since Vista)
// and Wine convert what is not valid into U+FFFD.

std::optional<std::wstring> WideForDisplay(std::string_view utf8) noexcept {
  if (utf8.size() > INT_MAX) return std::nullopt;
  const int length = static_cast<int>(utf8.size());
  try {
    // For empty text the length comes back as 0 and the result is an empty string, not nullopt.
    std::wstring wide(static_cast<std::size_t>(MultiByteToWideChar(
                          CP_UTF8, 0, utf8.data(), length, nullptr, 0)),
                      L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(),
                        static_cast<int>(wide.size()));
    return wide;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

std::string Utf8ForDisplay(std::wstring_view utf16) {
  // A UTF-16 unit needs at most 3 bytes of UTF-8 (a surrogate pair takes 4 for its two), so this
  // limit keeps the byte count within int.
  if (utf16.size() > INT_MAX / 3) throw std::length_error("name too long to show");
  const int length = static_cast<int>(utf16.size());
  std::string utf8(static_cast<std::size_t>(WideCharToMultiByte(
                       CP_UTF8, 0, utf16.data(), length, nullptr, 0, nullptr, nullptr)),
                   '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, utf8.data(),
                      static_cast<int>(utf8.size()), nullptr, nullptr);
  return utf8;
}

}  // namespace orbent
