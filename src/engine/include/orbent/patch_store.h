#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace orbent {

// The built-in patch's name: the file it is written out as for a job, in
// the job's private directory, and how errors in it are named.
inline constexpr std::string_view PatchTempFileName = "marlock0.9.cpf";

// The translation patch built into the program, the same bytes for the
// program's whole life. How it is built in and found differs per system: an
// assembler .incbin on Linux and in the web page, a resource section on
// Windows. Throws
// ResourceError if it is missing.
std::span<const uint8_t> EmbeddedPatch();

}  // namespace orbent
