// The stand-in patch is only useful if it has the real translation patch's
// shape: sizes, record counts, layout around 0x800000 and the runs of
// full-length records. These tests walk the generated file with the
// reference reader (the generator only writes) and compare it with those
// numbers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cpf_reference.h"

#ifndef ORBENT_STAND_IN_PATCH_FILE
#error "ORBENT_STAND_IN_PATCH_FILE must name the generated stand-in patch"
#endif

namespace {

// The file bytes 23 45 4F 46, read little-endian. The value is far above the expected target size
// of 0x00C00000, so a record inside that target cannot have it as its offset.
constexpr std::uint64_t kEndMarker = 0x464F4523;  // "#EOF" as a u32
constexpr std::uint32_t kUpperStart = 0x800000;
// The largest length that fits in 16 bits; a longer stretch of data has to be split over several
// records.
constexpr std::uint32_t kFullLength = 65535;

using Record = orbent::fixtures::ReferenceRecord;

// Adds the file's size to what the reference reader returns. An empty error means that the walk
// succeeded, so the tests assert that before they look at records.
struct WalkedPatch : orbent::fixtures::ReferenceCpf {
  std::uint64_t file_size = 0;
};

// Reads the file with the reference reader: records one after another from
// file offset 8 until a record's offset field holds the end marker.
WalkedPatch Walk(const std::string& path) {
  WalkedPatch patch;
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    patch.error = "cannot open " + path;
    return patch;
  }
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                        std::istreambuf_iterator<char>()};
  // Assigns the base part alone, so file_size has to be set separately; the totals test needs it
  // to place the end marker.
  static_cast<orbent::fixtures::ReferenceCpf&>(patch) =
      orbent::fixtures::ReadCpfReference(bytes);
  patch.file_size = bytes.size();
  return patch;
}

// The file is read and walked on the first call, and the tests then share the result, which is
// const so that none can change it for another.
const WalkedPatch& StandInPatch() {
  static const WalkedPatch patch = Walk(ORBENT_STAND_IN_PATCH_FILE);
  return patch;
}

TEST(StandInPatchTest, MatchesTheRealPatchsTotals) {
  const WalkedPatch& patch = StandInPatch();
  ASSERT_TRUE(patch.error.empty()) << "walking the file: " << patch.error;
  // This has to stop the test on failure: front(), back() and records[4197] below would be out of
  // bounds in a shorter list.
  ASSERT_GE(patch.records.size(), 4198u) << "record count";

  EXPECT_EQ(std::string(patch.magic.begin(), patch.magic.end()), "CPF#") << "magic";

  std::uint64_t data_bytes = 0;
  std::uint64_t lower_count = 0;
  // One flag for each byte from 0x800000 up to the target size, 4,194,304 of them for the expected
  // target. The condition keeps the subtraction from going below zero when the target is smaller.
  std::vector<bool> written_above(
      patch.target_size > kUpperStart ? patch.target_size - kUpperStart : 0);
  for (const Record& record : patch.records) {
    data_bytes += record.length;
    if (record.offset < kUpperStart) ++lower_count;
    // The start is raised to 0x800000 and the end cut to the target size, which keeps the index
    // inside the vector. A record from 0x7FFFFF with length 65535 ends before 0x80FFFE and so sets
    // flags 0 to 0xFFFD. With flags instead of summed lengths, a byte covered twice would count
    // once.
    for (std::uint64_t i = std::max<std::uint64_t>(record.offset, kUpperStart);
         i < std::min<std::uint64_t>(record.End(), patch.target_size); ++i) {
      written_above[i - kUpperStart] = true;
    }
  }
  const auto unwritten_above = static_cast<std::uint64_t>(
      std::count(written_above.begin(), written_above.end(), false));
  const Record& first = patch.records.front();
  const Record& last = patch.records.back();
  // Index 4197 is the 4198th record, the last one below 0x800000 provided that the offsets ascend
  // and lower_count is 4198 as expected.
  const Record& last_below = patch.records[4197];

  struct Total {
    const char* name;
    std::uint64_t expected;
    std::uint64_t actual;
  };
  // The figures depend on each other, so a change to one usually moves several. The file size is 8
  // bytes before the records, 5660 times 6 bytes of offset and length, 4,288,755 data bytes and 4
  // for the end marker: 4,322,727.
  const Total totals[] = {
      {"file size", 4'322'727, patch.file_size},
      {"target size", 0x00C00000, patch.target_size},
      {"record count", 5660, patch.records.size()},
      {"data bytes in all records", 4'288'755, data_bytes},
      {"end marker file offset", 0x41F5A3, patch.end_marker_pos},
      {"end marker is the last four bytes", patch.file_size, patch.end_marker_pos + 4},
      {"first record offset", 0x15A008, first.offset},
      {"first record length", 3739, first.length},
      {"last record offset", 0xBFFD14, last.offset},
      {"last record length", 512, last.length},
      {"last record end", 0xBFFF14, last.End()},
      {"records starting below 0x800000", 4198, lower_count},
      {"records starting at or above 0x800000", 1462, patch.records.size() - lower_count},
      {"offset of the last record starting below 0x800000", 0x7FFFFF, last_below.offset},
      {"length of the last record starting below 0x800000", 65535, last_below.length},
      {"end of the last record starting below 0x800000", 0x80FFFE, last_below.End()},
      {"bytes from 0x800000 to the target size written by no record", 39'129,
       unwritten_above},
  };
  // EXPECT rather than ASSERT, so that one run names each total that differs.
  for (const Total& total : totals) {
    EXPECT_EQ(total.actual, total.expected) << total.name;
  }
}

TEST(StandInPatchTest, RecordsAscendWithoutOverlapAndKeepTheirSpacing) {
  const WalkedPatch& patch = StandInPatch();
  ASSERT_TRUE(patch.error.empty()) << "walking the file: " << patch.error;

  for (std::size_t i = 0; i < patch.records.size(); ++i) {
    const Record& record = patch.records[i];
    ASSERT_GE(record.length, 1u) << "record length 1 to 65,535, record " << i;
    // The walk stops at the end marker, so such a record would also show up
    // as a short record count; this names the fault directly.
    ASSERT_NE(record.offset, kEndMarker)
        << "no record offset equals the end marker, record " << i;
    ASSERT_LE(record.End(), patch.target_size)
        << "record lies inside the target size, record " << i;
    // The last record has no successor to measure a gap to.
    if (i + 1 == patch.records.size()) break;

    const Record& next = patch.records[i + 1];
    ASSERT_GE(next.offset, record.End())
        << "offsets strictly ascending and no overlap, record " << i + 1;
    // The check above has to come first: with overlapping records this unsigned subtraction would
    // wrap to a huge gap, which would pass the minimum of 7.
    const std::uint64_t gap = next.offset - record.End();
    if (record.length == kFullLength) {
      ASSERT_EQ(gap, 0u) << "full-length record followed with no gap, record " << i;
    } else {
      // A further record costs 6 bytes besides its data, so 7 is the smallest gap that takes less
      // room to skip than to write out.
      ASSERT_GE(gap, 7u) << "at least 7 bytes between records outside "
                            "full-length runs, after record "
                         << i;
    }
  }
}

TEST(StandInPatchTest, FullLengthRecordsFormTwoClosedRuns) {
  const WalkedPatch& patch = StandInPatch();
  ASSERT_TRUE(patch.error.empty()) << "walking the file: " << patch.error;

  std::vector<std::size_t> run_lengths;
  // The loop header has no step because the body moves i itself: by one past a shorter record, or
  // straight to run_end after a run. A run covers i up to but not including run_end, so its length
  // is run_end - i.
  for (std::size_t i = 0; i < patch.records.size();) {
    if (patch.records[i].length != kFullLength) {
      ++i;
      continue;
    }
    std::size_t run_end = i;
    while (run_end < patch.records.size() &&
           patch.records[run_end].length == kFullLength) {
      ++run_end;
    }
    for (std::size_t k = i + 1; k < run_end; ++k) {
      EXPECT_EQ(patch.records[k].offset, patch.records[k - 1].End())
          << "records within a full-length run follow with no gap, record " << k;
    }
    // Ending the loop at a shorter record already makes that record shorter;
    // it must exist and join the run directly.
    ASSERT_LT(run_end, patch.records.size())
        << "full-length run starting at record " << i << " is closed by a shorter record";
    // Reading records[run_end] relies on the assertion above, since a run reaching the end of the
    // list leaves run_end equal to the size.
    EXPECT_EQ(patch.records[run_end].offset, patch.records[run_end - 1].End())
        << "record closing the full-length run starting at record " << i
        << " follows with no gap";
    run_lengths.push_back(run_end - i);
    i = run_end;
  }
  // Sorting makes the comparison independent of which run comes first in the file.
  std::sort(run_lengths.begin(), run_lengths.end());
  EXPECT_EQ(run_lengths, (std::vector<std::size_t>{15, 37}))
      << "full-length records come in two runs, of 15 and 37";
}

}  // namespace
