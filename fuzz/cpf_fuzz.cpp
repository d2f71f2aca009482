// libFuzzer target for the CPF reader and the record walk: arbitrary bytes go
// through ParseCpf and ApplyCpfRecords exactly as ApplyPatch uses them, and the
// outcome is compared with a plain reference reading of the same bytes.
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

#include "apply_patch.h"
#include "cpf_patch.h"
#include "errors.h"
#include "sinks.h"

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

// One record as the reference reads it.
struct RefRecord {
  uint64_t offset;
  uint64_t length;
  uint64_t data_pos;
  uint64_t next_pos;
};

struct RefPatch {
  uint64_t target_size;
  std::vector<RefRecord> records;
  uint64_t end_marker_pos;
};

// Byte-at-a-time reader that refuses (nullopt) any read past the end instead
// of trusting the caller's arithmetic.
class Cursor {
 public:
  explicit Cursor(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

  uint64_t pos() const { return pos_; }

  std::optional<uint64_t> ReadLittleEndian(int width) {
    uint64_t value = 0;
    for (int i = 0; i < width; ++i) {
      if (pos_ >= bytes_.size()) return std::nullopt;
      value |= static_cast<uint64_t>(bytes_[pos_]) << (8 * i);
      ++pos_;
    }
    return value;
  }

  bool Skip(uint64_t count) {
    if (count > bytes_.size() - pos_) return false;
    pos_ += count;
    return true;
  }

 private:
  const std::vector<uint8_t>& bytes_;
  uint64_t pos_ = 0;
};

// The format read the slow, obvious way. Refuses exactly the files the engine
// must refuse: shorter than 12 bytes, a record past the target size, or
// records or the end marker running past the end of the file.
std::optional<RefPatch> ReferenceParse(const std::vector<uint8_t>& patch) {
  if (patch.size() < 12) return std::nullopt;
  Cursor cursor(patch);
  RefPatch parsed;
  if (!cursor.ReadLittleEndian(4)) return std::nullopt;  // magic, not examined
  std::optional<uint64_t> target_size = cursor.ReadLittleEndian(4);
  if (!target_size) return std::nullopt;
  parsed.target_size = *target_size;
  for (;;) {
    uint64_t record_pos = cursor.pos();
    std::optional<uint64_t> offset = cursor.ReadLittleEndian(4);
    if (!offset) return std::nullopt;
    if (*offset == 0x464F4523) {  // "#EOF"
      parsed.end_marker_pos = record_pos;
      return parsed;
    }
    std::optional<uint64_t> length = cursor.ReadLittleEndian(2);
    if (!length) return std::nullopt;
    uint64_t data_pos = cursor.pos();
    if (!cursor.Skip(*length)) return std::nullopt;
    if (*offset + *length > parsed.target_size) return std::nullopt;
    parsed.records.push_back({*offset, *length, data_pos, cursor.pos()});
  }
}

std::vector<uint8_t> ReferenceImage(const RefPatch& parsed,
                                    const std::vector<uint8_t>& patch,
                                    const std::vector<uint8_t>& source) {
  std::vector<uint8_t> image(parsed.target_size, 0);
  for (uint64_t i = 0; i < source.size() && i < image.size(); ++i) {
    image.at(i) = source.at(i);
  }
  for (const RefRecord& record : parsed.records) {
    for (uint64_t i = 0; i < record.length; ++i) {
      image.at(record.offset + i) = patch.at(record.data_pos + i);
    }
  }
  return image;
}

class RecordingProgress : public orbent::ProgressSink {
 public:
  void SetMax(int32_t) override { Fail("the record walk set a progress maximum"); }
  void SetPosition(int32_t position) override { positions.push_back(position); }
  std::vector<int32_t> positions;
};

void CheckSameRecords(const orbent::CpfPatch& engine, const RefPatch& reference) {
  if (engine.target_size != reference.target_size) {
    Fail("target size differs", engine.target_size, reference.target_size);
  }
  if (engine.records.size() != reference.records.size()) {
    Fail("record count differs", engine.records.size(), reference.records.size());
  }
  uint64_t data_bytes = 0;
  for (size_t i = 0; i < engine.records.size(); ++i) {
    const orbent::CpfRecord& got = engine.records[i];
    const RefRecord& want = reference.records[i];
    if (got.offset != want.offset || got.length != want.length ||
        got.data_pos != want.data_pos || got.next_pos != want.next_pos) {
      Fail("record differs (index, patch position)", i, want.data_pos);
    }
    data_bytes += want.length;
  }
  if (engine.end_marker_pos != reference.end_marker_pos) {
    Fail("end marker position differs", engine.end_marker_pos, reference.end_marker_pos);
  }
  if (engine.data_bytes != data_bytes) {
    Fail("data byte count differs", engine.data_bytes, data_bytes);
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

  std::optional<RefPatch> reference = ReferenceParse(patch);
  std::optional<orbent::CpfPatch> parsed;
  try {
    parsed = orbent::ParseCpf(patch, kPatchName);
  } catch (const orbent::PatchFormatError& error) {
    if (reference) Fail("engine refused a well-formed patch of size", patch.size());
    if (std::strstr(error.what(), kPatchName) == nullptr) {
      Fail("refusal does not name the patch");
    }
    return 0;
  }
  if (!reference) Fail("engine accepted a malformed patch of size", patch.size());
  CheckSameRecords(*parsed, *reference);

  if (parsed->target_size > kMaxAppliedTargetSize) return 0;

  // The image as ApplyPatch builds it: the file's content, cut to the target
  // size, and zeros for the growth.
  std::vector<uint8_t> image(parsed->target_size, 0);
  std::copy_n(source.begin(), std::min(source.size(), image.size()), image.begin());
  RecordingProgress progress;
  orbent::ApplyCpfRecords(*parsed, patch, image, progress);

  if (image != ReferenceImage(*reference, patch, source)) {
    Fail("patched image differs from the reference");
  }
  if (progress.positions.size() != reference->records.size()) {
    Fail("progress was set a different number of times than there are records",
         progress.positions.size(), reference->records.size());
  }
  for (size_t i = 0; i < progress.positions.size(); ++i) {
    if (static_cast<uint64_t>(progress.positions[i]) != reference->records[i].next_pos) {
      Fail("progress position differs from the next record's offset", i,
           static_cast<uint64_t>(progress.positions[i]));
    }
  }
  return 0;
}
