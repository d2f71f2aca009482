#pragma once

// How a patched image is made in a file, shared by ApplyPatch and the patch
// job. Private to the engine.

#include <cstdint>
#include <span>
#include <vector>

#include "orbent/sinks.h"
#include "platform_files.h"

namespace orbent {

// Builds the image in `out` one window at a time: each window is filled from
// the source (its bytes up to the target size, never more; zeros beyond its
// end), receives the records that fall into it, and is written once. Records
// going back into a window already written are written to the file directly,
// so any record order works, and a patch whose records ascend, as real
// patches do, costs one read of the source and one write of the image.
class ImageWriter {
 public:
  // Reads the first window.
  ImageWriter(platform::AtomicFile& out, const platform::ReadOnlyFile& source,
              uint32_t target_size);

  // Writes `data` at `offset`; later writes win over earlier ones.
  void Write(uint64_t offset, std::span<const uint8_t> data);

  // Writes what is left, so the file holds the whole image.
  void Finish();

 private:
  void LoadWindow();
  void WriteWindow();

  platform::AtomicFile& out_;
  const platform::ReadOnlyFile& source_;
  uint64_t target_size_;
  uint64_t window_start_ = 0;
  uint64_t window_end_ = 0;
  std::vector<uint8_t> window_;
};

// Writes the records of accepted `patch_bytes` into `image`, with progress.
void WriteRecords(ImageWriter& image, std::span<const uint8_t> patch_bytes,
                  ProgressSink& progress);

}  // namespace orbent
