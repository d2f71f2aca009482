#pragma once

namespace orbent::cli {

// orbent-patch's exit statuses.
enum ExitCode {
  kExitOk = 0,  // patched, or --help, --version, --info done
  // Not a ROM to patch: its title is not the expected one, or it is the
  // recorded result (translated already).
  kExitWrongRom = 1,
  kExitUsage = 2,
  kExitError = 3,  // anything else that stopped the job; the reason is on stderr
  // The right title, but not the dump the build records, and no --force.
  kExitDifferentDump = 4,
};

}  // namespace orbent::cli
