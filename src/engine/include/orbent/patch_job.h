#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "orbent/dump_record.h"
#include "orbent/sinks.h"

namespace orbent {

// File name of the patched ROM, made in the chosen ROM's directory.
inline constexpr std::string_view PatchedRomFileName = "모라비네 (K) [v0.9].gba";

inline constexpr const char* kWrongRomMessage = "잘못된 롬파일을 선택하셨습니다.";
inline constexpr const char* kPatchSucceededMessage = "패치 성공";
// Shown instead of patching when the chosen ROM carries the output's name
// (ignoring letter case and normalisation, as SD cards and Windows disks do):
// patching it would replace the user's only copy of the original.
inline constexpr const char* kRomIsOutputMessage =
    "선택하신 롬파일의 이름이 패치된 파일의 이름(모라비네 (K) [v0.9].gba)과 같습니다. "
    "원본 롬파일의 이름을 바꾸거나 다른 폴더로 옮긴 뒤 다시 선택해 주십시오.";
// The same, when the ROM is the output file under another name: a link.
inline constexpr const char* kRomIsOutputFileMessage =
    "선택하신 롬파일은 패치된 파일(모라비네 (K) [v0.9].gba)과 같은 파일입니다. "
    "원본 롬파일을 다른 폴더로 복사한 뒤 그 파일을 선택해 주십시오.";
// A patch file the user named that the output would replace.
inline constexpr const char* kPatchIsOutputMessage =
    "패치 파일이 패치된 파일(모라비네 (K) [v0.9].gba)과 같은 파일이거나 이름이 같습니다. "
    "패치 파일의 이름을 바꾸거나 다른 폴더로 옮긴 뒤 다시 지정해 주십시오.";

// Shown instead of patching a ROM that is the recorded result: translated
// already.
inline constexpr const char* kAlreadyPatchedMessage =
    "선택하신 롬파일은 이미 한국어 번역이 적용된 파일입니다. "
    "번역되지 않은 원본 롬파일을 선택해 주십시오.";

// What the user is told of a ROM with the right title that is not the dump
// the translation was made from: what was found, what is needed, and why
// that may be. Each front end asks its own question after it.
std::string DifferentDumpFinding(const FileFigures& found, const FileFigures& needed);

// The line added to the success message when the ROM was the original cut
// short in its padding and was made whole before it was patched.
std::string RestoredPaddingNote(const DumpRecord& record);

// The success message: "패치 성공", a line break and where the patched ROM
// is, then RestoredPaddingNote for a ROM made whole from `restored_from`.
std::string PatchSucceededText(const std::string& output_place,
                               const std::optional<DumpRecord>& restored_from);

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
  // The dump that patch_path was made from, when known: checked as the
  // built-in patch's record is. The built-in patch always uses the record
  // built in (EmbeddedDumpRecord).
  std::optional<DumpRecord> dump_record;
  // Reads the output back from the disk before it is put in place. Only a
  // measurement leaves it out.
  bool read_back = true;
};

// Why a job returned WrongRom.
enum class Refusal {
  kNone,
  kWrongTitle,      // kWrongRomMessage
  kRomIsOutput,     // kRomIsOutputMessage or kRomIsOutputFileMessage
  kPatchIsOutput,   // kPatchIsOutputMessage
  kAlreadyPatched,  // kAlreadyPatchedMessage
  kDifferentDump,   // the user did not want a ROM patched that is not the recorded dump
};

struct PatchJobResult {
  PatchJobOutcome outcome = PatchJobOutcome::WrongRom;
  Refusal refusal = Refusal::kNone;
  std::string found_title;  // the title read from the ROM (or its copy)
  std::string output_path;  // set once the title matched
  // The dump the ROM was checked against: the built-in record, or
  // options.dump_record for a patch file; nothing when there is none.
  std::optional<DumpRecord> record;
  // What the ROM was against the record.
  std::optional<FileFigures> found;  // a ROM that is not the recorded dump
  bool restored = false;             // the original, made whole again
};

// Where the patched copy of `rom_path` goes.
std::string OutputPathFor(const std::string& rom_path);

// Patches a copy of the ROM at `rom_path`:
//  1. writes the embedded patch as "marlock0.9.cpf" into a private temporary
//     directory (not for options.patch_path);
//  2. compares the ROM's cartridge title with ExpectedRomTitle; on a mismatch
//     shows kWrongRomMessage and returns WrongRom;
//  3. refuses (WrongRom, Refusal::kRomIsOutput or kPatchIsOutput) when the
//     ROM or the patch file may be the file at the output path: the same file
//     through whatever links, or a name in the output's folder that a
//     case-insensitive disk takes for the output's;
//  4. checks the title again in the ROM as opened (the file at rom_path may
//     have been swapped meanwhile), then makes the output in one pass in a
//     new file beside it: the ROM's bytes up to the target size, then the
//     records, with progress. With a dump record, the whole ROM is read and
//     its CRC-32 taken before anything is written: the recorded result is
//     refused (kAlreadyPatchedMessage, Refusal::kAlreadyPatched); the
//     original cut short in its padding is made whole with the padding
//     byte; any other content is described (DifferentDumpFinding) and
//     patched only if messages.AskToPatchAnyway says so (otherwise
//     Refusal::kDifferentDump);
//  5. reads the flushed output back from the disk and compares its size
//     and CRC-32 with the recorded result, or with those taken as it was
//     written (options.read_back); a difference throws IoError
//     (FileFault::kReadBackDiffers) and leaves nothing;
//  6. puts it at OutputPathFor(rom_path), removes the temporary directory
//     and shows "패치 성공", a line break and the output path (and
//     RestoredPaddingNote after a restored ROM); returns Finished.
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
