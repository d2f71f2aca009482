#include "terminal_text.h"

#include <cstdint>
#include <cstdio>

namespace orbent::cli {
namespace {

void AppendEscaped(std::string& out, unsigned char byte) {
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
  out += escaped;
}

// The length of the UTF-8 sequence at the start of `text` and its code
// point, or 0 when the bytes there are not UTF-8 (overlong forms and
// surrogates included).
size_t Utf8Sequence(std::string_view text, uint32_t& code_point) {
  const auto lead = static_cast<unsigned char>(text[0]);
  size_t length;
  uint32_t minimum;
  if (lead < 0x80) {
    code_point = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, minimum = 0x80, code_point = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, minimum = 0x800, code_point = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, minimum = 0x10000, code_point = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return 0;
    code_point = (code_point << 6) | (next & 0x3F);
  }
  if (code_point < minimum || code_point > 0x10FFFF ||
      (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return 0;
  }
  return length;
}

bool IsControl(uint32_t code_point) {
  return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F);
}

}  // namespace

std::string OnOneLine(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  while (!text.empty()) {
    uint32_t code_point = 0;
    size_t length = Utf8Sequence(text, code_point);
    if (length == 0 || IsControl(code_point)) {
      // The bytes of a C1 control are escaped each, like any other byte.
      for (size_t i = 0; i < (length == 0 ? 1 : length); ++i) {
        AppendEscaped(shown, static_cast<unsigned char>(text[i]));
      }
      text.remove_prefix(length == 0 ? 1 : length);
    } else {
      shown.append(text.substr(0, length));
      text.remove_prefix(length);
    }
  }
  return shown;
}

std::string QuotableTitle(std::string_view title) {
  std::string shown;
  for (unsigned char c : title) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      shown += static_cast<char>(c);
    } else {
      AppendEscaped(shown, c);
    }
  }
  return shown;
}

}  // namespace orbent::cli
