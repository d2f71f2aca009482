#pragma once

// A patch file applied to an image file in place, as a whole. Tests and the
// benchmarks judge the image writer through it; the product patches through
// a job (patch_job.h). Private to the engine: orbent_engine_testing reaches
// it.

#include <string>

#include "orbent/sinks.h"

namespace orbent {

// Text shown when ApplyPatch finds no file to patch.
inline constexpr const char* kImageMissingMessage = "파일이 존재하지 않습니다.";

// Applies the CPF file at `patch_path` to the file at `image_path`.
//
// Returns false, after showing kImageMissingMessage, when no regular file is
// at image_path; nothing is read or written then. Returns true when the file
// now holds the patched image, exactly target-size bytes long: its content cut
// or grown with zeros to the target size, then the records written over it.
//
// The progress maximum is the patch file's size. The whole patch is checked
// before anything is written. The new image is made beside image_path,
// flushed to disk and put in its place, so image_path holds either the old or
// the complete new content, with its permission bits kept. The patch file is
// only read.
//
// Throws IoError (file unreadable, image read-only, disk full, …),
// PatchFormatError (malformed or oversized patch) or std::bad_alloc; on every
// throw the image file is as it was and no temporary file is left.
bool ApplyPatch(const std::string& image_path, const std::string& patch_path,
                ProgressSink& progress, MessageSink& messages);

}  // namespace orbent
