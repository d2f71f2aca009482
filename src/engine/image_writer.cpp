#include "image_writer.h"

#include <algorithm>

#include "orbent/apply_patch.h"
#include "orbent/errors.h"

namespace orbent {

namespace {

// Large enough that the syscalls cost nothing next to the copying, small
// enough to add nothing to the memory a job needs.
constexpr uint64_t kWindowSize = 1 << 20;

}  // namespace

ImageWriter::ImageWriter(platform::AtomicFile& out, const platform::ReadOnlyFile& source,
                         uint32_t target_size)
    : out_(out), source_(source), target_size_(target_size) {
  window_.reserve(static_cast<size_t>(std::min(kWindowSize, target_size_)));
  window_end_ = std::min(kWindowSize, target_size_);
  LoadWindow();
}

void ImageWriter::LoadWindow() {
  window_.assign(static_cast<size_t>(window_end_ - window_start_), 0);
  if (window_start_ >= source_.size()) return;
  size_t wanted =
      static_cast<size_t>(std::min(window_end_, source_.size()) - window_start_);
  // The size was taken when the file was opened; a file cut meanwhile is not
  // the file whose title was checked.
  if (source_.ReadAt(window_start_, std::span(window_).first(wanted)) != wanted) {
    throw IoError(FileAction::kRead, source_.path(), FileFault::kReadBeyondEnd);
  }
}

void ImageWriter::WriteWindow() { out_.WriteAt(window_start_, window_); }

void ImageWriter::Write(uint64_t offset, std::span<const uint8_t> data) {
  if (offset < window_start_) {
    // Back into a window already written: straight to the file.
    size_t count =
        static_cast<size_t>(std::min<uint64_t>(data.size(), window_start_ - offset));
    out_.WriteAt(offset, data.first(count));
    offset += count;
    data = data.subspan(count);
  }
  while (!data.empty()) {
    while (offset >= window_end_) {
      WriteWindow();
      window_start_ = window_end_;
      window_end_ = std::min(window_start_ + kWindowSize, target_size_);
      LoadWindow();
    }
    size_t count =
        static_cast<size_t>(std::min<uint64_t>(data.size(), window_end_ - offset));
    std::copy_n(data.begin(), count,
                window_.begin() + static_cast<ptrdiff_t>(offset - window_start_));
    offset += count;
    data = data.subspan(count);
  }
}

void ImageWriter::Finish() {
  for (;;) {
    WriteWindow();
    if (window_end_ >= target_size_) return;
    window_start_ = window_end_;
    window_end_ = std::min(window_start_ + kWindowSize, target_size_);
    LoadWindow();
  }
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
}

}  // namespace orbent
