#pragma once

#include <string>

#include "console_sinks.h"

namespace orbent::cli {

// orbent-patch --create ORIGINAL MODIFIED -o PATCH: makes the patch that
// turns ORIGINAL into MODIFIED, writes it at PATCH and prints what --info
// says of it, then the size, CRC-32 and SHA-1 of ORIGINAL and of MODIFIED
// (the result). A refusal (PATCH may be an input, MODIFIED too large) goes to
// stderr. Returns the exit status; failures are thrown as PatchError.
int CreatePatch(const std::string& original_path, const std::string& modified_path,
                const std::string& patch_path, ConsoleProgress& progress,
                ConsoleWriter& out);

}  // namespace orbent::cli
