// orbent-patch: the command-line front end. It runs the same patch job as the
// window and prints what the window would show: the outcome on stdout, every
// refusal and failure on stderr.

#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "apply_patch.h"
#include "build_info.h"
#include "console_sinks.h"
#include "cpf_patch.h"
#include "errors.h"
#include "patch_info.h"
#include "patch_job.h"
#include "patch_store.h"
#include "rom_title.h"

namespace {

enum ExitCode {
  kExitOk = 0,        // patched, or --help, --version, --info done
  kExitWrongRom = 1,  // the ROM's title is not the expected one
  kExitUsage = 2,
  kExitError = 3,  // anything else that stopped the job; the reason is on stderr
};

constexpr const char* kProgram = "orbent-patch: ";

// A title as it can be shown on one line: printable ASCII as it is, any
// other byte as \xNN.
std::string Printable(const std::string& title) {
  std::string shown;
  for (unsigned char c : title) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      shown += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      shown += escaped;
    }
  }
  return shown;
}

std::string VersionText() {
  std::string text = std::string("orbent-patch ") + orbent::ProgramVersion();
  if (orbent::EmbeddedPatchIsStandIn()) text += std::string("\n") + orbent::kStandInNotice;
  return text;
}

void PrintInfo(const std::string& patch_path, orbent::cli::ConsoleWriter& out) {
  std::string info;
  if (patch_path.empty()) {
    info = orbent::cli::DescribePatch(orbent::EmbeddedPatch(), "embedded");
    if (orbent::EmbeddedPatchIsStandIn()) {
      info += std::string("stand-in: ") + orbent::kStandInNotice + "\n";
    }
  } else {
    std::vector<uint8_t> bytes = orbent::ReadPatchFile(patch_path);
    orbent::RequireCpfMagic(bytes, patch_path);
    info = orbent::cli::DescribePatch(bytes, patch_path);
  }
  out.WriteLine(stdout, info);
}

int Patch(const std::string& rom_path, const std::string& patch_path,
          orbent::cli::ConsoleProgress& progress, orbent::cli::ConsoleWriter& out) {
  if (patch_path.empty() && orbent::EmbeddedPatchIsStandIn()) {
    out.WriteLine(stderr, std::string(kProgram) + orbent::kStandInNotice);
  }
  orbent::cli::CollectedMessages messages;
  orbent::PatchJobOptions options;
  options.patch_path = patch_path;
  options.unreadable_rom_is_error = true;
  orbent::PatchJobResult result =
      orbent::RunPatchJobDetailed(rom_path, progress, messages, options);

  if (result.outcome == orbent::PatchJobOutcome::Finished) {
    progress.Complete();
    progress.EndLine();
    for (const std::string& text : messages.texts) out.WriteLine(stdout, text);
    return kExitOk;
  }
  progress.EndLine();
  for (const std::string& text : messages.texts) {
    out.WriteLine(stderr, kProgram + text);
  }
  if (result.rom_is_output) return kExitError;
  out.WriteLine(stderr, "  롬의 제목 (0xA0): \"" + Printable(result.found_title) + "\"");
  out.WriteLine(stderr, "  필요한 제목: \"" + std::string(orbent::ExpectedRomTitle) + "\"");
  return kExitWrongRom;
}

}  // namespace

int main(int argc, char** argv) {
  // A reader that goes away (`| head`) is no failure of the job: the write
  // then fails with EPIPE, which the writer ignores.
  ::signal(SIGPIPE, SIG_IGN);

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
  app.set_version_flag("--version", VersionText());
  app.footer(
      "Exit status:\n"
      "  0  patched (or --help, --version, --info done)\n"
      "  1  wrong ROM: its title is not MARLOCKVESTA\n"
      "  2  bad usage\n"
      "  3  any other error, with the reason on stderr: a ROM or patch that cannot\n"
      "     be read, a ROM that already carries the output's name, a write that\n"
      "     failed");

  orbent::cli::ConsoleWriter out;
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int code = app.exit(e);
    return code == 0 ? kExitOk : kExitUsage;
  }
  auto usage_error = [&](const char* text) {
    out.WriteLine(stderr, std::string(kProgram) + text + " (--help 참고)");
    return kExitUsage;
  };
  if (patch_option->count() > 0 && patch_path.empty()) {
    return usage_error("--patch에 파일 이름이 필요합니다");
  }
  if (!info && rom_path.empty()) return usage_error("패치할 롬파일을 지정해 주십시오");
  if (info && !rom_path.empty()) return usage_error("--info에는 롬파일을 지정하지 않습니다");

  orbent::cli::ConsoleProgress progress(stderr, ::isatty(STDERR_FILENO) == 1, out);
  int status = kExitError;
  try {
    if (info) {
      PrintInfo(patch_path, out);
      status = kExitOk;
    } else {
      status = Patch(rom_path, patch_path, progress, out);
    }
  } catch (const std::bad_alloc&) {
    progress.EndLine();
    out.WriteLine(stderr, kProgram + orbent::OutOfMemoryText());
    return kExitError;
  } catch (const std::exception& e) {
    progress.EndLine();
    out.WriteLine(stderr, std::string(kProgram) + e.what());
    return kExitError;
  }
  if (!out.error().empty()) {
    std::fprintf(stderr, "%s메시지를 쓸 수 없습니다: %s\n", kProgram, out.error().c_str());
    return kExitError;
  }
  return status;
}
