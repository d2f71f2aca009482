#include "image_writer.h"

#include <algorithm>
#include <stdexcept>

#include "cpf_record_walk.h"
#include "orbent/cpf_patch.h"

namespace orbent {

namespace {

uint64_t CheckedWindowSize(uint64_t window_size) {
  if (window_size == 0) throw std::invalid_argument("ImageWriter: window of 0 bytes");
  return window_size;
}

}  // namespace

ImageWriter::ImageWriter(ImageSink& out, ImageSource& source, uint32_t target_size,
                         uint64_t window_size)
    : out_(out),
      source_(source),
      target_size_(target_size),
      window_size_(CheckedWindowSize(window_size)),
      window_end_(std::min(window_size_, target_size_)),
      // Every byte of a window is filled before it is written: clearing the
      // buffer first would only cost time.
      window_(static_cast<size_t>(window_end_)),
      window_clear_(window_.came_cleared()) {
  LoadWindow();
}

void ImageWriter::LoadWindow() {
  uint8_t* window = window_.data();
  size_t size = static_cast<size_t>(window_end_ - window_start_);
  size_t from_source = 0;
  if (window_start_ < source_.size()) {
    from_source =
        static_cast<size_t>(std::min(window_end_, source_.size()) - window_start_);
    source_.ReadExactly(window_start_, std::span(window, from_source));
  }
  // Zeros the system has put there already need no writing: the pages of
  // an image's end that no record touches are then never even made.
  if (!window_clear_) std::fill(window + from_source, window + size, uint8_t{0});
  window_clear_ = false;
}

void ImageWriter::NextWindow() {
  out_.WriteAt(
      window_start_,
      std::span(window_.data(), static_cast<size_t>(window_end_ - window_start_)));
  window_start_ = window_end_;
  window_end_ = std::min(window_start_ + window_size_, target_size_);
  LoadWindow();
}

void ImageWriter::Write(uint64_t offset, std::span<const uint8_t> data) {
  if (data.empty()) return;
  if (offset < window_start_) {
    // Back into a window already written: straight to the sink.
    size_t count =
        static_cast<size_t>(std::min<uint64_t>(data.size(), window_start_ - offset));
    out_.WriteAt(offset, data.first(count));
    offset += count;
    data = data.subspan(count);
  }
  while (!data.empty()) {
    while (offset >= window_end_) NextWindow();
    size_t count =
        static_cast<size_t>(std::min<uint64_t>(data.size(), window_end_ - offset));
    std::copy_n(data.data(), count, window_.data() + (offset - window_start_));
    offset += count;
    data = data.subspan(count);
  }
}

void ImageWriter::Finish() {
  while (window_end_ < target_size_) NextWindow();
  out_.WriteAt(
      window_start_,
      std::span(window_.data(), static_cast<size_t>(window_end_ - window_start_)));
}

uint64_t WindowSizeFor(std::span<const uint8_t> patch_bytes, uint32_t target_size,
                       uint64_t window_size) {
  // Where ImageWriter's window stands after each record: at the window that
  // holds the furthest last byte written so far.
  uint64_t window_start = 0;
  CpfRecordReader reader(patch_bytes);
  while (std::optional<CpfRecord> record = reader.Next()) {
    if (record->length == 0) continue;
    if (record->offset < window_start)
      return std::max<uint64_t>(target_size, window_size);
    uint64_t last = uint64_t{record->offset} + record->length - 1;
    window_start = std::max(window_start, last - last % window_size);
  }
  return window_size;
}

void WriteRecords(ImageWriter& image, std::span<const uint8_t> patch_bytes,
                  ProgressSink& progress) {
  ApplyCpfRecords(
      patch_bytes,
      [&image](uint32_t offset, std::span<const uint8_t> data) {
        image.Write(offset, data);
      },
      progress);
  image.Finish();
  progress.SetPosition(static_cast<int32_t>(patch_bytes.size()));
}

}  // namespace orbent
