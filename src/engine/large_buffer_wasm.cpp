// The web page's buffers: WebAssembly has one linear memory and no pages to
// map, so every buffer comes from the heap (and is never cleared for free).

#include "large_buffer.h"

namespace orbent {

LargeBuffer::LargeBuffer(size_t size) : data_(new uint8_t[size]), size_(size) {}

LargeBuffer::~LargeBuffer() { delete[] data_; }

}  // namespace orbent
