#pragma once

// The two ends between which an image is made: where its first bytes come
// from and where it goes. The programs read a ROM file and write an
// AtomicFile (file_image_io.h); the web page's job, tests and the fuzzer hand
// the same image writer bytes in memory, so what they check is the code the
// programs run. Private to the engine.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace orbent {

// The bytes an image starts from.
class ImageSource {
 public:
  virtual ~ImageSource() = default;
  virtual uint64_t size() const = 0;
  // Fills `out` with the bytes at `offset`; the caller keeps
  // offset + out.size() <= size(). Throws IoError when they cannot all be
  // read.
  virtual void ReadExactly(uint64_t offset, std::span<uint8_t> out) = 0;
};

// Where an image's bytes go. Bytes written again at the same offset replace
// the earlier ones.
class ImageSink {
 public:
  virtual ~ImageSink() = default;
  // Throws IoError when the bytes cannot be written.
  virtual void WriteAt(uint64_t offset, std::span<const uint8_t> bytes) = 0;
};

// Bytes in memory, which outlive the source. Counts what is read from it.
class MemoryImageSource final : public ImageSource {
 public:
  explicit MemoryImageSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint64_t size() const override { return bytes_.size(); }
  // Throws std::out_of_range for bytes it does not have: the writer asked
  // for more than the source holds.
  void ReadExactly(uint64_t offset, std::span<uint8_t> out) override;
  uint64_t bytes_read() const { return bytes_read_; }

 private:
  std::span<const uint8_t> bytes_;
  uint64_t bytes_read_ = 0;
};

// Keeps what is written, growing with it (a gap reads as zeros), and each
// write's place, so a test can see how the image was written. The web page's
// job makes its output in one.
class MemoryImageSink final : public ImageSink {
 public:
  struct Write {
    uint64_t offset;
    uint64_t size;
    bool operator==(const Write&) const = default;
  };
  void WriteAt(uint64_t offset, std::span<const uint8_t> bytes) override;
  // Room for an image of `size` bytes, so that writing it copies nothing
  // twice.
  void Reserve(size_t size) { bytes_.reserve(size); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  // What has been written, handed over without a copy; the sink is empty
  // after.
  std::vector<uint8_t> TakeBytes() { return std::move(bytes_); }
  const std::vector<Write>& writes() const { return writes_; }

 private:
  std::vector<uint8_t> bytes_;
  std::vector<Write> writes_;
};

}  // namespace orbent
