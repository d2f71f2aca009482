#pragma once

#include <emscripten/val.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orbent/patch_job.h"
#include "orbent/sinks.h"

namespace orbent::web {

// The files of the page: the ROMs the player chose or dropped, which the
// page holds by name, and the patched ROM, which it hands the player as a
// download. Through the page's RomBytes and SaveOutput.
class PageFiles {
 public:
  explicit PageFiles(emscripten::val page) : page_(std::move(page)) {}
  // The bytes of the ROM the page holds under `name`; nothing when the
  // browser could not read it (the file was moved or changed meanwhile).
  std::optional<std::vector<uint8_t>> Read(const std::string& name);
  // Hands `bytes` to the player as the file `name`.
  void Save(std::string_view name, std::span<const uint8_t> bytes);

 private:
  emscripten::val page_;
};

// The Patch button's job in the page, as RunPatchJob is the windows': the
// ROM taken under `rom_name` patched in memory (RunPatchJobInMemory), the
// output handed to the player as "모라비네 (K) [v0.9].gba", then the
// success message with where the download went. A ROM the browser cannot
// read is the wrong ROM, as a file that cannot be read is.
PatchJobOutcome RunPagePatchJob(PageFiles& files, const std::string& rom_name,
                                ProgressSink& progress, MessageSink& messages);

}  // namespace orbent::web
