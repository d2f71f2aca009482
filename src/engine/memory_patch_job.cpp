/*
 * Applies a CPF patch to a ROM held in memory and hands back the patched image as bytes. The
 * title, then the patch's format, then, where there is a dump record, the dump itself are checked
 * before the first output byte, and a refusal returns early with its reason. `source` is the view
 * that is patched: the caller's ROM, or a local copy padded back to the original's size.
 */
#include "orbent/memory_patch_job.h"

#include <string>
#include <vector>

#include "dump_match.h"
#include "file_hash.h"
#include "image_io.h"
#include "image_writer.h"
#include "orbent/cpf_patch.h"
#include "orbent/patch_store.h"
#include "orbent/rom_title.h"

namespace orbent {
namespace {

uint32_t Crc32Of(std::span<const uint8_t> bytes) {
  FileHash hash(/*with_sha1=*/false);
  hash.Update(bytes);
  return hash.Finish().crc32;
}

}  // namespace

MemoryPatchJobResult RunPatchJobInMemory(std::span<const uint8_t> rom,
                                         ProgressSink& progress, MessageSink& messages,
                                         const MemoryPatchJobOptions& options) {
  MemoryPatchJobResult result;
  // Moves `result` out, so a caller must return at once and not touch it again. `text` is null
  // when the user has just answered a question and needs no further message.
  auto refuse = [&](Refusal refusal, const char* text) {
    if (text != nullptr) messages.ShowMessage(text);
    result.refusal = refusal;
    return std::move(result);
  };

  result.found_title = RomTitleOf(rom);
  if (result.found_title != ExpectedRomTitle)
    return refuse(Refusal::kWrongTitle, kWrongRomMessage);

  const bool built_in = options.patch.empty();
  const std::span<const uint8_t> patch_bytes = built_in ? EmbeddedPatch() : options.patch;
  const std::string patch_name(PatchTempFileName);
  if (!built_in) RequireCpfMagic(patch_bytes, patch_name);
  progress.SetMax(static_cast<int32_t>(patch_bytes.size()));
  const CpfPatch patch = ParseCpf(patch_bytes, patch_name);

  // The bytes patched: the ROM, or the original made whole again.
  std::span<const uint8_t> source = rom;
  // Declared out here because `source` may view it until the records are written.
  std::vector<uint8_t> made_whole;
  result.record = built_in ? EmbeddedDumpRecord() : options.dump_record;
  if (const std::optional<DumpRecord>& record = result.record) {
    const bool padded = MayBeTrimmedOriginal(*record, rom.size());
    if (padded) {
      // Reserving the full size first keeps the resize from moving the ROM's bytes again. With a
      // 6-byte ROM and an 8-byte original, two padding bytes are appended.
      made_whole.reserve(static_cast<size_t>(record->original.size));
      made_whole.assign(rom.begin(), rom.end());
      made_whole.resize(static_cast<size_t>(record->original.size), record->padding_byte);
      source = made_whole;
    }
    // The size is the ROM's own, but the CRC-32 covers the padded bytes when there is padding.
    switch (MatchDump(*record, rom.size(), padded, Crc32Of(source))) {
      case DumpMatch::kOriginal:
        break;
      case DumpMatch::kTrimmedOriginal:
        result.restored = true;
        break;
      case DumpMatch::kResult:
        return refuse(Refusal::kAlreadyPatched, kAlreadyPatchedMessage);
      case DumpMatch::kOther:
        result.found = FiguresOf(rom);
        if (!messages.AskToPatchAnyway(
                DifferentDumpFinding(*result.found, record->original)))
          return refuse(Refusal::kDifferentDump, nullptr);
        source = rom;  // as it is, without the padding it was read with
        break;
    }
  }

  MemoryImageSource from(source);
  MemoryImageSink out;
  out.Reserve(patch.target_size);
  ImageWriter image(out, from, patch.target_size,
                    WindowSizeFor(patch_bytes, patch.target_size));
  WriteRecords(image, patch_bytes, progress);
  result.output = out.TakeBytes();
  // An image of no bytes is never written to.
  result.output.resize(patch.target_size);
  result.outcome = PatchJobOutcome::Finished;
  return result;
}

}  // namespace orbent
