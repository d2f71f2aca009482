#pragma once

#include <string>
#include <string_view>

#include "sinks.h"

namespace orbent {

// File name of the patched ROM, made in the chosen ROM's directory.
inline constexpr std::string_view PatchedRomFileName = "모라비네 (K) [v0.9].gba";

inline constexpr const char* kWrongRomMessage = "잘못된 롬파일을 선택하셨습니다.";
inline constexpr const char* kPatchSucceededMessage = "패치 성공";
// Shown instead of patching when the chosen ROM is the output file itself:
// patching it would replace the user's only copy of the original.
inline constexpr const char* kRomIsOutputMessage =
    "선택하신 롬파일의 이름이 패치된 파일의 이름(모라비네 (K) [v0.9].gba)과 같습니다. "
    "원본 롬파일의 이름을 바꾸거나 다른 폴더로 옮긴 뒤 다시 선택해 주십시오.";

enum class PatchJobOutcome {
  WrongRom,  // nothing was written; the window stays for another choice
  Finished,  // the patched copy is in place and the outcome has been shown
};

struct PatchJobOptions {
  // A CPF file to apply instead of the embedded patch; empty for the embedded
  // one. It is only read, and no temporary file is made for it. Unlike the
  // embedded patch it must begin with the magic "CPF#".
  std::string patch_path;
  // A ROM that cannot be opened or read throws IoError with the reason,
  // instead of being reported as the wrong ROM.
  bool unreadable_rom_is_error = false;
};

struct PatchJobResult {
  PatchJobOutcome outcome = PatchJobOutcome::WrongRom;
  // WrongRom because the chosen ROM is the output file (kRomIsOutputMessage),
  // not because of its title.
  bool rom_is_output = false;
  std::string found_title;  // the title read from the ROM (or its copy)
  std::string output_path;  // set once the title matched
};

// Where the patched copy of `rom_path` goes.
std::string OutputPathFor(const std::string& rom_path);

// Patches a copy of the ROM at `rom_path`:
//  1. writes the embedded patch as "marlock0.9.cpf" into a private temporary
//     directory (not for options.patch_path);
//  2. compares the ROM's cartridge title with ExpectedRomTitle; on a mismatch
//     shows kWrongRomMessage and returns WrongRom;
//  3. refuses with kRomIsOutputMessage (WrongRom, rom_is_output) when the ROM
//     is the file at the output path, through whatever links;
//  4. makes the output in one pass in a new file beside it: the ROM's bytes up
//     to the target size, checked again for the title (the ROM may have been
//     swapped meanwhile), then the records, with progress;
//  5. puts it at OutputPathFor(rom_path), flushed to disk, removes the
//     temporary directory and shows "패치 성공", a line break and the output
//     path; returns Finished.
// The ROM is only read. The temporary directory is removed on every path,
// also when the process is interrupted. Throws PatchError (or std::bad_alloc)
// on failure; then no file at the output path is new or changed and no
// temporary file is left. An earlier output that is read-only, or a
// directory in its place, is a "File access denied" error.
PatchJobResult RunPatchJobDetailed(const std::string& rom_path, ProgressSink& progress,
                                   MessageSink& messages,
                                   const PatchJobOptions& options = {});

// The job as the window runs it.
PatchJobOutcome RunPatchJob(const std::string& rom_path, ProgressSink& progress,
                            MessageSink& messages);

}  // namespace orbent
