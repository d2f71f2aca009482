#include "patch_job.h"

#include <array>
#include <optional>
#include <vector>

#include "apply_patch.h"
#include "cpf_patch.h"
#include "image_file.h"
#include "patch_store.h"
#include "platform_files.h"
#include "rom_title.h"

namespace orbent {

std::string OutputPathFor(const std::string& rom_path) {
  return DirectoryPart(rom_path) + std::string(PatchedRomFileName);
}

PatchJobResult RunPatchJobDetailed(const std::string& rom_path, ProgressSink& progress,
                                   MessageSink& messages,
                                   const PatchJobOptions& options) {
  PatchJobResult result;
  std::optional<platform::PrivateTempDirectory> temp;
  std::string patch_path = options.patch_path;
  if (patch_path.empty()) {
    temp.emplace();
    patch_path = temp->FilePath(PatchTempFileName);
    ExtractResourceToFile("CPF", "PATCH", patch_path);
  }
  // Nothing is left on disk by the time the user reads why.
  auto refuse = [&](const char* text) {
    if (temp) temp->Remove();
    messages.ShowMessage(text);
    result.outcome = PatchJobOutcome::WrongRom;
    return result;
  };

  if (ReadRomTitle(rom_path) != ExpectedRomTitle) return refuse(kWrongRomMessage);

  result.output_path = OutputPathFor(rom_path);
  std::vector<uint8_t> patch_bytes = ReadPatchFile(patch_path);
  if (!options.patch_path.empty()) RequireCpfMagic(patch_bytes, patch_path);
  progress.SetMax(static_cast<int32_t>(patch_bytes.size()));
  CpfPatch patch = ParseCpf(patch_bytes, patch_path);

  platform::ReadOnlyFile rom = platform::ReadOnlyFile::Open(rom_path);
  if (platform::IdentityOf(result.output_path) == rom.identity()) {
    result.rom_is_output = true;
    return refuse(kRomIsOutputMessage);
  }

  bool swapped = false;
  {
    platform::AtomicFile out(result.output_path);
    StartImage(out, rom, patch.target_size);
    // What counts is the title in the bytes about to be patched: the file at
    // rom_path may have been replaced since its title was read.
    std::array<uint8_t, kRomTitleLength> field{};
    size_t got = out.ReadAt(kRomTitleOffset, field);
    swapped = TitleFromField(std::span(field).first(got)) != ExpectedRomTitle;
    if (!swapped) {
      WriteRecords(out, patch_bytes, progress);
      out.Commit();
    }
  }  // an uncommitted file is gone here
  if (swapped) return refuse(kWrongRomMessage);

  if (temp) temp->Remove();
  messages.ShowMessage(std::string(kPatchSucceededMessage) + kLineBreak +
                       result.output_path);
  result.outcome = PatchJobOutcome::Finished;
  return result;
}

PatchJobOutcome RunPatchJob(const std::string& rom_path, ProgressSink& progress,
                            MessageSink& messages) {
  return RunPatchJobDetailed(rom_path, progress, messages).outcome;
}

}  // namespace orbent
