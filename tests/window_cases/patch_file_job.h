#pragma once

// The window's patch job with a patch file in the place of the built-in one.
// A window test whose outcome hangs on the patch's shape (how many positions
// the bar hears, whether the job goes on after its first) gives the window
// this job and a patch of its own, so that it holds whatever patch the build
// carries.

#include <string>
#include <utility>

#include "orbent/patch_job.h"
#include "window_controller.h"

namespace orbent::testing {

inline ui::WindowController::PatchJob PatchFileJob(std::string patch_path) {
  return [patch_path = std::move(patch_path)](
             const std::string& rom_path, ProgressSink& progress, MessageSink& messages) {
    PatchJobOptions options;
    options.patch_path = patch_path;
    return RunPatchJobDetailed(rom_path, progress, messages, options).outcome;
  };
}

}  // namespace orbent::testing
