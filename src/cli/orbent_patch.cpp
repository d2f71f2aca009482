// orbent-patch: the command-line front end. It runs the same patch job as the
// window and prints what the window would show.

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "console_sinks.h"
#include "errors.h"
#include "patch_info.h"
#include "patch_job.h"
#include "patch_store.h"
#include "platform_files.h"

namespace {

enum ExitCode {
  kExitPatched = 0,
  kExitNotPatched = 1,  // wrong ROM, or the patch could not be applied
  kExitUsage = 2,
  kExitError = 3,
};

int PrintInfo(const std::string& patch_path) {
  if (patch_path.empty()) {
    std::fputs(orbent::cli::DescribePatch(orbent::EmbeddedPatch(), "embedded").c_str(),
               stdout);
  } else {
    std::vector<uint8_t> bytes = orbent::platform::ReadWholeFile(patch_path);
    std::fputs(orbent::cli::DescribePatch(bytes, patch_path).c_str(), stdout);
  }
  return kExitPatched;
}

int Patch(const std::string& rom_path, const std::string& patch_path) {
  orbent::cli::ConsoleProgress progress(stderr, ::isatty(STDERR_FILENO) == 1);
  orbent::cli::ConsoleMessages messages(stdout, progress);
  orbent::PatchJobOptions options;
  options.patch_path = patch_path;
  orbent::PatchJobResult result =
      orbent::RunPatchJobDetailed(rom_path, progress, messages, options);
  return result.patched ? kExitPatched : kExitNotPatched;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Makes the Korean translation of a MARLOCKVESTA Game Boy Advance ROM.\n"
      "The patched copy is written beside the ROM as \"모라비네 (K) [v0.9].gba\";\n"
      "the ROM itself is never changed.",
      "orbent-patch"};
  std::string rom_path;
  std::string patch_path;
  bool info = false;
  app.add_option("ROM", rom_path, "The ROM to patch (a .gba file)");
  app.add_option("--patch", patch_path,
                 "Apply this CPF file instead of the built-in translation patch")
      ->type_name("FILE");
  app.add_flag("--info", info,
               "Print the patch's size, target size, record count, data bytes "
               "and SHA-256, then exit");
  app.set_version_flag("--version", "orbent-patch " ORBENT_VERSION);
  app.footer(
      "Exit status: 0 patched, 1 wrong ROM or patch failed, 2 bad usage, 3 error.");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int code = app.exit(e);
    return code == 0 ? kExitPatched : kExitUsage;
  }
  if (!info && rom_path.empty()) {
    std::fputs("orbent-patch: a ROM to patch is required (see --help)\n", stderr);
    return kExitUsage;
  }
  if (info && !rom_path.empty()) {
    std::fputs("orbent-patch: --info takes no ROM (see --help)\n", stderr);
    return kExitUsage;
  }

  try {
    return info ? PrintInfo(patch_path) : Patch(rom_path, patch_path);
  } catch (const std::bad_alloc&) {
    std::fputs("orbent-patch: Out of memory\n", stderr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orbent-patch: %s\n", e.what());
  }
  return kExitError;
}
