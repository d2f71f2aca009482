#pragma once

// The steps that make a patched image in a file, shared by ApplyPatch and the
// patch job. Private to the engine.

#include <cstdint>
#include <span>

#include "platform_files.h"
#include "sinks.h"

namespace orbent {

// Fills `out` with the image the records go onto: the source's bytes up to
// the target size (never more), then zeros up to it.
void StartImage(platform::AtomicFile& out, const platform::ReadOnlyFile& source,
                uint32_t target_size);

// Writes the records of accepted `patch_bytes` into `out`, with progress.
void WriteRecords(platform::AtomicFile& out, std::span<const uint8_t> patch_bytes,
                  ProgressSink& progress);

}  // namespace orbent
