// orbent-patch: the command-line front end. It runs the same patch job as the
// window and prints what the window would show.

#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "apply_patch.h"
#include "console_sinks.h"
#include "cpf_patch.h"
#include "patch_info.h"
#include "patch_job.h"
#include "patch_store.h"

namespace {

enum ExitCode {
  kExitOk = 0,        // patched, or --help, --version, --info done
  kExitWrongRom = 1,  // the ROM's title is not the expected one
  kExitUsage = 2,
  kExitError = 3,  // anything else that stopped the job; the reason is on stderr
};

void PrintInfo(const std::string& patch_path, orbent::cli::ConsoleMessages& out) {
  if (patch_path.empty()) {
    out.ShowMessage(orbent::cli::DescribePatch(orbent::EmbeddedPatch(), "embedded"));
    return;
  }
  std::vector<uint8_t> bytes = orbent::ReadPatchFile(patch_path);
  orbent::RequireCpfMagic(bytes, patch_path);
  out.ShowMessage(orbent::cli::DescribePatch(bytes, patch_path));
}

int Patch(const std::string& rom_path, const std::string& patch_path,
          orbent::cli::ConsoleProgress& progress, orbent::cli::ConsoleMessages& messages) {
  orbent::PatchJobOptions options;
  options.patch_path = patch_path;
  orbent::PatchJobResult result =
      orbent::RunPatchJobDetailed(rom_path, progress, messages, options);
  if (result.outcome == orbent::PatchJobOutcome::Finished) return kExitOk;
  return result.rom_is_output ? kExitError : kExitWrongRom;
}

}  // namespace

int main(int argc, char** argv) {
  // A reader that goes away (`| head`) is no failure of the job: the write
  // then fails with EPIPE, which the message sink ignores.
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
  app.set_version_flag("--version", "orbent-patch " ORBENT_VERSION);
  app.footer(
      "Exit status: 0 patched (or --help, --version, --info done), 1 wrong ROM,\n"
      "2 bad usage, 3 any other error (the reason is printed on stderr).");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int code = app.exit(e);
    return code == 0 ? kExitOk : kExitUsage;
  }
  if (patch_option->count() > 0 && patch_path.empty()) {
    std::fputs("orbent-patch: --patch needs a file name (see --help)\n", stderr);
    return kExitUsage;
  }
  if (!info && rom_path.empty()) {
    std::fputs("orbent-patch: a ROM to patch is required (see --help)\n", stderr);
    return kExitUsage;
  }
  if (info && !rom_path.empty()) {
    std::fputs("orbent-patch: --info takes no ROM (see --help)\n", stderr);
    return kExitUsage;
  }

  orbent::cli::ConsoleProgress progress(stderr, ::isatty(STDERR_FILENO) == 1);
  orbent::cli::ConsoleMessages messages(stdout, progress);
  int status = kExitError;
  try {
    if (info) {
      PrintInfo(patch_path, messages);
      status = kExitOk;
    } else {
      status = Patch(rom_path, patch_path, progress, messages);
    }
  } catch (const std::bad_alloc&) {
    progress.EndLine();
    std::fputs("orbent-patch: Out of memory\n", stderr);
    return kExitError;
  } catch (const std::exception& e) {
    progress.EndLine();
    std::fprintf(stderr, "orbent-patch: %s\n", e.what());
    return kExitError;
  }
  if (!messages.write_error().empty()) {
    std::fprintf(stderr, "orbent-patch: cannot write the messages: %s\n",
                 messages.write_error().c_str());
    return kExitError;
  }
  return status;
}
