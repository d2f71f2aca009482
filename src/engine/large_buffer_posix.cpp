#include <sys/mman.h>

#include <new>

#include "large_buffer.h"

namespace orbent {

LargeBuffer::LargeBuffer(size_t size) : size_(size) {
  size_t whole_huge_pages = size / kHugePageSize * kHugePageSize;
  if (whole_huge_pages == 0) {
    // Too small for a huge page: the heap serves as well.
    data_ = new uint8_t[size];
    return;
  }
  // Room to start at a huge page's boundary.
  mapping_size_ = size + kHugePageSize;
  void* mapping = ::mmap(nullptr, mapping_size_, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) throw std::bad_alloc();
  mapping_ = mapping;
  auto start = reinterpret_cast<uintptr_t>(mapping);
  data_ = reinterpret_cast<uint8_t*>((start + kHugePageSize - 1) & ~(kHugePageSize - 1));
  // Only a hint: without huge pages the buffer works the same, only slower.
  ::madvise(data_, whole_huge_pages, MADV_HUGEPAGE);
}

LargeBuffer::~LargeBuffer() {
  if (mapping_ != nullptr) {
    ::munmap(mapping_, mapping_size_);
  } else {
    delete[] data_;
  }
}

}  // namespace orbent
