// libFuzzer target for the patch maker: for any two images, the patch that
// MakeCpfPatch makes is one the engine's reader and the reference reader both
// accept, applying it to the first image gives the second byte for byte, and
// it is no larger than the merged-runs yardstick.
//
// Input layout: bytes 0-1 are the original's length N (u16, little-endian);
// the next N bytes (fewer if the input ends first) are the original; whatever
// follows is the modified image. An input shorter than 2 bytes is two empty
// images.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "cpf_reference.h"
#include "orbent/cpf_patch.h"
#include "orbent/create_patch.h"
#include "orbent/sinks.h"

namespace {

[[noreturn]] void Fail(const char* what, uint64_t a = 0, uint64_t b = 0) {
  std::fprintf(stderr, "create_fuzz: %s (%llu, %llu)\n", what,
               static_cast<unsigned long long>(a), static_cast<unsigned long long>(b));
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t original_size = 0;
  size_t pos = 0;
  if (size >= 2) {
    original_size = static_cast<size_t>(data[0]) | static_cast<size_t>(data[1]) << 8;
    pos = 2;
  }
  if (original_size > size - pos) original_size = size - pos;
  // Own heap copies of exactly the right size, so AddressSanitizer sees any
  // read one byte past either image.
  const std::vector<uint8_t> original(data + pos, data + pos + original_size);
  const std::vector<uint8_t> modified(data + pos + original_size, data + size);

  orbent::NullProgressSink progress;
  const std::vector<uint8_t> patch = orbent::MakeCpfPatch(original, modified, progress);

  const orbent::fixtures::ReferenceCpf reference =
      orbent::fixtures::ReadCpfReference(patch);
  if (!reference.error.empty()) Fail("the reference reader refuses the patch");
  const orbent::CpfPatch parsed = orbent::ParseCpf(patch, "create_fuzz.cpf");
  if (parsed.target_size != modified.size()) {
    Fail("target size differs from the modified image", parsed.target_size,
         modified.size());
  }
  if (parsed.end_marker_pos + 4 != patch.size()) Fail("bytes after the end marker");
  uint64_t end_of_previous = 0;
  for (const orbent::fixtures::ReferenceRecord& record : reference.records) {
    if (record.length == 0) Fail("an empty record", record.offset);
    if (record.offset < end_of_previous) {
      Fail("records overlap or go back", record.offset, end_of_previous);
    }
    end_of_previous = record.End();
  }
  if (orbent::fixtures::ReferenceImage(reference, patch, original) != modified) {
    Fail("the patch does not remake the modified image");
  }
  const uint64_t yardstick = orbent::fixtures::MergedRunsPatchSize(original, modified);
  if (patch.size() > yardstick)
    Fail("larger than the yardstick", patch.size(), yardstick);
  return 0;
}
