/*
 * Converts text between UTF-8 and UTF-16, turning the empty optional of a failed conversion into
 * an exception, so no caller has to test the result.
 */
#include "wide_text.h"

#include <optional>
#include <stdexcept>

#include "utf16_win.h"

namespace orbent::win32 {

std::wstring Wide(std::string_view utf8) {
  std::optional<std::wstring> wide = Utf8ToUtf16(utf8);
  if (!wide) throw std::runtime_error("Text is not valid UTF-8: " + std::string(utf8));
  return *wide;
}

std::string Utf8(std::wstring_view utf16) {
  std::optional<std::string> utf8 = Utf16ToUtf8(utf16);
  if (!utf8) throw std::runtime_error("The name holds characters Windows cannot convert");
  return *utf8;
}

}  // namespace orbent::win32
