/*
 * Checks patch application at two levels. ApplyPatchTest runs ApplyPatch on real files in a
 * scratch directory and looks at the image, the reports and the files left behind. ImageWriterTest
 * runs WriteRecords and WindowSizeFor on images in memory, where the sink also tells which writes
 * were made. Both levels share the table in ApplyCases, so a row added there is tried through
 * files and in windows of 1 to 8 bytes.
 */
#include "apply_patch.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "image_io.h"
#include "image_writer.h"
#include "orbent/cpf_patch.h"
#include "orbent/errors.h"
#include "test_support.h"

namespace orbent {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::MakeCpf;
using testing::PathOf;

// Replaces the whole mode, so no write bit survives for anyone; on Windows this sets the read-only
// attribute.
void MakeReadOnly(const std::string& path) {
  fs::permissions(PathOf(path),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                  fs::perm_options::replace);
}

struct ApplyCase {
  const char* name;
  Bytes image;
  Bytes patch;
  // As long as the patch's target size, whether the image was shorter or longer; bytes gained by
  // growth are zero unless a record covers them.
  Bytes expected;
  // After each record the offset that follows it, then the patch's size.
  std::vector<int32_t> positions;
};

// Adds bytes behind the end marker. The table's trailer is shaped like a record that puts 9 at
// offset 0, so reading on past the marker would turn the expected 4 into a 9. The trailer still
// counts in the patch's size: 15 + 4 + 7 = 26, the last position.
Bytes WithTrailer(Bytes patch, const Bytes& trailer) {
  patch.insert(patch.end(), trailer.begin(), trailer.end());
  return patch;
}

class ApplyPatchTest : public ::testing::Test {
 protected:
  std::string image_path() const { return dir_ / "image.gba"; }
  std::string patch_path() const { return dir_ / "patch.cpf"; }

  // GoogleTest builds a new fixture for each test, so the directory and both recorders start empty
  // there, but not between the rounds of a loop inside a test.
  testing::ScratchDir dir_;
  testing::RecordingProgress progress_;
  testing::RecordingMessages messages_;
};

// Each case holds for any way of making the image: through files
// (ApplyPatch) and through the image writer in any window.
const std::vector<ApplyCase>& ApplyCases() {
  // Positions follow from the patch's layout: 8 bytes of header, then 6 bytes plus the data for
  // each record, then 4 for the end marker. One record of one byte gives 8 + 6 + 1 = 15 and 15 + 4
  // = 19; a patch without records gives only 12.
  static const std::vector<ApplyCase> cases = {
      {"no records: only grown", {1, 2, 3}, MakeCpf(5, {}), {1, 2, 3, 0, 0}, {12}},
      {"zero-filled growth around a record",
       {9},
       MakeCpf(6, {{3, {7}}}),
       {9, 0, 0, 7, 0, 0},
       {15, 19}},
      {"exact size keeps bytes outside records",
       {1, 2, 3, 4},
       MakeCpf(4, {{1, {8, 8}}}),
       {1, 8, 8, 4},
       {16, 20}},
      {"longer image is cut",
       {1, 2, 3, 4, 5, 6},
       MakeCpf(3, {{0, {9}}}),
       {9, 2, 3},
       {15, 19}},
      {"empty image", {}, MakeCpf(4, {{2, {5, 6}}}), {0, 0, 5, 6}, {16, 20}},
      {"later overlapping record wins",
       {0, 0, 0, 0},
       MakeCpf(4, {{0, {1, 1, 1}}, {1, {2, 2}}}),
       {1, 2, 2, 0},
       {17, 25, 29}},
      {"zero-length record still moves progress",
       {1, 1},
       MakeCpf(2, {{1, {}}, {0, {3}}}),
       {3, 1},
       {14, 21, 25}},
      {"zero target size with an empty record",
       {1, 2},
       MakeCpf(0, {{0, {}}}),
       {},
       {14, 18}},
      {"end marker offset ends the list",
       {0, 0},
       WithTrailer(MakeCpf(2, {{0, {4}}}), {0, 0, 0, 0, 1, 0, 9}),
       {4, 0},
       {15, 26}},
      {"descending overlapping records",
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
       MakeCpf(12, {{8, {0xA1, 0xA2, 0xA3, 0xA4}},
                    {6, {0xB1, 0xB2, 0xB3}},
                    {3, {0xC1, 0xC2, 0xC3, 0xC4}},
                    {0, {0xD1, 0xD2}}}),
       {0xD1, 0xD2, 3, 0xC1, 0xC2, 0xC3, 0xC4, 0xB2, 0xB3, 0xA2, 0xA3, 0xA4},
       {18, 27, 37, 45, 49}},
      {"one record across many windows, past the source",
       {1, 2, 3},
       MakeCpf(13, {{2, {0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9}}}),
       {1, 2, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0, 0},
       {23, 27}},
      {"records jump back and forth",
       {},
       MakeCpf(
           16,
           {{12, {1, 2}}, {1, {3}}, {9, {4, 5, 6}}, {0, {7}}, {14, {8, 9}}, {10, {0xA}}}),
       {7, 3, 0, 0, 0, 0, 0, 0, 0, 4, 0xA, 6, 1, 2, 8, 9},
       {16, 23, 32, 39, 47, 54, 58}},
      {"ascending starts, a later record inside an earlier one",
       {9, 9, 9, 9, 9, 9, 9, 9, 9, 9},
       MakeCpf(10, {{2, {1, 1, 1, 1, 1, 1}}, {4, {2}}, {9, {3}}}),
       {9, 9, 1, 1, 2, 1, 1, 1, 9, 3},
       {20, 27, 34, 38}},
  };
  return cases;
}

TEST_F(ApplyPatchTest, AppliesRecordsInOrderAtTargetSize) {
  for (const ApplyCase& c : ApplyCases()) {
    SCOPED_TRACE(c.name);
    testing::WriteFile(image_path(), c.image);
    testing::WriteFile(patch_path(), c.patch);
    MakeReadOnly(patch_path());  // only ever read
    // The recorders collect across calls; without a reset the previous row's positions would be
    // compared too.
    progress_ = {};
    messages_ = {};

    ASSERT_TRUE(ApplyPatch(image_path(), patch_path(), progress_, messages_));

    Bytes result = testing::ReadFile(image_path());
    EXPECT_EQ(result, c.expected);
    // Compared with the helper's result as well, so that a slip in a row's expected bytes shows
    // up.
    EXPECT_EQ(result, testing::ApplyByHand(c.patch, c.image));
    EXPECT_EQ(progress_.maxima,
              std::vector<int32_t>{static_cast<int32_t>(c.patch.size())});
    EXPECT_EQ(progress_.positions, c.positions);
    EXPECT_TRUE(messages_.texts.empty());
    EXPECT_EQ(testing::ReadFile(patch_path()), c.patch);
    // No temporary or backup file may stay beside the image.
    EXPECT_EQ(testing::ListDir(dir_.path()),
              (std::vector<std::string>{"image.gba", "patch.cpf"}));
    // The next round writes a patch under the same name, which a read-only file would refuse;
    // Windows also needs the write permission back before it deletes the file.
    fs::permissions(PathOf(patch_path()), fs::perms::owner_write, fs::perm_options::add);
    fs::remove(PathOf(patch_path()));
  }
}

TEST_F(ApplyPatchTest, KeepsTheImagesPermissions) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows files have no permission bits to keep";
#else
  testing::WriteFile(image_path(), {1, 2});
  ::chmod(image_path().c_str(), 0640);
  // The image grows from 2 to 4 bytes, so it really is rewritten. A file newly made under the
  // common umask of 022 would come out as 0644, not 0640.
  testing::WriteFile(patch_path(), MakeCpf(4, {{0, {5}}}));
  ASSERT_TRUE(ApplyPatch(image_path(), patch_path(), progress_, messages_));
  struct stat st;
  ASSERT_EQ(::stat(image_path().c_str(), &st), 0);
  // The mask drops the file type that st_mode also carries.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
#endif
}

TEST_F(ApplyPatchTest, MissingImageIsReportedWithoutOpeningThePatch) {
  // The patch does not exist either: reaching it would throw.
  EXPECT_FALSE(ApplyPatch(image_path(), patch_path(), progress_, messages_));
  EXPECT_EQ(messages_.texts, std::vector<std::string>{"파일이 존재하지 않습니다."});
  EXPECT_TRUE(progress_.maxima.empty());

  // A directory at the image path does not count as a file.
  fs::create_directory(PathOf(image_path()));
  EXPECT_FALSE(ApplyPatch(image_path(), patch_path(), progress_, messages_));
}

TEST_F(ApplyPatchTest, MalformedPatchLeavesTheImageUntouched) {
  Bytes no_marker = MakeCpf(8, {{0, {1}}});
  // Cuts off exactly the 4-byte end marker and leaves the record whole.
  no_marker.resize(no_marker.size() - 4);
  // The second patch opens with a valid record, and only its next one, two bytes at offset 3, runs
  // past the target of 4. An image still unchanged after it shows that the records are checked
  // before the first byte is written.
  const std::pair<const char*, Bytes> cases[] = {
      {"too short", {'C', 'P', 'F', '#', 8, 0}},
      {"record past the target", MakeCpf(4, {{0, {1}}, {3, {1, 2}}})},
      {"no end marker", no_marker},
  };
  const Bytes image = {1, 2, 3};
  for (const auto& [name, patch] : cases) {
    SCOPED_TRACE(name);
    testing::WriteFile(image_path(), image);
    testing::WriteFile(patch_path(), patch);
    EXPECT_THROW(ApplyPatch(image_path(), patch_path(), progress_, messages_),
                 PatchFormatError);
    EXPECT_EQ(testing::ReadFile(image_path()), image);
    EXPECT_EQ(testing::ListDir(dir_.path()),
              (std::vector<std::string>{"image.gba", "patch.cpf"}));
  }
}

TEST_F(ApplyPatchTest, FileErrorsNameTheFileAndReason) {
  testing::WriteFile(image_path(), {1, 2, 3});
  try {
    ApplyPatch(image_path(), patch_path(), progress_, messages_);
    // FAIL returns from the test, so the read-only part below runs only when the missing patch was
    // refused.
    FAIL() << "missing patch accepted";
  } catch (const IoError& e) {
    EXPECT_EQ(std::string(e.what()),
              "\"" + patch_path() + "\" 파일을 열 수 없습니다: 파일이나 폴더가 없습니다");
  }

  // The patch is valid and would change byte 0 and the length, so the refusal can only come from
  // the image, and a partial write would show in the final comparison.
  testing::WriteFile(patch_path(), MakeCpf(4, {{0, {9}}}));
  MakeReadOnly(image_path());
  try {
    ApplyPatch(image_path(), patch_path(), progress_, messages_);
    FAIL() << "read-only image written";
  } catch (const IoError& e) {
    EXPECT_EQ(e.path(), image_path());
    EXPECT_EQ(e.fault(), FileFault::kAccessDenied);
  }
  EXPECT_EQ(testing::ReadFile(image_path()), (Bytes{1, 2, 3}));
}

TEST_F(ApplyPatchTest, ApplyingTwiceGivesTheSameImage) {
  // The first run gives 1, 4, 4, 0, 6, 0 from three bytes. The second starts from those six, so it
  // covers an image already at its target size.
  Bytes patch = MakeCpf(6, {{1, {4, 4}}, {4, {6}}});
  testing::WriteFile(image_path(), {1, 2, 3});
  testing::WriteFile(patch_path(), patch);
  ASSERT_TRUE(ApplyPatch(image_path(), patch_path(), progress_, messages_));
  Bytes once = testing::ReadFile(image_path());
  ASSERT_TRUE(ApplyPatch(image_path(), patch_path(), progress_, messages_));
  EXPECT_EQ(testing::ReadFile(image_path()), once);
}

TEST(ImageWriterTest, MakesEveryTableImageInWindowsOfOneToEightBytes) {
  // Forced windows of 1 to 8 bytes send records back into windows already
  // written and across several at once; the window the job would choose for
  // the same records must give the same image.
  for (const ApplyCase& c : ApplyCases()) {
    uint32_t target = ParseCpf(c.patch, "patch.cpf").target_size;
    for (uint64_t window = 1; window <= 8; ++window) {
      // Each window is used twice: once as it is, even where records go back behind it, and once
      // as WindowSizeFor adjusts it for these records.
      for (uint64_t used : {window, WindowSizeFor(c.patch, target, window)}) {
        SCOPED_TRACE(std::string(c.name) + ", window of " + std::to_string(used));
        MemoryImageSource source(c.image);
        MemoryImageSink sink;
        testing::RecordingProgress progress;
        ImageWriter image(sink, source, target, used);
        WriteRecords(image, c.patch, progress);
        EXPECT_EQ(sink.bytes(), c.expected);
        EXPECT_EQ(progress.positions, c.positions);
        // WriteRecords only moves the position; setting the maximum is left to its caller, as
        // ApplyPatch does.
        EXPECT_TRUE(progress.maxima.empty());
      }
    }
  }
}

TEST(ImageWriterTest, WritesEachByteOnceInTheWindowItChooses) {
  // Where records never reach back, one pass: the source read once, each
  // window written once, in order. Otherwise the whole image in one window,
  // written once.
  struct PassCase {
    const char* name;
    Bytes image;
    Bytes patch;
    uint64_t window;
    std::vector<MemoryImageSink::Write> writes;
  };
  // A target of 10 in windows of 4 ends with a short write of 2 bytes. In the second case the
  // first record covers bytes 2 to 4 and so opens the window at 4, where the next two records
  // stay. In the third, the step from 8 back to 1 would reopen a written window, so a single write
  // covers all 10 bytes.
  const PassCase cases[] = {
      {"ascending records in windows of 4",
       Bytes(7, 1),
       MakeCpf(10, {{1, {2, 2}}, {3, {3, 3, 3}}, {9, {4}}}),
       4,
       {{0, 4}, {4, 4}, {8, 2}}},
      {"overlapping records that keep to the open window",
       Bytes(12, 1),
       MakeCpf(10, {{2, {2, 2, 2}}, {4, {3}}, {5, {4, 4}}}),
       4,
       {{0, 4}, {4, 4}, {8, 2}}},
      {"descending records: the whole image at once",
       Bytes(7, 1),
       MakeCpf(10, {{8, {2}}, {1, {3}}}),
       4,
       {{0, 10}}},
      {"no records", Bytes(3, 1), MakeCpf(5, {}), 2, {{0, 2}, {2, 2}, {4, 1}}},
  };
  for (const PassCase& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t target = ParseCpf(c.patch, "patch.cpf").target_size;
    MemoryImageSource source(c.image);
    MemoryImageSink sink;
    testing::RecordingProgress progress;
    ImageWriter image(sink, source, target, WindowSizeFor(c.patch, target, c.window));
    WriteRecords(image, c.patch, progress);
    EXPECT_EQ(sink.writes(), c.writes);
    // An image longer than the target is read only up to the target: 10 of the 12 bytes in the
    // second case.
    EXPECT_EQ(source.bytes_read(), std::min<uint64_t>(c.image.size(), target));
    EXPECT_EQ(sink.bytes(), testing::ApplyByHand(c.patch, c.image));
  }
}

TEST(ImageWriterTest, WindowSizeForFollowsTheWindowTheRecordsLeaveOpen) {
  struct WindowCase {
    const char* name;
    Bytes patch;
    uint64_t window;
    uint64_t expected;
  };
  // What counts is the window holding the last byte written, not where the record began. The long
  // record covers bytes 2 to 5 and leaves the window from 4 to 7 open, so going back to 3 needs
  // the whole 16 bytes, while going from 6 back to 4 stays inside it. With a target of 6, a window
  // of 8 already holds everything and is returned unchanged, not cut to the target.
  const WindowCase cases[] = {
      {"ascending", MakeCpf(16, {{0, {1}}, {4, {1, 1}}, {12, {1}}}), 4, 4},
      {"the same offset again", MakeCpf(16, {{5, {1}}, {5, {2}}}), 4, 4},
      {"back inside the open window", MakeCpf(16, {{6, {1}}, {4, {1}}}), 4, 4},
      {"back into a window already written", MakeCpf(16, {{8, {1}}, {2, {1}}}), 4, 16},
      {"back before the window a long record opened",
       MakeCpf(16, {{2, {1, 1, 1, 1}}, {3, {1}}}), 4, 16},
      {"an empty record going back writes nothing", MakeCpf(16, {{8, {1}}, {0, {}}}), 4,
       4},
      {"a target smaller than the window", MakeCpf(6, {{3, {1}}, {0, {1}}}), 8, 8},
      {"no records", MakeCpf(16, {}), 4, 4},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t target = ParseCpf(c.patch, "patch.cpf").target_size;
    EXPECT_EQ(WindowSizeFor(c.patch, target, c.window), c.expected);
  }
}

}  // namespace
}  // namespace orbent
