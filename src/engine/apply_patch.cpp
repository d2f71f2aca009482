#include "apply_patch.h"

#include <algorithm>
#include <stdexcept>

#include "file_image_io.h"
#include "image_writer.h"
#include "orbent/cpf_patch.h"
#include "orbent/errors.h"
#include "patch_file.h"
#include "platform_files.h"

namespace orbent {

bool ApplyPatch(const std::string& image_path, const std::string& patch_path,
                ProgressSink& progress, MessageSink& messages) {
  if (!platform::IsRegularFile(image_path)) {
    messages.ShowMessage(kImageMissingMessage);
    return false;
  }
  PatchFile patch_file = PatchFile::Read(patch_path);
  std::span<const uint8_t> patch_bytes = patch_file.bytes();
  progress.SetMax(static_cast<int32_t>(patch_bytes.size()));
  // Check every record before touching the image, so a damaged patch leaves
  // nothing half done.
  CpfPatch patch = ParseCpf(patch_bytes, patch_path);

  platform::AtomicFile out(image_path);
  {
    // Closed before the image is replaced: Windows replaces no file that is
    // open.
    platform::ReadOnlyFile source_file = platform::ReadOnlyFile::Open(image_path);
    FileImageSource source(source_file);
    FileImageSink sink(out);
    ImageWriter image(sink, source, patch.target_size,
                      WindowSizeFor(patch_bytes, patch.target_size));
    WriteRecords(image, patch_bytes, progress);
  }
  out.Commit();
  return true;
}

}  // namespace orbent
