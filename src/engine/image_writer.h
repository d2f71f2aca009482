#pragma once

// How a patched image is made, shared by ApplyPatch and the patch job.
// Private to the engine.

#include <cstdint>
#include <span>

#include "image_io.h"
#include "large_buffer.h"
#include "orbent/sinks.h"

namespace orbent {

// Builds the image in `out` one window at a time: each window is filled from
// the source (its bytes up to the target size, never more; zeros beyond its
// end), receives the records that fall into it, and is written once, in
// ascending order. Later writes win over earlier ones. A write that reaches
// back before the open window goes to `out` directly, so any order gives the
// right image; WindowSizeFor picks a window in which that never happens.
class ImageWriter {
 public:
  // The window the product makes images in: one huge page (LargeBuffer),
  // large enough that system calls cost nothing next to the copying, small
  // enough to add little to a job's memory.
  static constexpr uint64_t kWindowSize = LargeBuffer::kHugePageSize;

  // Reads the first window. `window_size` must not be 0; one buffer of
  // min(window_size, target_size) bytes serves every window. Throws what the
  // source throws, std::bad_alloc, or std::invalid_argument for a window of
  // 0 bytes.
  ImageWriter(ImageSink& out, ImageSource& source, uint32_t target_size,
              uint64_t window_size);
  ImageWriter(const ImageWriter&) = delete;
  ImageWriter& operator=(const ImageWriter&) = delete;

  // Writes `data` at `offset`; offset + data.size() must not pass the target
  // size. Throws what the source and the sink throw.
  void Write(uint64_t offset, std::span<const uint8_t> data);

  // Writes what is left, so `out` holds the whole image. Once, last.
  void Finish();

 private:
  void LoadWindow();
  void NextWindow();

  ImageSink& out_;
  ImageSource& source_;
  uint64_t target_size_;
  uint64_t window_size_;
  uint64_t window_start_ = 0;
  uint64_t window_end_ = 0;
  LargeBuffer window_;
  // Nothing has been written to the window since the system cleared it.
  bool window_clear_ = false;
};

// The window to make the image of `patch_bytes` (accepted by ParseCpf) in.
// `window_size` when no record reaches back before the window that the
// records ahead of it have opened: then the source is read once, each image
// byte written once, and memory stays at one window, as for every real
// patch, whose records ascend. Otherwise a window as large as the image, so
// records in any order cost one copy each, and the memory is the target
// size. One pass over the record headers.
uint64_t WindowSizeFor(std::span<const uint8_t> patch_bytes, uint32_t target_size,
                       uint64_t window_size = ImageWriter::kWindowSize);

// Writes the records of accepted `patch_bytes` into `image`, with progress,
// and finishes it. Progress runs over the patch's bytes, whose size every job
// sets as the maximum: after each record the offset of what follows it
// (ApplyCpfRecords), then, once the image is whole, the patch's size. The
// records alone never reach that (the end marker is no record's, and a patch
// may have none), and a bar must be full when the job says it is done.
void WriteRecords(ImageWriter& image, std::span<const uint8_t> patch_bytes,
                  ProgressSink& progress);

}  // namespace orbent
