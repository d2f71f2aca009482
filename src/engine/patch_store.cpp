#include "patch_store.h"

#include "errors.h"
#include "platform_files.h"

// Placed by the assembler from the CPF file the build was configured with.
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

std::span<const uint8_t> EmbeddedPatch() {
  ResourceBytes resource = FindResource("CPF", "PATCH");
  if (!resource.found) throw ResourceError("PATCH");
  return resource.bytes;
}

void ExtractResourceToFile(std::string_view type, std::string_view name,
                           const std::string& file_name) {
  ResourceBytes resource = FindResource(type, name);
  if (!resource.found) throw ResourceError(std::string(name));
  platform::WriteNewFile(file_name, resource.bytes);
}

}  // namespace orbent
