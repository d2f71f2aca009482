#pragma once

// The patch job for a front end without files of its own, such as a web
// page: the ROM's bytes in, the patched ROM's bytes out, with the same
// checks, messages and progress as the job on files (patch_job.h).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "orbent/dump_record.h"
#include "orbent/patch_job.h"
#include "orbent/sinks.h"

namespace orbent {

struct MemoryPatchJobResult {
  PatchJobOutcome outcome = PatchJobOutcome::WrongRom;
  Refusal refusal = Refusal::kNone;
  std::string found_title;
  // The dump the ROM was checked against: the built-in record, if any.
  std::optional<DumpRecord> record;
  std::optional<FileFigures> found;  // a ROM that is not the recorded dump
  bool restored = false;             // the original, made whole again
  // The patched ROM, once Finished; empty otherwise.
  std::vector<uint8_t> output;
};

struct MemoryPatchJobOptions {
  // A CPF patch to apply instead of the built-in one; empty for the
  // built-in one. Unlike it, it must begin with the magic "CPF#".
  std::span<const uint8_t> patch;
  // The dump `patch` was made from, when known. The built-in patch always
  // uses the record built in (EmbeddedDumpRecord).
  std::optional<DumpRecord> dump_record;
};

// Patches the ROM `rom` with the built-in patch (or options.patch), as
// RunPatchJobDetailed patches a file: the title first (kWrongRomMessage), then, with the
// built-in dump record, the same rule for the original, the original cut
// short in its padding (made whole), the recorded result
// (kAlreadyPatchedMessage) and any other dump (DifferentDumpFinding, asked
// through messages.AskToPatchAnyway), with progress over the patch's bytes.
// The ROM is patched as the file job patches a file, to the same bytes.
// A refusal shows its message and returns WrongRom. Finished returns the
// output with nothing shown: it is only made once the caller has put it
// where the player gets it, and the caller then shows PatchSucceededText.
// Throws PatchFormatError for a damaged options.patch (or a built-in patch
// the build let through damaged), or std::bad_alloc.
MemoryPatchJobResult RunPatchJobInMemory(std::span<const uint8_t> rom,
                                         ProgressSink& progress, MessageSink& messages,
                                         const MemoryPatchJobOptions& options = {});

}  // namespace orbent
