#include "patch_job.h"

#include "apply_patch.h"
#include "errors.h"
#include "patch_store.h"
#include "platform_files.h"
#include "rom_title.h"

namespace orbent {
namespace {

// An earlier output is replaced without a question, but one the user made
// read-only, or a directory of that name, is left alone.
void RequireReplaceableOutput(const std::string& output_path) {
  switch (platform::GetFileKind(output_path)) {
    case platform::FileKind::kMissing:
      return;
    case platform::FileKind::kRegular:
      platform::RequireWritableFile(output_path);
      return;
    case platform::FileKind::kDirectory:
    case platform::FileKind::kOther:
      throw IoError("Cannot replace", output_path, "File access denied");
  }
}

}  // namespace

std::string OutputPathFor(const std::string& rom_path) {
  return DirectoryPart(rom_path) + std::string(PatchedRomFileName);
}

PatchJobResult RunPatchJobDetailed(const std::string& rom_path, ProgressSink& progress,
                                   MessageSink& messages,
                                   const PatchJobOptions& options) {
  PatchJobResult result;
  platform::PrivateTempDirectory temp;
  auto wrong_rom = [&] {
    temp.Remove();
    messages.ShowMessage(kWrongRomMessage);
    result.outcome = PatchJobOutcome::WrongRom;
    return result;
  };
  std::string patch_path = options.patch_path;
  if (patch_path.empty()) {
    patch_path = temp.path() + std::string(PatchTempFileName);
    ExtractResourceToFile("CPF", "PATCH", patch_path);
  }

  if (ReadRomTitle(rom_path) != ExpectedRomTitle) return wrong_rom();

  result.output_path = OutputPathFor(rom_path);
  RequireReplaceableOutput(result.output_path);

  // The copy is made and patched under a hidden name, so the output name only
  // ever holds an earlier result or the complete new one.
  platform::StagedFile staged(result.output_path);
  staged.CopyFrom(rom_path);
  // The file may have been replaced since its title was read; what counts is
  // the copy that is about to be patched.
  if (ReadRomTitle(staged.path()) != ExpectedRomTitle) {
    staged.Discard();
    return wrong_rom();
  }
  try {
    result.patched = ApplyPatch(staged.path(), patch_path, progress, messages);
  } catch (const IoError& e) {
    // ApplyPatch knows the copy by its hidden name; the user knows the output.
    if (e.path() != staged.path()) throw;
    throw IoError(e.action(), result.output_path, e.reason());
  }
  if (result.patched) staged.CommitTo(result.output_path);

  temp.Remove();
  if (result.patched) {
    messages.ShowMessage(std::string(kPatchSucceededMessage) + kLineBreak +
                         result.output_path);
  } else {
    messages.ShowMessage(kPatchFailedMessage);
  }
  result.outcome = PatchJobOutcome::Finished;
  return result;
}

PatchJobOutcome RunPatchJob(const std::string& rom_path, ProgressSink& progress,
                            MessageSink& messages) {
  return RunPatchJobDetailed(rom_path, progress, messages).outcome;
}

}  // namespace orbent
