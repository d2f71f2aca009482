// libFuzzer target for the CPF reader and the record walk: arbitrary bytes go
// through ParseCpf and ApplyCpfRecords exactly as ApplyPatch uses them, and the
// outcome is compared with the reference reading of the same bytes.
//
// Input layout: bytes 0-1 are the patch length N (u16, little-endian); the
// next N bytes (fewer if the input ends first) are the patch; whatever
// follows is the content of the image file. An input shorter than 2 bytes is
// an empty patch and an empty image.
//
// Every input must end in one of two ways: ParseCpf throws PatchFormatError
// and the reference refuses too, or both accept and the patched image (and
// the progress positions) match the reference byte for byte. Anything else
// aborts, as do the sanitizers on any out-of-bounds access.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cpf_reference.h"
#include "orbent/apply_patch.h"
#include "orbent/cpf_patch.h"
#include "orbent/errors.h"
#include "orbent/sinks.h"

namespace {

constexpr char kPatchName[] = "fuzz.cpf";
// Above this target size only the parse is checked: allocating and comparing
// big images would eat the fuzzer's time without reaching new code.
constexpr uint32_t kMaxAppliedTargetSize = 4u << 20;

[[noreturn]] void Fail(const char* what, uint64_t a = 0, uint64_t b = 0) {
  std::fprintf(stderr, "cpf_fuzz: %s (%llu, %llu)\n", what,
               static_cast<unsigned long long>(a), static_cast<unsigned long long>(b));
  std::abort();
}

using orbent::fixtures::ReferenceCpf;

// The engine must refuse exactly what the reference refuses, and a target
// size above its limit.
bool ReferenceAccepts(const ReferenceCpf& reference) {
  return reference.error.empty() && reference.target_size <= orbent::kMaxTargetSize;
}

class RecordingProgress : public orbent::ProgressSink {
 public:
  void SetMax(int32_t) override { Fail("the record walk set a progress maximum"); }
  void SetPosition(int32_t position) override { positions.push_back(position); }
  std::vector<int32_t> positions;
};

void CheckSameRecords(const orbent::CpfPatch& engine, const ReferenceCpf& reference,
                      const std::vector<uint8_t>& patch) {
  if (engine.target_size != reference.target_size) {
    Fail("target size differs", engine.target_size, reference.target_size);
  }
  if (engine.record_count != reference.records.size()) {
    Fail("record count differs", engine.record_count, reference.records.size());
  }
  orbent::CpfRecordReader reader(patch);
  for (size_t i = 0; i < reference.records.size(); ++i) {
    std::optional<orbent::CpfRecord> got = reader.Next();
    const orbent::fixtures::ReferenceRecord& want = reference.records[i];
    if (!got || got->offset != want.offset || got->length != want.length ||
        got->data_pos != want.data_pos || got->next_pos != want.next_pos) {
      Fail("record differs (index, patch position)", i, want.data_pos);
    }
  }
  if (reader.Next()) Fail("the reader goes on past the end marker");
  if (engine.end_marker_pos != reference.end_marker_pos) {
    Fail("end marker position differs", engine.end_marker_pos, reference.end_marker_pos);
  }
  if (engine.data_bytes != reference.data_bytes) {
    Fail("data byte count differs", engine.data_bytes, reference.data_bytes);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t patch_size = 0;
  size_t pos = 0;
  if (size >= 2) {
    patch_size = static_cast<size_t>(data[0]) | static_cast<size_t>(data[1]) << 8;
    pos = 2;
  }
  if (patch_size > size - pos) patch_size = size - pos;
  // Own heap copies of exactly the right size, so AddressSanitizer sees any
  // read one byte past either buffer.
  const std::vector<uint8_t> patch(data + pos, data + pos + patch_size);
  const std::vector<uint8_t> source(data + pos + patch_size, data + size);

  const ReferenceCpf reference = orbent::fixtures::ReadCpfReference(patch);
  std::optional<orbent::CpfPatch> parsed;
  try {
    parsed = orbent::ParseCpf(patch, kPatchName);
  } catch (const orbent::PatchFormatError& error) {
    if (ReferenceAccepts(reference)) {
      Fail("engine refused a well-formed patch of size", patch.size());
    }
    if (std::strstr(error.what(), kPatchName) == nullptr) {
      Fail("refusal does not name the patch");
    }
    return 0;
  }
  if (!ReferenceAccepts(reference)) {
    Fail("engine accepted a malformed patch of size", patch.size());
  }
  CheckSameRecords(*parsed, reference, patch);

  if (parsed->target_size > kMaxAppliedTargetSize) return 0;

  // The image as ApplyPatch builds it: the file's content, cut to the target
  // size, and zeros for the growth.
  std::vector<uint8_t> image(parsed->target_size, 0);
  std::copy_n(source.begin(), std::min(source.size(), image.size()), image.begin());
  RecordingProgress progress;
  orbent::ApplyCpfRecords(
      patch,
      [&image](uint32_t offset, std::span<const uint8_t> bytes) {
        if (offset > image.size() || bytes.size() > image.size() - offset) {
          Fail("a record was handed out past the image", offset, bytes.size());
        }
        std::copy(bytes.begin(), bytes.end(), image.begin() + offset);
      },
      progress);

  if (image != orbent::fixtures::ReferenceImage(reference, patch, source)) {
    Fail("patched image differs from the reference");
  }
  if (progress.positions.size() != reference.records.size()) {
    Fail("progress was set a different number of times than there are records",
         progress.positions.size(), reference.records.size());
  }
  for (size_t i = 0; i < progress.positions.size(); ++i) {
    if (static_cast<uint64_t>(progress.positions[i]) != reference.records[i].next_pos) {
      Fail("progress position differs from the next record's offset", i,
           static_cast<uint64_t>(progress.positions[i]));
    }
  }
  return 0;
}
