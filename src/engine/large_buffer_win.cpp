#include <new>

#include "large_buffer.h"

namespace orbent {

// Windows hands out large pages only to accounts that hold a privilege
// users do not have; the heap serves.
LargeBuffer::LargeBuffer(size_t size) : data_(new uint8_t[size]), size_(size) {}

LargeBuffer::~LargeBuffer() { delete[] data_; }

}  // namespace orbent
