// orbent-patch: the command-line front end. It runs the same patch job as the
// window and prints what the window would show: the outcome on stdout, every
// refusal and failure on stderr.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "console.h"
#include "console_sinks.h"
#include "create_command.h"
#include "exit_codes.h"
#include "orbent/apply_patch.h"
#include "orbent/build_info.h"
#include "orbent/cpf_patch.h"
#include "orbent/errors.h"
#include "orbent/patch_job.h"
#include "orbent/patch_store.h"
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
  } else {
    std::vector<uint8_t> bytes = ReadPatchFile(patch_path);
    RequireCpfMagic(bytes, patch_path);
    info = DescribePatch(bytes, OnOneLine(patch_path));
  }
  out.WriteLine(stdout, info);
}

int Patch(const std::string& rom_path, const std::string& patch_path,
          ConsoleProgress& progress, ConsoleWriter& out) {
  if (patch_path.empty() && EmbeddedPatchIsStandIn()) {
    // A notice only: one that cannot be written changes nothing of the
    // outcome, so its writer's failure is not the job's.
    ConsoleWriter notice;
    notice.WriteLine(stderr, std::string(kProgram) + kStandInNotice);
  }
  CollectedMessages messages;
  PatchJobOptions options;
  options.patch_path = patch_path;
  options.unreadable_rom_is_error = true;
  PatchJobResult result = RunPatchJobDetailed(rom_path, progress, messages, options);

  if (result.outcome == PatchJobOutcome::Finished) {
    progress.Complete();
    progress.EndLine();
    // The window's message, a line each: the path may itself hold a line
    // break, which must show as such, not split the message.
    out.WriteLine(stdout, kPatchSucceededMessage);
    out.WriteLine(stdout, OnOneLine(result.output_path));
    return kExitOk;
  }
  progress.EndLine();
  for (const std::string& text : messages.texts) {
    out.WriteLine(stderr, kProgram + OnOneLine(text));
  }
  if (result.refusal != Refusal::kWrongTitle) return kExitError;
  out.WriteLine(stderr,
                "  롬의 제목 (0xA0): \"" + QuotableTitle(result.found_title) + "\"");
  out.WriteLine(stderr, "  필요한 제목: \"" + std::string(ExpectedRomTitle) + "\"");
  return kExitWrongRom;
}

}  // namespace

int RunOrbentPatch(const std::vector<std::string>& args) {
  CLI::App app{
      "Makes the Korean translation of a MARLOCKVESTA Game Boy Advance ROM.\n"
      "The patched copy is written beside the ROM as \"모라비네 (K) [v0.9].gba\";\n"
      "the ROM itself is never changed.",
      "orbent-patch"};
  std::string rom_path;
  std::string patch_path;
  bool info = false;
  app.add_option("ROM", rom_path, "The ROM to patch (a .gba file)");
  CLI::Option* patch_option =
      app.add_option("--patch", patch_path,
                     "Apply this CPF file instead of the built-in translation patch")
          ->type_name("FILE");
  app.add_flag("--info", info,
               "Print the patch's size, target size, record count, data bytes "
               "and SHA-256, then exit");
  std::vector<std::string> create_paths;
  std::string created_patch_path;
  CLI::Option* create_option =
      app.add_option("--create", create_paths,
                     "ORIGINAL을 MODIFIED로 바꾸는 CPF 패치를 만들어 -o로 지정한 "
                     "파일에 저장합니다")
          ->expected(2)
          ->type_name("ORIGINAL MODIFIED");
  CLI::Option* output_option = app.add_option("-o,--output", created_patch_path,
                                              "--create로 만든 패치를 저장할 파일")
                                   ->type_name("PATCH");
  app.set_version_flag("--version", VersionText());
  app.footer(
      "Exit status:\n"
      "  0  patched (or --help, --version, --info done)\n"
      "  1  wrong ROM: its title is not MARLOCKVESTA\n"
      "  2  bad usage\n"
      "  3  any other error, with the reason on stderr: a ROM or patch that cannot\n"
      "     be read, a ROM or patch file that the output would replace, a write\n"
      "     that failed");
  // The same options on every system: a path that starts with '/' is a path.
  app.allow_windows_style_options(false);

  ConsoleWriter out;
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError& e) {
    // Through WriteText, so the Korean in the help shows on a Windows console.
    std::ostringstream help;
    std::ostringstream error;
    int code = app.exit(e, help, error);
    WriteText(stdout, help.str());
    // The option library quotes the arguments it did not take.
    std::string shown_error;
    std::istringstream lines(error.str());
    for (std::string line; std::getline(lines, line);)
      shown_error += OnOneLine(line) + "\n";
    WriteText(stderr, shown_error);
    return code == 0 ? kExitOk : kExitUsage;
  }
  auto usage_error = [&](const char* text) {
    out.WriteLine(stderr, std::string(kProgram) + text + " (--help 참고)");
    return kExitUsage;
  };
  if (patch_option->count() > 0 && patch_path.empty()) {
    return usage_error("--patch에 파일 이름이 필요합니다");
  }
  const bool create = create_option->count() > 0;
  if (create && (info || !rom_path.empty() || patch_option->count() > 0))
    return usage_error("--create에는 롬파일, --patch, --info를 함께 지정하지 않습니다");
  if (create && created_patch_path.empty())
    return usage_error("--create에는 -o PATCH로 패치를 저장할 파일을 지정해 주십시오");
  if (!create && output_option->count() > 0)
    return usage_error("-o는 --create와 함께만 씁니다");
  if (!create && !info && rom_path.empty())
    return usage_error("패치할 롬파일을 지정해 주십시오");
  if (info && !rom_path.empty())
    return usage_error("--info에는 롬파일을 지정하지 않습니다");

  ConsoleProgress progress(stderr, IsTerminal(stderr), out);
  int status = kExitError;
  try {
    if (create) {
      status = CreatePatch(create_paths[0], create_paths[1], created_patch_path, progress,
                           out);
    } else if (info) {
      PrintInfo(patch_path, out);
      status = kExitOk;
    } else {
      status = Patch(rom_path, patch_path, progress, out);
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

}  // namespace orbent::cli
