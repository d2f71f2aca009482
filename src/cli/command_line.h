#pragma once

// orbent-patch's command line: its options with their Korean help, and what
// a command line asks for. Only this library reads CLI11, a header library
// that takes seconds to compile in every file that includes it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbent::cli {

// What the user asked for: one of patching a ROM, --info or --create.
struct CommandLine {
  std::string rom_path;
  std::string patch_path;  // empty: the built-in patch
  // Patch a ROM with the right title that is not the dump the build records.
  bool force = false;
  // Read the output back from the disk before it is put in place; only a
  // measurement turns it off (--no-read-back).
  bool read_back = true;
  bool info = false;
  bool create = false;
  std::string original_path;  // --create ORIGINAL MODIFIED -o PATCH
  std::string modified_path;
  std::string created_patch_path;
};

// How reading a command line ended: a command to run, or else the texts to
// print (the help or the version on stdout, a usage error on stderr) and the
// exit status to end with.
struct CommandLineReading {
  std::optional<CommandLine> command;
  std::string out_text;
  std::string err_text;
  int exit_status = 0;
};

// `args` as the program got them, its own name first; `version_text` is
// what --version prints.
CommandLineReading ReadCommandLine(const std::vector<std::string>& args,
                                   const std::string& version_text);

// The usage error for `reason`, worded as ReadCommandLine words one: for a
// command line refused before it could be read.
std::string UsageErrorFor(std::string_view reason);

}  // namespace orbent::cli
