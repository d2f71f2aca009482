#pragma once

#include <string>
#include <string_view>

#include "sinks.h"

namespace orbent {

// File name of the patched ROM, made in the chosen ROM's directory.
inline constexpr std::string_view PatchedRomFileName = "모라비네 (K) [v0.9].gba";

inline constexpr const char* kWrongRomMessage = "잘못된 롬파일을 선택하셨습니다.";
inline constexpr const char* kPatchSucceededMessage = "패치 성공";
inline constexpr const char* kPatchFailedMessage = "패치 실패";

enum class PatchJobOutcome {
  WrongRom,  // the title did not match; nothing was written
  Finished,  // the patch was applied (or reported failed); the outcome is shown
};

struct PatchJobOptions {
  // A CPF file to apply instead of the embedded patch; empty for the embedded
  // one. It is only read.
  std::string patch_path;
};

struct PatchJobResult {
  PatchJobOutcome outcome = PatchJobOutcome::WrongRom;
  bool patched = false;     // Finished and the output holds the patched image
  std::string output_path;  // set once the title matched
};

// Where the patched copy of `rom_path` goes.
std::string OutputPathFor(const std::string& rom_path);

// Patches a copy of the ROM at `rom_path`:
//  1. writes the patch to a private temporary directory;
//  2. compares the ROM's cartridge title with ExpectedRomTitle; on a mismatch
//     shows kWrongRomMessage and returns WrongRom;
//  3. copies the ROM into a new file in its own directory and applies the
//     patch to that copy (ApplyPatch, which reports progress and messages);
//  4. renames the finished copy onto OutputPathFor(rom_path) and shows
//     "패치 성공", a line break and the output path.
// The ROM is only read. The temporary directory is removed on every path.
// Throws PatchError (or std::bad_alloc) on failure; then no file at the output
// path is new or changed and no temporary file is left. An earlier output
// that is read-only, or a directory in its place, is a "File access denied"
// error.
PatchJobResult RunPatchJobDetailed(const std::string& rom_path, ProgressSink& progress,
                                   MessageSink& messages,
                                   const PatchJobOptions& options = {});

// The job as the window runs it.
PatchJobOutcome RunPatchJob(const std::string& rom_path, ProgressSink& progress,
                            MessageSink& messages);

}  // namespace orbent
