#include <new>
#include <utility>

#include "large_buffer.h"

namespace orbent {

// Windows hands out large pages only to accounts that hold a privilege
// users do not have; the heap serves.
LargeBuffer::LargeBuffer(size_t size) : data_(new uint8_t[size]), size_(size) {}

LargeBuffer::~LargeBuffer() { delete[] data_; }

LargeBuffer::LargeBuffer(LargeBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapping_(std::exchange(other.mapping_, nullptr)),
      mapping_size_(std::exchange(other.mapping_size_, 0)) {}

}  // namespace orbent
