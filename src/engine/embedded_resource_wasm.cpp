// The embedded patch in the web page: placed in the module's read-only data
// by the assembler (embedded_patch_wasm.S.in), as on Linux.

#include <optional>

#include "embedded_patch_copy.h"
#include "embedded_resource.h"

extern "C" const uint8_t orbent_embedded_patch_begin[];
extern "C" const uint8_t orbent_embedded_patch_end[];

namespace orbent {

ResourceBytes FindResource(std::string_view type, std::string_view name) {
  if (type == "CPF" && name == "PATCH") {
    return {true, std::span<const uint8_t>(orbent_embedded_patch_begin,
                                           orbent_embedded_patch_end)};
  }
  return {};
}

// The module's memory is read at memory speed already.
std::optional<LargeBuffer> ReadyEmbeddedPatch(std::span<const uint8_t>) {
  return std::nullopt;
}

}  // namespace orbent
