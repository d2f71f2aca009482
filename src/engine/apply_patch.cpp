#include "orbent/apply_patch.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "orbent/cpf_patch.h"
#include "orbent/errors.h"
#include "image_file.h"
#include "platform_files.h"

namespace orbent {

static_assert(kMaxPatchSize <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max()),
              "progress positions are patch offsets and must fit a signed 32-bit value");

std::vector<uint8_t> ReadPatchFile(const std::string& path) {
  platform::ReadOnlyFile file = platform::ReadOnlyFile::Open(path);
  if (file.size() > kMaxPatchSize) {
    throw PatchFormatError(path, "파일이 " + std::to_string(file.size()) +
                                     "바이트로, 한도인 " + std::to_string(kMaxPatchSize) +
                                     "바이트보다 큽니다");
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(file.size()));
  if (file.ReadAt(0, bytes) != bytes.size()) {
    throw IoError(FileAction::kRead, path, FileFault::kReadBeyondEnd);
  }
  return bytes;
}

void ApplyCpfRecords(std::span<const uint8_t> patch_bytes, const RecordVisitor& write,
                     ProgressSink& progress) {
  CpfRecordReader reader(patch_bytes);
  while (std::optional<CpfRecord> record = reader.Next()) {
    // An empty record places nothing but still moves the progress on.
    if (record->length != 0) {
      write(record->offset, patch_bytes.subspan(record->data_pos, record->length));
    }
    progress.SetPosition(static_cast<int32_t>(record->next_pos));
  }
}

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
  size_t wanted = static_cast<size_t>(std::min(window_end_, source_.size()) - window_start_);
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
    size_t count = static_cast<size_t>(std::min<uint64_t>(data.size(), window_start_ - offset));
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
    size_t count = static_cast<size_t>(std::min<uint64_t>(data.size(), window_end_ - offset));
    std::copy_n(data.begin(), count, window_.begin() + static_cast<ptrdiff_t>(offset - window_start_));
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
      [&image](uint32_t offset, std::span<const uint8_t> data) { image.Write(offset, data); },
      progress);
  image.Finish();
}

bool ApplyPatch(const std::string& image_path, const std::string& patch_path,
                ProgressSink& progress, MessageSink& messages) {
  if (!platform::IsRegularFile(image_path)) {
    messages.ShowMessage(kImageMissingMessage);
    return false;
  }
  std::vector<uint8_t> patch_bytes = ReadPatchFile(patch_path);
  progress.SetMax(static_cast<int32_t>(patch_bytes.size()));
  // Check every record before touching the image, so a damaged patch leaves
  // nothing half done.
  CpfPatch patch = ParseCpf(patch_bytes, patch_path);

  platform::AtomicFile out(image_path);
  {
    // Closed before the image is replaced: Windows replaces no file that is
    // open.
    platform::ReadOnlyFile source = platform::ReadOnlyFile::Open(image_path);
    ImageWriter image(out, source, patch.target_size);
    WriteRecords(image, patch_bytes, progress);
  }
  out.Commit();
  return true;
}

}  // namespace orbent
