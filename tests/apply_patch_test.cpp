#include "orbent/apply_patch.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "orbent/errors.h"
#include "test_support.h"

namespace orbent {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::MakeCpf;
using testing::PathOf;

void MakeReadOnly(const std::string& path) {
  fs::permissions(PathOf(path),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                  fs::perm_options::replace);
}

struct ApplyCase {
  const char* name;
  Bytes image;
  Bytes patch;
  Bytes expected;
  std::vector<int32_t> positions;
};

Bytes WithTrailer(Bytes patch, const Bytes& trailer) {
  patch.insert(patch.end(), trailer.begin(), trailer.end());
  return patch;
}

class ApplyPatchTest : public ::testing::Test {
 protected:
  std::string image_path() const { return dir_ / "image.gba"; }
  std::string patch_path() const { return dir_ / "patch.cpf"; }

  testing::ScratchDir dir_;
  testing::RecordingProgress progress_;
  testing::RecordingMessages messages_;
};

TEST_F(ApplyPatchTest, AppliesRecordsInOrderAtTargetSize) {
  const ApplyCase cases[] = {
      {"no records: only grown", {1, 2, 3}, MakeCpf(5, {}), {1, 2, 3, 0, 0}, {}},
      {"zero-filled growth around a record",
       {9},
       MakeCpf(6, {{3, {7}}}),
       {9, 0, 0, 7, 0, 0},
       {15}},
      {"exact size keeps bytes outside records",
       {1, 2, 3, 4},
       MakeCpf(4, {{1, {8, 8}}}),
       {1, 8, 8, 4},
       {16}},
      {"longer image is cut",
       {1, 2, 3, 4, 5, 6},
       MakeCpf(3, {{0, {9}}}),
       {9, 2, 3},
       {15}},
      {"empty image", {}, MakeCpf(4, {{2, {5, 6}}}), {0, 0, 5, 6}, {16}},
      {"later overlapping record wins",
       {0, 0, 0, 0},
       MakeCpf(4, {{0, {1, 1, 1}}, {1, {2, 2}}}),
       {1, 2, 2, 0},
       {17, 25}},
      {"zero-length record still moves progress",
       {1, 1},
       MakeCpf(2, {{1, {}}, {0, {3}}}),
       {3, 1},
       {14, 21}},
      {"zero target size with an empty record", {1, 2}, MakeCpf(0, {{0, {}}}), {}, {14}},
      {"end marker offset ends the list",
       {0, 0},
       WithTrailer(MakeCpf(2, {{0, {4}}}), {0, 0, 0, 0, 1, 0, 9}),
       {4, 0},
       {15}},
  };
  for (const ApplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteFile(image_path(), c.image);
    testing::WriteFile(patch_path(), c.patch);
    MakeReadOnly(patch_path());  // only ever read
    progress_ = {};
    messages_ = {};

    ASSERT_TRUE(ApplyPatch(image_path(), patch_path(), progress_, messages_));

    Bytes result = testing::ReadFile(image_path());
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(result, testing::ApplyByHand(c.patch, c.image));
    EXPECT_EQ(progress_.maxima,
              std::vector<int32_t>{static_cast<int32_t>(c.patch.size())});
    EXPECT_EQ(progress_.positions, c.positions);
    EXPECT_TRUE(messages_.texts.empty());
    EXPECT_EQ(testing::ReadFile(patch_path()), c.patch);
    EXPECT_EQ(testing::ListDir(dir_.path()),
              (std::vector<std::string>{"image.gba", "patch.cpf"}));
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
  testing::WriteFile(patch_path(), MakeCpf(4, {{0, {5}}}));
  ASSERT_TRUE(ApplyPatch(image_path(), patch_path(), progress_, messages_));
  struct stat st;
  ASSERT_EQ(::stat(image_path().c_str(), &st), 0);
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
  no_marker.resize(no_marker.size() - 4);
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
    FAIL() << "missing patch accepted";
  } catch (const IoError& e) {
    EXPECT_EQ(std::string(e.what()),
              "\"" + patch_path() + "\" 파일을 열 수 없습니다: 파일이나 폴더가 없습니다");
  }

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
  Bytes patch = MakeCpf(6, {{1, {4, 4}}, {4, {6}}});
  testing::WriteFile(image_path(), {1, 2, 3});
  testing::WriteFile(patch_path(), patch);
  ASSERT_TRUE(ApplyPatch(image_path(), patch_path(), progress_, messages_));
  Bytes once = testing::ReadFile(image_path());
  ASSERT_TRUE(ApplyPatch(image_path(), patch_path(), progress_, messages_));
  EXPECT_EQ(testing::ReadFile(image_path()), once);
}

}  // namespace
}  // namespace orbent
