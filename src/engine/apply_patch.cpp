#include "apply_patch.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

#include "errors.h"
#include "platform_files.h"

namespace orbent {

void ApplyCpfRecords(const CpfPatch& patch, std::span<const uint8_t> patch_bytes,
                     std::span<uint8_t> image, ProgressSink& progress) {
  if (image.size() != patch.target_size) {
    throw std::invalid_argument("image buffer is not the patch's target size");
  }
  for (const CpfRecord& record : patch.records) {
    // ParseCpf has checked that the record lies inside both buffers. An empty
    // record copies nothing, and an empty image may have no storage at all.
    if (record.length != 0) {
      std::memcpy(image.data() + record.offset, patch_bytes.data() + record.data_pos,
                  record.length);
    }
    progress.SetPosition(static_cast<int32_t>(record.next_pos));
  }
}

bool ApplyPatch(const std::string& image_path, const std::string& patch_path,
                ProgressSink& progress, MessageSink& messages) {
  if (platform::GetFileKind(image_path) != platform::FileKind::kRegular) {
    messages.ShowMessage(kImageMissingMessage);
    return false;
  }

  std::vector<uint8_t> patch_bytes = platform::ReadWholeFile(patch_path);
  if (patch_bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    throw PatchFormatError(patch_path, "it is larger than 2 GiB");
  }
  progress.SetMax(static_cast<int32_t>(patch_bytes.size()));
  // Check every record before touching the image, so a damaged patch leaves
  // nothing half done.
  CpfPatch patch = ParseCpf(patch_bytes, patch_path);

  unsigned permissions = platform::RequireWritableFile(image_path);
  // Zero-initialised: whatever the source does not cover stays zero. A source
  // longer than the target is cut to it.
  std::vector<uint8_t> image(patch.target_size);
  platform::ReadFilePrefix(image_path, image);

  ApplyCpfRecords(patch, patch_bytes, image, progress);

  platform::StagedFile staged(image_path);
  staged.Write(image, permissions);
  staged.CommitTo(image_path);
  return true;
}

}  // namespace orbent
