// libFuzzer target for the CPF reader and the image writer: arbitrary bytes
// go through ParseCpf, WindowSizeFor and ImageWriter exactly as the patch job
// uses them, over memory instead of files, and the outcome is compared with
// the reference reading of the same bytes.
//
// Input layout: bytes 0-1 are the patch length N (u16, little-endian); the
// next N bytes (fewer if the input ends first) are the patch; whatever
// follows is the content of the image file. An input shorter than 2 bytes is
// an empty patch and an empty image.
//
// Every input must end in one of two ways: ParseCpf throws PatchFormatError
// and the reference refuses too, or both accept and the patched image (and
// the progress positions) match the reference byte for byte. The image is
// made in the window the job would use, and in windows of 1 to 8 bytes, so
// that records go back into windows already written and cross many windows.
// Anything else aborts, as do the sanitizers on any out-of-bounds access.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cpf_reference.h"
#include "fuzz_input.h"
#include "image_io.h"
#include "image_writer.h"
#include "orbent/cpf_patch.h"
#include "orbent/errors.h"
#include "orbent/sinks.h"

namespace {

constexpr char kPatchName[] = "fuzz.cpf";
// Above this target size only the parse is checked: allocating and comparing
// big images would eat the fuzzer's time without reaching new code.
constexpr uint32_t kMaxAppliedTargetSize = 4u << 20;
// Up to this target size the image is made in each window of 1 to 8 bytes;
// up to kMaxSmallWindowTarget in one of them, chosen by the input.
constexpr uint32_t kMaxEveryWindowTarget = 512;
constexpr uint32_t kMaxSmallWindowTarget = 64u << 10;

[[noreturn]] void Fail(const char* what, uint64_t a = 0, uint64_t b = 0) {
  orbent::fuzz::Fail("cpf_fuzz", what, a, b);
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

// Makes the image of an accepted patch through ImageWriter in windows of
// `window` bytes and checks it, the progress and the writes.
void MakeImage(const std::vector<uint8_t>& patch, const std::vector<uint8_t>& source,
               uint32_t target, uint64_t window, const ReferenceCpf& reference,
               const std::vector<uint8_t>& expected) {
  orbent::MemoryImageSource from(source);
  orbent::MemoryImageSink to;
  RecordingProgress progress;
  orbent::ImageWriter image(to, from, target, window);
  orbent::WriteRecords(image, patch, progress);

  if (to.bytes() != expected) Fail("patched image differs (window)", window);
  for (const orbent::MemoryImageSink::Write& write : to.writes()) {
    if (write.offset + write.size > target) {
      Fail("a write went past the target size", write.offset, write.size);
    }
  }
  // Where no record reaches back, the image is made in one pass: each window
  // once, in order, and the source read once.
  if (orbent::WindowSizeFor(patch, target, window) == window) {
    uint64_t at = 0;
    for (const orbent::MemoryImageSink::Write& write : to.writes()) {
      if (write.offset != at) Fail("a window was written out of order", at, write.offset);
      at += write.size;
    }
    if (at != target) Fail("the windows do not cover the image", at, target);
    uint64_t source_bytes = std::min<uint64_t>(source.size(), target);
    if (from.bytes_read() != source_bytes) {
      Fail("the source was not read exactly once", from.bytes_read(), source_bytes);
    }
  }
  // A position after each record, then the patch's size: the bar ends full.
  if (progress.positions.size() != reference.records.size() + 1) {
    Fail("progress was not set once after each record and once at the end",
         progress.positions.size(), reference.records.size());
  }
  for (size_t i = 0; i < reference.records.size(); ++i) {
    if (static_cast<uint64_t>(progress.positions[i]) != reference.records[i].next_pos) {
      Fail("progress position differs from the next record's offset", i,
           static_cast<uint64_t>(progress.positions[i]));
    }
  }
  if (static_cast<uint64_t>(progress.positions.back()) != patch.size()) {
    Fail("progress did not end at the patch's size",
         static_cast<uint64_t>(progress.positions.back()), patch.size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto [patch, source] = orbent::fuzz::SplitInput(data, size);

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

  const std::vector<uint8_t> expected =
      orbent::fixtures::ReferenceImage(reference, patch, source);
  const uint32_t target = parsed->target_size;
  MakeImage(patch, source, target, orbent::WindowSizeFor(patch, target), reference,
            expected);
  if (target <= kMaxEveryWindowTarget) {
    for (uint64_t window = 1; window <= 8; ++window) {
      MakeImage(patch, source, target, window, reference, expected);
    }
  } else if (target <= kMaxSmallWindowTarget) {
    MakeImage(patch, source, target, 1 + size % 8, reference, expected);
  }
  return 0;
}
