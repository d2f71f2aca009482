#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "cpf_patch.h"
#include "sinks.h"

namespace orbent {

// Text shown when ApplyPatch finds no file to patch.
inline constexpr const char* kImageMissingMessage = "파일이 존재하지 않습니다.";

// Writes the records into `image`, which must be exactly the patch's target
// size and hold the source content (zero where the source had none), in file
// order: a later record wins where two overlap. After each record the progress position
// is set to the patch offset of the next record (never for a patch without
// records). `patch_bytes` must be the bytes `patch` was parsed from.
void ApplyCpfRecords(const CpfPatch& patch, std::span<const uint8_t> patch_bytes,
                     std::span<uint8_t> image, ProgressSink& progress);

// Applies the CPF file at `patch_path` to the file at `image_path`.
//
// Returns false, after showing kImageMissingMessage, when no regular file is at
// image_path; nothing is read or written then. Returns true when the file now
// holds the patched image, exactly target-size bytes long.
//
// The progress maximum is the patch file's size. The whole patch is checked
// before anything is written. The new image is written to a fresh file beside
// image_path, flushed to disk and renamed onto it, so image_path holds either
// the old or the complete new content; the file keeps its permission bits.
// The patch file is only read.
//
// Throws IoError (file unreadable, image read-only, disk full, …),
// PatchFormatError (malformed patch) or std::bad_alloc; on every throw the
// image file is as it was and no temporary file is left.
bool ApplyPatch(const std::string& image_path, const std::string& patch_path,
                ProgressSink& progress, MessageSink& messages);

}  // namespace orbent
