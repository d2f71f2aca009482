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
#include <vector>

#include "cpf_reference.h"
#include "fuzz_input.h"
#include "orbent/cpf_patch.h"
#include "orbent/create_patch.h"
#include "orbent/sinks.h"

namespace {

[[noreturn]] void Fail(const char* what, uint64_t a = 0, uint64_t b = 0) {
  orbent::fuzz::Fail("create_fuzz", what, a, b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto [original, modified] = orbent::fuzz::SplitInput(data, size);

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
