/*
 * Checks how CPF patch bytes are validated and stepped through, using small patches built in
 * memory by MakeCpf. The numbers expected here follow from the layout: 8 bytes of header holding
 * the magic and the target size, 6 bytes before each record's data for offset and length, and a
 * 4-byte end marker. ParseCpf validates the whole list and returns totals, while CpfRecordReader
 * yields the records one at a time. The magic is a separate matter, left to RequireCpfMagic.
 */
#include "orbent/cpf_patch.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "orbent/errors.h"
#include "test_support.h"

namespace orbent {
namespace {

using testing::Bytes;
using testing::MakeCpf;

// Every record the reader steps through, after ParseCpf accepted the bytes.
std::vector<CpfRecord> Records(const Bytes& patch) {
  // Called for its exception: malformed bytes throw here, before the reader steps over them.
  ParseCpf(patch, "p.cpf");
  std::vector<CpfRecord> records;
  CpfRecordReader reader(patch);
  while (std::optional<CpfRecord> record = reader.Next()) records.push_back(*record);
  return records;
}

TEST(ParseCpfTest, ListsRecordsWithTheirPositions) {
  // The first record starts at 8, so its data is at 8 + 6 = 14 and it ends at 17. The empty one
  // takes 6 bytes and ends at 23, and the last ends at 23 + 6 + 1 = 30, where the marker stands.
  Bytes patch = MakeCpf(16, {{2, {1, 2, 3}}, {0, {}}, {10, {9}}});
  CpfPatch parsed = ParseCpf(patch, "p.cpf");
  EXPECT_EQ(parsed.target_size, 16u);
  EXPECT_EQ(parsed.record_count, 3u);
  std::vector<CpfRecord> records = Records(patch);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].offset, 2u);
  EXPECT_EQ(records[0].length, 3u);
  EXPECT_EQ(records[0].data_pos, 14u);
  EXPECT_EQ(records[0].next_pos, 17u);
  EXPECT_EQ(records[1].length, 0u);  // a zero-length record still counts
  EXPECT_EQ(records[1].next_pos, 23u);
  EXPECT_EQ(records[2].offset, 10u);
  EXPECT_EQ(records[2].next_pos, 30u);
  EXPECT_EQ(parsed.end_marker_pos, 30u);
  EXPECT_EQ(parsed.data_bytes, 4u);
}

TEST(ParseCpfTest, EndMarkerValueInAnOffsetFieldEndsTheList) {
  // Whatever follows the marker is never read, even garbage.
  Bytes patch = MakeCpf(8, {{1, {5}}});
  patch.insert(patch.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  CpfPatch parsed = ParseCpf(patch, "p.cpf");
  EXPECT_EQ(Records(patch).size(), 1u);
  EXPECT_EQ(parsed.end_marker_pos, 15u);
}

TEST(ParseCpfTest, MagicIsNotExamined) {
  Bytes patch = MakeCpf(4, {{0, {1}}});
  patch[0] = 'X';
  EXPECT_EQ(ParseCpf(patch, "p.cpf").record_count, 1u);
}

struct MalformedCase {
  const char* name;
  Bytes patch;
  const char* fault;  // part of the error text
};

// `drop` must not exceed the size, or the unsigned subtraction wraps round.
Bytes Cut(Bytes bytes, size_t drop) {
  bytes.resize(bytes.size() - drop);
  return bytes;
}

TEST(ParseCpfTest, RefusesMalformedPatchesNamingFileAndFault) {
  // The cuts are chosen to stop at one fault each. "record header cut" leaves 18 - 5 = 13 bytes,
  // enough for the minimum of 12 but one short of a whole record header. "record data cut" leaves
  // 16 where the data would end at 17. An offset of 0xFFFFFFFF plus one byte would wrap to 0 in 32
  // bits, so the sum has to be compared in a wider type.
  const MalformedCase cases[] = {
      {"empty file", {}, "12바이트보다 짧습니다"},
      {"header only", Cut(MakeCpf(8, {}), 4), "12바이트보다 짧습니다"},
      {"no end marker", Cut(MakeCpf(8, {{0, {1, 2}}}), 4), "끝 표시가 나오기 전에"},
      {"half an end marker", Cut(MakeCpf(8, {{0, {1, 2}}}), 2), "끝 표시가 나오기 전에"},
      {"record header cut", Cut(MakeCpf(8, {{0, {}}}), 5), "파일 끝에서 잘렸습니다"},
      {"record data cut", Cut(MakeCpf(8, {{0, {1, 2, 3}}}), 5), "파일 끝을 넘어갑니다"},
      {"record past target", MakeCpf(8, {{6, {1, 2, 3}}}), "목표 크기"},
      {"offset near 4 GiB", MakeCpf(8, {{0xFFFFFFFF, {1}}}), "목표 크기"},
      {"zero target", MakeCpf(0, {{0, {1}}}), "목표 크기"},
      {"late bad record", MakeCpf(8, {{0, {1}}, {1, {2}}, {7, {3, 4}}}), "목표 크기"},
      // A 12-byte file must not make anyone allocate or write 4 GiB.
      {"target above the limit", MakeCpf(64 * 1024 * 1024 + 1, {}),
       "한도인 67108864바이트보다 큽니다"},
      {"target of 4 GiB", MakeCpf(0xFFFFFFFF, {}), "한도인 67108864바이트보다 큽니다"},
  };
  for (const MalformedCase& c : cases) {
    try {
      ParseCpf(c.patch, "/some dir/bad.cpf");
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const PatchFormatError& e) {
      std::string text = e.what();
      EXPECT_NE(text.find("\"/some dir/bad.cpf\""), std::string::npos)
          << c.name << ": " << text;
      EXPECT_NE(text.find(c.fault), std::string::npos) << c.name << ": " << text;
    }
  }
}

TEST(ParseCpfTest, MagicIsCheckedOnlyWhenAsked) {
  // Read as a patch, this is a target size of 20, low byte first, with the end marker right after
  // the header: zero records and no fault.
  Bytes zip = {'P', 'K', 3, 4, 20, 0, 0, 0, '#', 'E', 'O', 'F'};
  EXPECT_EQ(ParseCpf(zip, "a.zip").record_count, 0u);
  EXPECT_THROW(RequireCpfMagic(zip, "a.zip"), PatchFormatError);
  EXPECT_THROW(RequireCpfMagic(Bytes{'C', 'P', 'F'}, "short"), PatchFormatError);
  EXPECT_NO_THROW(RequireCpfMagic(MakeCpf(0, {}), "p.cpf"));
}

TEST(ParseCpfTest, RecordEndingExactlyAtTargetSizeIsAccepted) {
  // The ends are 5 + 3 = 8 and 8 + 0 = 8, both equal to the target size, so the bound is inclusive
  // even for an empty record that starts at it.
  Bytes patch = MakeCpf(8, {{5, {1, 2, 3}}, {8, {}}});
  EXPECT_EQ(ParseCpf(patch, "p.cpf").record_count, 2u);
}

}  // namespace
}  // namespace orbent
