// The embedded patch on ELF systems: placed in read-only data by the
// assembler (embedded_patch.S.in) from the CPF file the build was configured
// with.

#include "orbent/patch_store.h"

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

}  // namespace orbent
