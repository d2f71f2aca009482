#pragma once

// What both fuzz targets share: the layout of an input, which carries two
// byte strings, and how a target reports a wrong result.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace orbent::fuzz {

struct TwoStrings {
  std::vector<uint8_t> first;
  std::vector<uint8_t> second;
};

// Bytes 0-1 are the first string's length N (u16, little-endian); the next N
// bytes (fewer if the input ends first) are the first string; whatever
// follows is the second. An input shorter than 2 bytes is two empty strings.
// Each is a heap copy of exactly its size, so AddressSanitizer sees any read
// one byte past either.
inline TwoStrings SplitInput(const uint8_t* data, size_t size) {
  size_t first_size = 0;
  size_t pos = 0;
  if (size >= 2) {
    first_size = static_cast<size_t>(data[0]) | static_cast<size_t>(data[1]) << 8;
    pos = 2;
  }
  if (first_size > size - pos) first_size = size - pos;
  return {std::vector<uint8_t>(data + pos, data + pos + first_size),
          std::vector<uint8_t>(data + pos + first_size, data + size)};
}

// Says what went wrong, with two figures, and aborts: libFuzzer keeps the
// input that did it.
[[noreturn]] inline void Fail(const char* target, const char* what, uint64_t a,
                              uint64_t b) {
  std::fprintf(stderr, "%s: %s (%llu, %llu)\n", target, what,
               static_cast<unsigned long long>(a), static_cast<unsigned long long>(b));
  std::abort();
}

}  // namespace orbent::fuzz
