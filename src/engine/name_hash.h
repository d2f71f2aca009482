#pragma once

// A short, fixed mark of a file name, for the staging files that stand for a
// destination whose own name may be too long to carry. Private to the
// engine's file layers.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace orbent::platform {

inline constexpr size_t kNameHashDigits = 16;

// 64-bit FNV-1a over the name's code units (bytes, or UTF-16 units), as
// kNameHashDigits lowercase hexadecimal digits: the same in every process
// and every version, so a later run finds what an earlier one left.
template <typename Char>
std::basic_string<Char> NameHash(std::basic_string_view<Char> name) {
  using Unit = std::make_unsigned_t<Char>;
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (Char c : name) hash = (hash ^ static_cast<Unit>(c)) * 0x100000001b3ULL;
  std::basic_string<Char> text(kNameHashDigits, Char('0'));
  for (size_t i = kNameHashDigits; i-- > 0; hash >>= 4) {
    text[i] = static_cast<Char>("0123456789abcdef"[hash & 15]);
  }
  return text;
}

}  // namespace orbent::platform
