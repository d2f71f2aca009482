/*
 * Copies a built-in resource to a new file, checking `found` first because a missing resource
 * would otherwise look like an empty one.
 */
#include "embedded_resource.h"
#include "orbent/errors.h"
#include "platform_files.h"

namespace orbent {

void ExtractResourceToFile(std::string_view type, std::string_view name,
                           const std::string& file_name) {
  ResourceBytes resource = FindResource(type, name);
  if (!resource.found) throw ResourceError(std::string(name));
  platform::WriteNewFile(file_name, resource.bytes);
}

}  // namespace orbent
