#pragma once

// Memory for a large buffer that is filled before it is read: the window an
// image is made in, a patch read whole. Private to the engine.

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

namespace orbent {

// `size` bytes, not cleared. Where the system has huge pages (Linux's
// transparent huge pages) every whole 2 MiB of the buffer is asked for in
// them: the first touch of each small page costs a fault, and on virtual
// machines a costly one, which a buffer of a few MiB pays a thousand times.
// On Windows it begins on a 64 KiB boundary (kWindowsAlignment). Throws
// std::bad_alloc.
class LargeBuffer {
 public:
  // The unit in which huge pages come.
  static constexpr size_t kHugePageSize = size_t{2} << 20;
  // Where every buffer starts on Windows: VirtualAlloc's granularity.
  static constexpr size_t kWindowsAlignment = size_t{64} << 10;

  explicit LargeBuffer(size_t size);
  ~LargeBuffer();
  LargeBuffer(LargeBuffer&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        mapping_(std::exchange(other.mapping_, nullptr)),
        mapping_size_(std::exchange(other.mapping_size_, 0)) {}
  LargeBuffer& operator=(LargeBuffer&&) = delete;
  LargeBuffer(const LargeBuffer&) = delete;
  LargeBuffer& operator=(const LargeBuffer&) = delete;

  uint8_t* data() const { return data_; }
  // Whether the buffer came in pages of its own, which the system hands out
  // cleared: until its first write every byte is zero.
  bool came_cleared() const { return mapping_ != nullptr; }
  size_t size() const { return size_; }
  std::span<uint8_t> span() const { return {data_, size_}; }

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  // What the system handed out for huge pages, to give back; null for a
  // buffer from the heap.
  void* mapping_ = nullptr;
  size_t mapping_size_ = 0;
};

}  // namespace orbent
