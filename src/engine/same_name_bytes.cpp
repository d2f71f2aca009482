/*
 * Compares two names byte by byte, folding only A to Z: "GBA" equals "gba", while bytes of
 * non-ASCII characters must match exactly.
 */
#include <algorithm>

#include "same_name.h"

namespace orbent::platform {
namespace {

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool BytesEqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

}  // namespace orbent::platform
