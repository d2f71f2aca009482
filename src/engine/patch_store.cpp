/*
 * Looks up the patch built in as a resource, and throws ResourceError if absent.
 */
#include "orbent/patch_store.h"

#include "embedded_resource.h"
#include "orbent/errors.h"

namespace orbent {

std::span<const uint8_t> EmbeddedPatch() {
  ResourceBytes resource = FindResource("CPF", "PATCH");
  if (!resource.found) throw ResourceError("PATCH");
  return resource.bytes;
}

}  // namespace orbent
