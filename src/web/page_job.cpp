/*
 * Runs the patch in memory: the ROM's bytes come from the page, go through the job, and the output
 * goes back to the page before the success message. Bytes cross between JavaScript and C++ through
 * typed memory views, which look straight into the module's memory and own nothing.
 */
#include "page_job.h"

#include <emscripten/val.h>

#include "js_window_view.h"
#include "orbent/memory_patch_job.h"
#include "page_texts.h"

namespace orbent::web {

using emscripten::typed_memory_view;
using emscripten::val;

std::optional<std::vector<uint8_t>> PageFiles::Read(const std::string& name) {
  const val bytes = Settled(page_.call<val>("RomBytes", name));
  if (bytes.isNull() || bytes.isUndefined()) return std::nullopt;
  // Sized first, because the view below covers this storage and must have room for all of `bytes`.
  std::vector<uint8_t> rom(bytes["length"].as<size_t>());
  // One copy into the module's memory, made by the browser.
  val(typed_memory_view(rom.size(), rom.data())).call<void>("set", bytes);
  return rom;
}

void PageFiles::Save(std::string_view name, std::span<const uint8_t> bytes) {
  // The view is good only while `bytes` lives, so the page has to copy it before returning;
  // RunPagePatchJob clears its output right after.
  page_.call<void>("SaveOutput", std::string(name),
                   val(typed_memory_view(bytes.size(), bytes.data())));
}

PatchJobOutcome RunPagePatchJob(PageFiles& files, const std::string& rom_name,
                                ProgressSink& progress, MessageSink& messages) {
  MemoryPatchJobResult result = RunPatchJobInMemory(
      files.Read(rom_name).value_or(std::vector<uint8_t>()), progress, messages);
  if (result.outcome != PatchJobOutcome::Finished) return result.outcome;
  files.Save(PatchedRomFileName, result.output);
  result.output = {};
  const std::string place(PatchedRomFileName);
  messages.ShowMessage(
      PatchSucceededText(place, result.restored ? result.record : std::nullopt) + "\n\n" +
      std::string(kDownloadedNote));
  return PatchJobOutcome::Finished;
}

}  // namespace orbent::web
