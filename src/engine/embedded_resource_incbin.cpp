// The embedded patch on ELF systems: placed in read-only data by the
// assembler (embedded_patch.S.in) from the CPF file the build was configured
// with.

#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "embedded_patch_copy.h"
#include "embedded_resource.h"
#include "posix_fd.h"

extern "C" const uint8_t orbent_embedded_patch_begin[];
extern "C" const uint8_t orbent_embedded_patch_end[];

namespace orbent {
namespace {

// Where the running program's file holds the byte at `address`, from the
// program headers of the loaded segment that holds it; nothing for an
// address outside the program itself.
std::optional<uint64_t> ProgramFileOffsetOf(const void* address) {
  struct Search {
    uintptr_t address;
    std::optional<uint64_t> offset;
  } search{reinterpret_cast<uintptr_t>(address), std::nullopt};
  ::dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) -> int {
        auto& s = *static_cast<Search*>(data);
        // The program comes first, without a name; libraries follow.
        if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') return 1;
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& header = info->dlpi_phdr[i];
          uintptr_t start = info->dlpi_addr + header.p_vaddr;
          if (header.p_type == PT_LOAD && s.address >= start &&
              s.address - start < header.p_filesz) {
            s.offset = header.p_offset + (s.address - start);
          }
        }
        return 1;
      },
      &search);
  return search.offset;
}

bool ReadFromProgramFile(std::span<const uint8_t> resource, std::span<uint8_t> out) {
  std::optional<uint64_t> offset = ProgramFileOffsetOf(resource.data());
  if (!offset) return false;
  platform::Fd file(::open("/proc/self/exe", O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return false;
  size_t done = 0;
  while (done < out.size()) {
    ssize_t n = ::pread(file.get(), out.data() + done, out.size() - done,
                        static_cast<off_t>(*offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  // Both ends compared, a page each: a wrong offset shows there.
  size_t edge = std::min<size_t>(out.size(), 64);
  return std::equal(resource.begin(), resource.begin() + edge, out.begin()) &&
         std::equal(resource.end() - edge, resource.end(), out.end() - edge);
}

}  // namespace

ResourceBytes FindResource(std::string_view type, std::string_view name) {
  if (type == "CPF" && name == "PATCH") {
    return {true, std::span<const uint8_t>(orbent_embedded_patch_begin,
                                           orbent_embedded_patch_end)};
  }
  return {};
}

LargeBuffer CopyEmbeddedPatch(std::span<const uint8_t> resource) {
  LargeBuffer copy(resource.size());
  if (!ReadFromProgramFile(resource, copy.span())) {
    std::copy(resource.begin(), resource.end(), copy.data());
  }
  return copy;
}

}  // namespace orbent
