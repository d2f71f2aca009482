// orbent-patch: the command-line front end. It runs the same patch job as the
// window and prints what the window would show: the outcome on stdout, every
// refusal and failure on stderr.

#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cli_texts.h"
#include "command_line.h"
#include "console.h"
#include "console_sinks.h"
#include "create_command.h"
#include "exit_codes.h"
#include "orbent/build_info.h"
#include "orbent/cpf_patch.h"
#include "orbent/dump_record.h"
#include "orbent/errors.h"
#include "orbent/patch_job.h"
#include "orbent/patch_store.h"
#include "orbent/read_patch_file.h"
#include "orbent/rom_title.h"
#include "patch_info.h"
#include "terminal_text.h"

namespace orbent::cli {
namespace {

constexpr const char* kProgram = "orbent-patch: ";

std::string VersionText() {
  std::string text = std::string("orbent-patch ") + ProgramVersion();
  if (EmbeddedPatchIsStandIn()) text += std::string("\n") + kStandInNotice;
  return text;
}

void PrintInfo(const std::string& patch_path, ConsoleWriter& out) {
  std::string info;
  if (patch_path.empty()) {
    info = DescribePatch(EmbeddedPatch(), "embedded");
    if (EmbeddedPatchIsStandIn()) {
      info += std::string("stand-in: ") + kStandInNotice + "\n";
    }
    info += DescribeDumpRecord(EmbeddedDumpRecord());
  } else {
    std::vector<uint8_t> bytes = ReadPatchFile(patch_path);
    RequireCpfMagic(bytes, patch_path);
    // A patch file carries no record of the dump it was made from.
    info = DescribePatch(bytes, OnOneLine(patch_path)) + DescribeDumpRecord(std::nullopt);
  }
  out.WriteLine(stdout, info);
}

// The finding on a ROM that is not the recorded dump, a line each as the
// engine wrote it, each with the program's name like every other line on
// stderr.
void WriteFinding(ConsoleWriter& writer, const std::string& finding) {
  size_t start = 0;
  for (size_t end; (end = finding.find('\n', start)) != std::string::npos;
       start = end + 1) {
    writer.WriteLine(stderr, kProgram + OnOneLine(finding.substr(start, end - start)));
  }
  writer.WriteLine(stderr, kProgram + OnOneLine(finding.substr(start)));
}

int Patch(const CommandLine& line, ConsoleProgress& progress, ConsoleWriter& out) {
  if (line.patch_path.empty() && EmbeddedPatchIsStandIn()) {
    // A notice only: one that cannot be written changes nothing of the
    // outcome, so its writer's failure is not the job's.
    ConsoleWriter notice;
    notice.WriteLine(stderr, std::string(kProgram) + kStandInNotice);
  }
  CollectedMessages messages;
  messages.patch_anyway = line.force;
  PatchJobOptions options;
  options.patch_path = line.patch_path;
  options.unreadable_rom_is_error = true;
  options.read_back = line.read_back;
  PatchJobResult result = RunPatchJobDetailed(line.rom_path, progress, messages, options);

  if (result.outcome == PatchJobOutcome::Finished) {
    progress.Complete();
    progress.EndLine();
    // Patched with --force: what was found stays in the log, as a notice.
    ConsoleWriter notice;
    for (const std::string& finding : messages.findings) WriteFinding(notice, finding);
    // The window's message, a line each: the path may itself hold a line
    // break, which must show as such, not split the message.
    out.WriteLine(stdout, kPatchSucceededMessage);
    out.WriteLine(stdout, OnOneLine(result.output_path));
    if (result.restored) out.WriteLine(stdout, RestoredPaddingNote(*result.record));
    return kExitOk;
  }
  progress.EndLine();
  for (const std::string& text : messages.texts) {
    out.WriteLine(stderr, kProgram + OnOneLine(text));
  }
  switch (result.refusal) {
    case Refusal::kWrongTitle:
      out.WriteLine(stderr,
                    "  롬의 제목 (0xA0): \"" + QuotableTitle(result.found_title) + "\"");
      out.WriteLine(stderr, "  필요한 제목: \"" + std::string(ExpectedRomTitle) + "\"");
      return kExitWrongRom;
    case Refusal::kAlreadyPatched:
      return kExitWrongRom;
    case Refusal::kDifferentDump:
      for (const std::string& finding : messages.findings) WriteFinding(out, finding);
      out.WriteLine(stderr, std::string(kProgram) + kForceHint);
      return kExitDifferentDump;
    default:
      return kExitError;
  }
}

}  // namespace

int RunOrbentPatch(const std::vector<std::string>& args) {
  CommandLineReading reading = ReadCommandLine(args, VersionText());
  if (!reading.command) {
    // Through WriteText, so the Korean shows on a Windows console.
    WriteText(stdout, reading.out_text);
    WriteText(stderr, reading.err_text);
    return reading.exit_status;
  }
  const CommandLine& line = *reading.command;
  ConsoleWriter out;

  ConsoleProgress progress(stderr, IsTerminal(stderr), out);
  int status = kExitError;
  try {
    if (line.create) {
      status = CreatePatch(line.original_path, line.modified_path,
                           line.created_patch_path, progress, out);
    } else if (line.info) {
      PrintInfo(line.patch_path, out);
      status = kExitOk;
    } else {
      status = Patch(line, progress, out);
    }
  } catch (const std::bad_alloc&) {
    progress.EndLine();
    out.WriteLine(stderr, kProgram + OutOfMemoryText());
    return kExitError;
  } catch (const std::exception& e) {
    progress.EndLine();
    out.WriteLine(stderr, std::string(kProgram) + OnOneLine(e.what()));
    return kExitError;
  }
  if (!out.error().empty()) {
    WriteText(stderr,
              std::string(kProgram) + "메시지를 쓸 수 없습니다: " + out.error() + "\n");
    return kExitError;
  }
  return status;
}

int RefuseCommandLine(std::string_view reason) {
  WriteText(stderr, UsageErrorFor(reason));
  return kExitUsage;
}

}  // namespace orbent::cli
