// The embedded patch on ELF systems and in the web page: placed in read-only
// data by the assembler (embedded_patch.S.in, embedded_patch_wasm.S.in) from
// the CPF file the build was configured with.

#include <sys/mman.h>
#include <unistd.h>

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

std::optional<LargeBuffer> ReadyEmbeddedPatch(std::span<const uint8_t> resource) {
#ifndef MADV_POPULATE_READ
#define MADV_POPULATE_READ 22  // Linux 5.14; older C libraries lack the name
#endif
  const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const uintptr_t start = reinterpret_cast<uintptr_t>(resource.data()) & ~(page - 1);
  const uintptr_t end = reinterpret_cast<uintptr_t>(resource.data() + resource.size());
  // Only a hint: a kernel that does not know it leaves the pages to fault in,
  // and WebAssembly's memory has no pages to map.
  ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_READ);
  return std::nullopt;
}

}  // namespace orbent
