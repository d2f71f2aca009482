#include "orbent/apply_patch.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "image_writer.h"
#include "orbent/cpf_patch.h"
#include "orbent/errors.h"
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
