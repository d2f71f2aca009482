#pragma once

namespace orbent::cli {

// orbent-patch's exit statuses.
enum ExitCode {
  kExitOk = 0,        // patched, or --help, --version, --info done
  kExitWrongRom = 1,  // the ROM's title is not the expected one
  kExitUsage = 2,
  kExitError = 3,  // anything else that stopped the job; the reason is on stderr
};

}  // namespace orbent::cli
