#pragma once

// The resources built into the executable. Private to the engine: the
// product reaches the one it has through EmbeddedPatch (patch_store.h).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace orbent {

// The bytes of a resource built into the executable, or an empty span with
// found == false. The only resource is the translation patch, type "CPF",
// name "PATCH". How it is built in and found differs per system: an assembler
// .incbin on Linux (embedded_resource_incbin.cpp), a resource section on
// Windows (embedded_resource_win.cpp).
struct ResourceBytes {
  bool found = false;
  std::span<const uint8_t> bytes;
};
ResourceBytes FindResource(std::string_view type, std::string_view name);

// Writes the resource's bytes whole to a new file `file_name`, created
// exclusively (an existing file or link at that name is an error, never
// followed) with owner-only permissions. Throws ResourceError when there is no
// such resource (nothing is written) and IoError when the file cannot be
// created or written (a partly written file is removed). The job writes the
// patch from a copy of its own instead (patch_job.cpp); tests and the
// benchmarks call this.
void ExtractResourceToFile(std::string_view type, std::string_view name,
                           const std::string& file_name);

}  // namespace orbent
