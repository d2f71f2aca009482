#pragma once

// The ends of an image in files: a ROM file as opened, and the file being
// made (image_io.h). Private to the engine's file layer.

#include <cstdint>
#include <span>

#include "image_io.h"
#include "platform_files.h"

namespace orbent {

// A ROM file as opened. A file that has become shorter than it was when it
// was opened is not the file whose title was checked: reading past its new
// end throws IoError (FileFault::kReadBeyondEnd).
class FileImageSource final : public ImageSource {
 public:
  explicit FileImageSource(const platform::ReadOnlyFile& file) : file_(file) {}
  uint64_t size() const override { return file_.size(); }
  void ReadExactly(uint64_t offset, std::span<uint8_t> out) override;

 private:
  const platform::ReadOnlyFile& file_;
};

// The file being made; it outlives the sink.
class FileImageSink final : public ImageSink {
 public:
  explicit FileImageSink(platform::AtomicFile& file) : file_(file) {}
  void WriteAt(uint64_t offset, std::span<const uint8_t> bytes) override {
    file_.WriteAt(offset, bytes);
  }

 private:
  platform::AtomicFile& file_;
};

}  // namespace orbent
