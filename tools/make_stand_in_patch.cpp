// make-stand-in-patch: writes a stand-in for the translation patch.
//
// The real CPF patch is an asset we do not always have at hand, yet the
// program embeds one and the tests, benchmarks and packaging want a patch of
// realistic size and layout. This tool writes a patch with exactly the shape
// of the real one: the same file size, target size, record count, data byte
// total, first and last records, split around offset 0x800000, untouched
// bytes above it, runs of full-length records and minimum spacing. Only the
// data bytes (and the exact lengths and gaps of the ordinary records) differ:
// they come from a fixed-seed generator, so the output is byte-identical on
// every run and every platform.
//
// Usage: make-stand-in-patch OUTPUT.cpf
// The file is written to OUTPUT.cpf.tmp and then renamed over OUTPUT.cpf, so
// an interrupted build never leaves a half-written patch behind.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "cpf_reference.h"

namespace {

// ---- The shape to reproduce ----------------------------------------------

constexpr std::uint32_t kTargetSize = 0x00C00000;
constexpr std::uint32_t kEndMarker = 0x464F4523;  // "#EOF" read as a u32
constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kRecordHeaderSize = 6;
constexpr std::size_t kEndMarkerSize = 4;

constexpr std::size_t kRecordCount = 5660;
constexpr std::uint64_t kDataBytes = 4'288'755;
constexpr std::uint64_t kFileSize = 4'322'727;
constexpr std::uint64_t kEndMarkerFileOffset = 0x41F5A3;

constexpr std::uint32_t kFullLength = 65535;
constexpr std::uint32_t kMinGap = 7;  // between records outside full runs
constexpr std::size_t kShortRunLength = 15;
constexpr std::size_t kLongRunLength = 37;

constexpr std::uint32_t kFirstOffset = 0x15A008;
constexpr std::uint32_t kFirstLength = 3739;
// The one record that starts below kUpperStart and reaches above it. It is
// also the first record of the short full-length run.
constexpr std::uint32_t kBridgeOffset = 0x7FFFFF;
constexpr std::uint32_t kLastOffset = 0xBFFD14;
constexpr std::uint32_t kLastLength = 512;

constexpr std::uint32_t kUpperStart = 0x800000;
constexpr std::size_t kLowerRecordCount = 4198;  // records starting below
constexpr std::size_t kUpperRecordCount = 1462;  // records starting at/above
constexpr std::uint64_t kUpperUnwritten = 39'129;

// How the ordinary upper records are split around the long run.
constexpr std::size_t kUpperFillersBeforeLongRun = 600;

static_assert(kLowerRecordCount + kUpperRecordCount == kRecordCount);
static_assert(kHeaderSize + kRecordCount * kRecordHeaderSize + kDataBytes +
                  kEndMarkerSize ==
              kFileSize);
static_assert(kEndMarkerFileOffset + kEndMarkerSize == kFileSize);

// Data bytes per region follow from the totals: records do not overlap, so
// the bytes written at/above kUpperStart are the tail of the bridge record
// plus every upper record.
constexpr std::uint64_t kBridgeTailAboveUpperStart =
    std::uint64_t{kBridgeOffset} + kFullLength - kUpperStart;
constexpr std::uint64_t kUpperDataBytes =
    (kTargetSize - kUpperStart) - kUpperUnwritten - kBridgeTailAboveUpperStart;
constexpr std::uint64_t kLowerDataBytes = kDataBytes - kUpperDataBytes;

// ---- Deterministic random numbers -----------------------------------------

// splitmix64: tiny, well mixed, and defined entirely by this code, unlike the
// standard distributions whose output differs between library vendors.
class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }

  // Modulo bias is irrelevant here; only repeatability matters.
  std::uint64_t Below(std::uint64_t bound) { return Next() % bound; }

 private:
  std::uint64_t state_;
};

// "ORBENT" in ASCII, then a stream number.
constexpr std::uint64_t kLayoutSeed = 0x4F52'4245'4E54'0001ULL;
constexpr std::uint64_t kDataSeed = 0x4F52'4245'4E54'0002ULL;

// ---- Plan ------------------------------------------------------------------

struct Record {
  std::uint32_t offset;
  std::uint32_t length;
};

void Require(bool ok, std::string_view what) {
  if (!ok) {
    throw std::runtime_error("stand-in patch is off: " + std::string(what));
  }
}

// Splits `total` into `count` values, each in [min, max], with uneven random
// proportions (squared weights give a spread of short and long values).
std::vector<std::uint64_t> Distribute(std::uint64_t total, std::size_t count,
                                      std::uint64_t min, std::uint64_t max,
                                      SplitMix64& rng) {
  Require(count > 0 && total >= count * min, "too little to distribute");
  std::vector<std::uint64_t> weights(count);
  std::uint64_t weight_sum = 0;
  for (auto& weight : weights) {
    const std::uint64_t root = 1 + rng.Below(64);
    weight = root * root;
    weight_sum += weight;
  }
  const std::uint64_t extra = total - count * min;
  std::vector<std::uint64_t> values(count);
  std::uint64_t handed_out = 0;
  for (std::size_t i = 0; i < count; ++i) {
    values[i] = min + extra * weights[i] / weight_sum;
    handed_out += values[i];
  }
  // Rounding down leaves fewer than `count` units; spread them evenly.
  const std::uint64_t leftover = total - handed_out;
  for (std::uint64_t k = 0; k < leftover; ++k) {
    ++values[k * count / leftover];
  }
  for (const std::uint64_t value : values) {
    Require(value <= max, "a distributed value exceeds its maximum");
  }
  return values;
}

// One record of a region before its numbers are settled: a fixed length or
// one drawn from the region's budget, and either joined to the previous
// record (gap 0) or separated from it by a drawn gap of at least kMinGap.
struct Slot {
  std::optional<std::uint32_t> length;
  bool joined = false;
};

void AddSlots(std::vector<Slot>& slots, std::size_t count, Slot slot) {
  slots.insert(slots.end(), count, slot);
}

// Places `slots` so the first starts at `first_offset` and the last at
// `last_offset`, the drawn lengths add up to `drawn_length_total` and the
// drawn gaps fill the rest of the span exactly.
std::vector<Record> LayOut(std::uint32_t first_offset, std::uint32_t last_offset,
                           const std::vector<Slot>& slots,
                           std::uint64_t drawn_length_total, SplitMix64& rng) {
  Require(slots.size() >= 2 && slots.back().length.has_value(),
          "a region must end with a fixed-length record");
  std::size_t drawn_length_count = 0;
  std::size_t drawn_gap_count = 0;
  std::uint64_t fixed_length_total = 0;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].length) {
      fixed_length_total += *slots[i].length;
    } else {
      ++drawn_length_count;
    }
    if (i > 0 && !slots[i].joined) ++drawn_gap_count;
  }
  // The span from the first start to the last start holds every length but
  // the last one, and every gap.
  const std::uint64_t span = last_offset - first_offset;
  const std::uint64_t lengths_in_span =
      fixed_length_total + drawn_length_total - *slots.back().length;
  Require(span >= lengths_in_span, "region too small for its records");

  const auto lengths =
      Distribute(drawn_length_total, drawn_length_count, 1, kFullLength - 1, rng);
  const auto gaps =
      Distribute(span - lengths_in_span, drawn_gap_count, kMinGap, span, rng);

  std::vector<Record> records;
  records.reserve(slots.size());
  std::size_t next_length = 0;
  std::size_t next_gap = 0;
  std::uint64_t position = first_offset;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (i > 0 && !slots[i].joined) position += gaps[next_gap++];
    const std::uint64_t length =
        slots[i].length ? *slots[i].length : lengths[next_length++];
    records.push_back(
        {static_cast<std::uint32_t>(position), static_cast<std::uint32_t>(length)});
    position += length;
  }
  Require(records.back().offset == last_offset, "region does not close");
  return records;
}

// Step 1: below 0x800000 — the fixed first record, many small records, and
// the bridge record that opens the short full-length run.
std::vector<Record> PlanLowerRegion(SplitMix64& rng) {
  std::vector<Slot> slots;
  AddSlots(slots, 1, {kFirstLength, false});
  AddSlots(slots, kLowerRecordCount - 2, {std::nullopt, false});
  AddSlots(slots, 1, {kFullLength, false});  // the bridge
  return LayOut(kFirstOffset, kBridgeOffset, slots,
                kLowerDataBytes - kFirstLength - kFullLength, rng);
}

// Step 2: from the end of the bridge upwards — the rest of the short run and
// its closing record, ordinary records, the long run and its closing record,
// more ordinary records, and the fixed last record.
std::vector<Record> PlanUpperRegion(SplitMix64& rng) {
  constexpr std::size_t kRunsAndLast = (kShortRunLength - 1) + 1 + kLongRunLength + 1 + 1;
  constexpr std::size_t kFillersAfterLongRun =
      kUpperRecordCount - kRunsAndLast - kUpperFillersBeforeLongRun;
  std::vector<Slot> slots;
  AddSlots(slots, kShortRunLength - 1, {kFullLength, true});
  AddSlots(slots, 1, {std::nullopt, true});  // closes the short run
  AddSlots(slots, kUpperFillersBeforeLongRun, {std::nullopt, false});
  AddSlots(slots, 1, {kFullLength, false});
  AddSlots(slots, kLongRunLength - 1, {kFullLength, true});
  AddSlots(slots, 1, {std::nullopt, true});  // closes the long run
  AddSlots(slots, kFillersAfterLongRun, {std::nullopt, false});
  AddSlots(slots, 1, {kLastLength, false});

  constexpr std::uint64_t kFullBytes =
      (kShortRunLength - 1 + kLongRunLength) * std::uint64_t{kFullLength};
  return LayOut(kBridgeOffset + kFullLength, kLastOffset, slots,
                kUpperDataBytes - kFullBytes - kLastLength, rng);
}

// Step 3: check the finished plan against every property of the real patch,
// so that an edit above cannot quietly change the shape.
void CheckShape(const std::vector<Record>& records) {
  Require(records.size() == kRecordCount, "record count");
  Require(
      records.front().offset == kFirstOffset && records.front().length == kFirstLength,
      "first record");
  Require(records.back().offset == kLastOffset && records.back().length == kLastLength,
          "last record");

  std::uint64_t data_bytes = 0;
  std::size_t lower_count = 0;
  std::uint64_t upper_written = 0;
  std::vector<std::size_t> full_runs;
  std::size_t current_run = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Record& record = records[i];
    const std::uint64_t end = std::uint64_t{record.offset} + record.length;
    Require(record.length >= 1 && record.length <= kFullLength, "record length range");
    Require(end <= kTargetSize, "record inside target");
    Require(record.offset != kEndMarker, "no offset equals the end marker");
    data_bytes += record.length;
    if (record.offset < kUpperStart) {
      ++lower_count;
    }
    if (end > kUpperStart) {
      upper_written += end - std::max<std::uint64_t>(record.offset, kUpperStart);
    }
    if (record.length == kFullLength) {
      ++current_run;
    } else if (current_run > 0) {
      full_runs.push_back(current_run);
      current_run = 0;
    }
    if (i + 1 < records.size()) {
      const Record& next = records[i + 1];
      Require(next.offset >= end, "ascending, non-overlapping offsets");
      const std::uint64_t gap = next.offset - end;
      Require(record.length == kFullLength ? gap == 0 : gap >= kMinGap,
              "gaps: none after a full record, at least 7 elsewhere");
    }
  }
  Require(current_run == 0, "a full run is closed by a shorter record");
  Require(data_bytes == kDataBytes, "data byte total");
  Require(lower_count == kLowerRecordCount, "records starting below 0x800000");
  Require(records[kLowerRecordCount - 1].offset == kBridgeOffset &&
              records[kLowerRecordCount - 1].length == kFullLength,
          "last record starting below 0x800000");
  Require((kTargetSize - kUpperStart) - upper_written == kUpperUnwritten,
          "unwritten bytes at/above 0x800000");
  Require(full_runs == std::vector<std::size_t>{kShortRunLength, kLongRunLength},
          "full-length runs of 15 and 37");
}

// Step 4: serialise the plan, filling the data with the data generator.
std::vector<std::uint8_t> Serialise(const std::vector<Record>& records) {
  orbent::fixtures::CpfWriter writer(kTargetSize, kFileSize);
  SplitMix64 data_rng(kDataSeed);
  std::uint64_t word = 0;
  int bytes_left_in_word = 0;
  std::vector<std::uint8_t> data;
  for (const Record& record : records) {
    data.clear();
    for (std::uint32_t i = 0; i < record.length; ++i) {
      if (bytes_left_in_word == 0) {
        word = data_rng.Next();
        bytes_left_in_word = 8;
      }
      data.push_back(static_cast<std::uint8_t>(word));
      word >>= 8;
      --bytes_left_in_word;
    }
    writer.Add(record.offset, data);
  }
  Require(writer.size() == kEndMarkerFileOffset, "end marker file offset");
  std::vector<std::uint8_t> out = std::move(writer).Finish();
  Require(out.size() == kFileSize, "file size");
  return out;
}

// Step 5: write beside the destination, then rename over it.
void WriteAtomically(const std::filesystem::path& destination,
                     const std::vector<std::uint8_t>& bytes) {
  std::filesystem::path temporary = destination;
  temporary += ".tmp";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!file) {
      throw std::runtime_error("cannot create " + temporary.string());
    }
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      throw std::runtime_error("cannot write " + temporary.string());
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, destination, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    throw std::runtime_error("cannot rename " + temporary.string() + " to " +
                             destination.string() + ": " + error.message());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-stand-in-patch OUTPUT.cpf\n");
    return 2;
  }
  try {
    SplitMix64 layout_rng(kLayoutSeed);
    std::vector<Record> records = PlanLowerRegion(layout_rng);
    const std::vector<Record> upper = PlanUpperRegion(layout_rng);
    records.insert(records.end(), upper.begin(), upper.end());
    CheckShape(records);
    WriteAtomically(argv[1], Serialise(records));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make-stand-in-patch: %s\n", error.what());
    return 1;
  }
  return 0;
}
