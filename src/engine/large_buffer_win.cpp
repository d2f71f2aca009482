#include <windows.h>

#include <algorithm>
#include <new>

#include "large_buffer.h"

namespace orbent {

// Windows hands out large pages only to accounts that hold a privilege
// users do not have; the buffer comes from VirtualAlloc, as the heap's own
// large blocks do, which also puts it on the 64 KiB boundary that reads
// without the system's cache want (file_calls_win.h).
LargeBuffer::LargeBuffer(size_t size) : size_(size) {
  void* memory = ::VirtualAlloc(nullptr, std::max<size_t>(size, 1),
                                MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (memory == nullptr) throw std::bad_alloc();
  data_ = static_cast<uint8_t*>(memory);
}

LargeBuffer::~LargeBuffer() {
  if (data_ != nullptr) ::VirtualFree(data_, 0, MEM_RELEASE);
}

}  // namespace orbent
