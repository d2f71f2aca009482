/*
 * Checks the making of CPF patches, first in memory and then from file to file. MakeCpfPatch is
 * given image pairs, and its output is read back by the reference reader of the fixtures, compared
 * with the exact records expected, and applied to give the modified image again. CreatePatchFile
 * runs on real files in a scratch directory, where a refusal comes back as a result with a message
 * and a file failure as an IoError. Those tests also check that the inputs and an earlier patch
 * survive and that no staging file is left. Faults are injected through a platform hook that has
 * to be cleared after use.
 */
#include "orbent/create_patch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "orbent/cpf_patch.h"
#include "orbent/errors.h"
#include "platform_files.h"
#include "test_support.h"

namespace orbent {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::PathOf;

// Offset and length of each record, in file order.
using Layout = std::vector<std::pair<uint64_t, uint64_t>>;

// Drops everything but offset and length, so that a whole patch can be compared with a literal
// list in one step.
Layout LayoutOf(const fixtures::ReferenceCpf& parsed) {
  Layout layout;
  for (const fixtures::ReferenceRecord& record : parsed.records)
    layout.push_back({record.offset, record.length});
  return layout;
}

// `base` with the bytes at each offset given changed.
Bytes Changed(Bytes base, const std::vector<size_t>& offsets) {
  // XOR with a nonzero value is sure to change the byte, but an offset listed twice would restore
  // it. at() throws if the offset lies outside the image.
  for (size_t offset : offsets) base.at(offset) ^= 0x5A;
  return base;
}

// `base` with [begin, end) changed.
Bytes ChangedRange(Bytes base, size_t begin, size_t end) {
  // `end` itself is left alone. Ranges applied one after the other must not overlap, since a
  // second XOR with the same value undoes the first.
  for (size_t i = begin; i < end; ++i) base.at(i) ^= 0xA5;
  return base;
}

TEST(MakeCpfPatchTest, RemakesTheModifiedImageWithTheFewestRecords) {
  // Large enough to hold a run longer than 65535 bytes, the most that one record can carry.
  const Bytes rom = testing::MakeRom("MARLOCKVESTA", 200'000);
  const Bytes small = testing::MakeRom("MARLOCKVESTA", 64);
  Bytes grown = rom;
  grown.resize(rom.size() + 100, 0);  // zeros past the source's end need nothing
  grown[rom.size() + 10] = 7;
  struct Case {
    const char* name;
    Bytes original;
    Bytes modified;
    Layout records;
  };
  // Joining over a gap of 5 costs 6 + 7 = 13 bytes against 2 * (6 + 1) = 14 for two records. Over
  // a gap of 6 both ways cost 14, and the records stay apart. In the joined run, 0 to 65530 and
  // 65533 to 65540 merge into 65540 bytes, which are cut into 65535 and 5. Past the source's end
  // the original counts as zeros, so "from nothing" records only the 3 and the 4, six zeros apart.
  const Case cases[] = {
      {"identical", rom, rom, {}},
      {"one byte", rom, Changed(rom, {1000}), {{1000, 1}}},
      {"the first and the last byte", small, Changed(small, {0, 63}), {{0, 1}, {63, 1}}},
      // Five unchanged bytes cost less than a second record's header.
      {"a gap of 5 is joined", small, Changed(small, {10, 16}), {{10, 7}}},
      {"a gap of 6 is not", small, Changed(small, {10, 17}), {{10, 1}, {17, 1}}},
      {"a run of the largest record length",
       rom,
       ChangedRange(rom, 100, 100 + 65535),
       {{100, 65535}}},
      {"a run one byte longer",
       rom,
       ChangedRange(rom, 100, 100 + 65536),
       {{100, 65535}, {100 + 65535, 1}}},
      {"joined runs cut at the record limit",
       rom,
       ChangedRange(ChangedRange(rom, 0, 65530), 65533, 65540),
       {{0, 65535}, {65535, 5}}},
      {"shorter: the cut end needs nothing",
       rom,
       Bytes(rom.begin(), rom.begin() + 500),
       {}},
      {"shorter with a change",
       rom,
       Changed(Bytes(rom.begin(), rom.begin() + 500), {499}),
       {{499, 1}}},
      {"longer: only the growth that is not zero", rom, grown, {{rom.size() + 10, 1}}},
      {"from nothing", {}, Bytes{0, 0, 3, 0, 0, 0, 0, 0, 0, 4}, {{2, 1}, {9, 1}}},
      {"to nothing", rom, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NullProgressSink progress;
    const Bytes patch = MakeCpfPatch(c.original, c.modified, progress);
    // Reading with the fixtures' reader keeps a mistake shared by the engine's writer and reader
    // from going unnoticed; ParseCpf gets its turn at the end.
    const fixtures::ReferenceCpf parsed = fixtures::ReadCpfReference(patch);
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(std::string(parsed.magic.begin(), parsed.magic.end()), "CPF#");
    EXPECT_EQ(parsed.target_size, c.modified.size());
    // The marker is 4 bytes long, so its position plus 4 has to be the patch's full size.
    EXPECT_EQ(parsed.end_marker_pos + 4, patch.size()) << "nothing after the end marker";
    EXPECT_EQ(LayoutOf(parsed), c.records);
    EXPECT_TRUE(fixtures::ReferenceImage(parsed, patch, c.original) == c.modified);
    EXPECT_EQ(patch.size(), fixtures::MergedRunsPatchSize(c.original, c.modified));
    // The engine's own reader takes it as it comes.
    EXPECT_NO_THROW(ParseCpf(patch, c.name));
  }
}

TEST(MakeCpfPatchTest, ProgressRunsOverTheImageToItsEnd) {
  const Bytes original = testing::MakeRom("MARLOCKVESTA", 3 << 20);
  const Bytes modified = ChangedRange(original, 1 << 20, (1 << 20) + 1000);
  testing::RecordingProgress progress;
  MakeCpfPatch(original, modified, progress);
  // The maximum is set once, to the image size of 3 MiB, and is not changed on the way.
  EXPECT_EQ(progress.maxima, std::vector<int32_t>{3 << 20});
  // Ends the test on failure, which also keeps back() below from being called on an empty list.
  ASSERT_GE(progress.positions.size(), 3u) << "a bar that moves on the way";
  EXPECT_TRUE(std::is_sorted(progress.positions.begin(), progress.positions.end()));
  EXPECT_EQ(progress.positions.back(), 3 << 20);
}

// Gives each test a scratch directory with an original of 1 MiB and a modified file of 1.5 MiB.
// The tests that loop over cases share one fixture among them, so they reset by hand whatever a
// case has changed.
class CreatePatchFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::WriteFile(original_path(), original_);
    testing::WriteFile(modified_path(), modified_);
  }
  // Clears the hook even when a test ends early, so that an injected fault does not reach the next
  // test.
  void TearDown() override { platform::SetFaultHookForTesting({}); }

  std::string original_path() const { return dir_ / "원본.gba"; }
  std::string modified_path() const { return dir_ / "번역.gba"; }
  std::string patch_path() const { return dir_ / "번역.cpf"; }

  // The parameter hides the method of the same name, so the patch goes where the caller says.
  CreatePatchResult Create(const std::string& patch_path) {
    return CreatePatchFile(original_path(), modified_path(), patch_path, progress_,
                           messages_);
  }

  testing::ScratchDir dir_;
  const Bytes original_ = testing::MakeRom("MARLOCKVESTA", 1 << 20);
  // Initialized from original_, so it has to be declared after it.
  const Bytes modified_ = [this] {
    Bytes modified = ChangedRange(original_, 0x1000, 0x1400);
    // Grows the image by 524288 bytes of 0x33. They are not zero, so the patch has to carry them,
    // and at 65535 bytes a record they need nine records, the last holding 8 bytes.
    modified.resize(3 << 19, 0x33);
    return modified;
  }();
  testing::RecordingProgress progress_;
  testing::RecordingMessages messages_;
};

TEST_F(CreatePatchFileTest, WritesThePatchThatRemakesTheModifiedFile) {
  const Bytes earlier = {1, 2, 3};
  testing::WriteFile(patch_path(), earlier);  // replaced
  CreatePatchResult result = Create(patch_path());
  EXPECT_EQ(result.refusal, CreatePatchRefusal::kNone);
  EXPECT_TRUE(messages_.texts.empty());
  const Bytes written = testing::ReadFile(patch_path());
  // The file on disk, the bytes returned in the result and a patch made in memory from the same
  // images all have to agree.
  EXPECT_TRUE(written == result.patch);
  EXPECT_TRUE(written == MakeCpfPatch(original_, modified_, progress_));
  EXPECT_TRUE(testing::ApplyByHand(written, original_) == modified_);
  // The exact listing shows that no staging file stays behind after the replacement.
  EXPECT_EQ(testing::ListDir(dir_.path()),
            (std::vector<std::string>{"번역.cpf", "번역.gba", "원본.gba"}));
  EXPECT_EQ(testing::ReadFile(original_path()), original_);
  EXPECT_EQ(testing::ReadFile(modified_path()), modified_);
}

TEST_F(CreatePatchFileTest, PatchPathThatIsAnInputIsRefused) {
  struct Case {
    const char* name;
    // A function rather than a string, because the link cases create their link when called, and
    // only for their own turn in the loop.
    std::function<std::string()> patch_path;
    std::string input;  // the one the message names
  };
  const Case cases[] = {
      {"the original", [this] { return original_path(); }, original_path()},
      {"the modified file", [this] { return modified_path(); }, modified_path()},
      // exFAT, FAT32 and NTFS take these names for one file.
      {"the original's name in other letter case", [this] { return dir_ / "원본.GBA"; },
       original_path()},
      {"a hard link to the modified file",
       [this] {
         fs::create_hard_link(PathOf(modified_path()), PathOf(dir_ / "hard.cpf"));
         return dir_ / "hard.cpf";
       },
       modified_path()},
  // Wine, which runs the Windows suite, makes no symbolic links for root.
#ifndef _WIN32
      {"a symbolic link to the original",
       [this] {
         fs::create_symlink(PathOf(original_path()), PathOf(dir_ / "link.cpf"));
         return dir_ / "link.cpf";
       },
       original_path()},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture lives through the whole loop, so messages of the case before would otherwise be
    // counted in this one.
    messages_ = {};
    // Called before the directory is listed, so that a link made here belongs to `before` and does
    // not look like something the refused call added.
    const std::string patch = c.patch_path();
    const std::vector<std::string> before = testing::ListDir(dir_.path());
    CreatePatchResult result = Create(patch);
    EXPECT_EQ(result.refusal, CreatePatchRefusal::kPatchIsInput);
    // The message names the input as the caller gave it, not the link or the other spelling passed
    // as the patch path.
    EXPECT_EQ(messages_.texts, std::vector<std::string>{PatchIsInputMessage(c.input)});
    EXPECT_EQ(testing::ListDir(dir_.path()), before);
    EXPECT_EQ(testing::ReadFile(original_path()), original_);
    EXPECT_EQ(testing::ReadFile(modified_path()), modified_);
  }
}

TEST_F(CreatePatchFileTest, ModifiedFileAboveTheLimitIsRefused) {
  // Sparse: the refusal comes from the size alone, before anything is read.
  fs::resize_file(PathOf(modified_path()), kMaxTargetSize + 1);
  CreatePatchResult result = Create(patch_path());
  EXPECT_EQ(result.refusal, CreatePatchRefusal::kModifiedTooLarge);
  EXPECT_EQ(messages_.texts, std::vector<std::string>{ModifiedTooLargeMessage(
                                 modified_path(), kMaxTargetSize + 1)});
  EXPECT_FALSE(testing::Exists(patch_path()));

  // The largest image is still taken.
  fs::resize_file(PathOf(modified_path()), kMaxTargetSize);
  EXPECT_EQ(Create(patch_path()).refusal, CreatePatchRefusal::kNone);
}

TEST_F(CreatePatchFileTest, FailuresNameTheFileAndLeaveAnEarlierPatchAlone) {
  const Bytes earlier = {1, 2, 3};
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string file_named;
  };
  // The file named differs by case: a missing input is named itself, while a failed write is
  // reported under the destination's path and not under a staging name.
  const Case cases[] = {
      {"missing original", [this] { fs::remove(PathOf(original_path())); },
       original_path()},
      {"missing modified file", [this] { fs::remove(PathOf(modified_path())); },
       modified_path()},
      {"a full disk while writing",
       [] {
         platform::SetFaultHookForTesting(
             [](std::string_view operation, const std::string&) {
               // A nonzero return makes the operation fail with that errno, and 0 lets it go on.
               return operation == "write" ? ENOSPC : 0;
             });
       },
       patch_path()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Writes both inputs again, since the case before may have removed one of them.
    SetUp();
    testing::WriteFile(patch_path(), earlier);
    // Taken before the arrangement, so a removed input may be absent afterwards but no new name
    // may appear.
    const std::vector<std::string> before = testing::ListDir(dir_.path());
    c.arrange();
    try {
      Create(patch_path());
      ADD_FAILURE() << "no error";
    } catch (const IoError& error) {
      EXPECT_EQ(error.path(), c.file_named);
    }
    // Removed before the next case sets up its files, or the full disk would last beyond the case
    // it was made for.
    platform::SetFaultHookForTesting({});
    EXPECT_EQ(testing::ReadFile(patch_path()), earlier);
    std::vector<std::string> after = testing::ListDir(dir_.path());
    // Whatever the arrangement removed, nothing was added.
    EXPECT_TRUE(std::includes(before.begin(), before.end(), after.begin(), after.end()));
  }
}

TEST_F(CreatePatchFileTest, InputsWhoseSizeSaysNothingOfTheirBytesAreRefused) {
  // The size is what the patch describes; an input read as more bytes than
  // its size said would give a patch that does not remake it.
  struct Case {
    const char* name;
    std::function<std::string()> arrange;  // gives the modified file's path
    FileFault fault;
  };
  // The first file reports a size of 0 although reading it gives text. The second has 1572864
  // bytes when its size is taken and one more by the time it is read.
  const Case cases[] = {
#ifndef _WIN32
      {"a kernel file that says it is empty", [] { return std::string("/proc/version"); },
       FileFault::kPseudoFileSystem},
#endif
      {"a file that grows while it is read",
       [this] {
         // Shared because the hook outlives this function, and because the flag has to be changed
         // from inside a lambda that is not mutable.
         auto grown = std::make_shared<bool>(false);
         platform::SetFaultHookForTesting(
             [this, grown](std::string_view operation, const std::string& path) {
               // The flag limits the growth to the first read of the modified file; reads of the
               // original pass through untouched.
               if (operation == "read" && path == modified_path() && !*grown) {
                 *grown = true;
                 Bytes longer = modified_;
                 longer.push_back(9);
                 testing::WriteFile(modified_path(), longer);
               }
               return 0;
             });
         return modified_path();
       },
       FileFault::kReadBeyondEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string modified = c.arrange();
    try {
      // Called directly rather than through Create, which would put modified_path() in place of
      // the path this case gives.
      CreatePatchFile(original_path(), modified, patch_path(), progress_, messages_);
      ADD_FAILURE() << "made a patch";
    } catch (const IoError& error) {
      EXPECT_EQ(error.path(), modified);
      EXPECT_EQ(error.fault(), c.fault);
    }
    platform::SetFaultHookForTesting({});
    EXPECT_FALSE(testing::Exists(patch_path()));
  }
}

TEST_F(CreatePatchFileTest, ANameAsLongAsTheDiskTakesIsMadeAndReplaced) {
  // The staging file's name has a length of its own, so no destination name
  // is too long to stage, on disks with unnamed files and without.
  const std::string path = dir_ / (std::string(246, 'p') + ".cpf");
  for (bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed staging file" : "hidden staging file");
    if (!unnamed) {
      // Makes the creation of an unnamed file fail as it does on a disk without support for it, so
      // this pass has to stage under a hidden name. The hook stays set until TearDown.
      platform::SetFaultHookForTesting(
          [](std::string_view operation, const std::string&) {
            return operation == "create-unnamed" ? EOPNOTSUPP : 0;
          });
    }
    for (int run = 0; run < 2; ++run) {  // made, then replaced
      CreatePatchResult result = Create(path);
      EXPECT_EQ(result.refusal, CreatePatchRefusal::kNone);
      EXPECT_EQ(testing::ReadFile(path), result.patch);
    }
    // The two inputs and the patch; a fourth name would be a staging file left behind.
    EXPECT_EQ(testing::ListDir(dir_.path()).size(), 3u);
    // Lets the second pass begin with no file at the destination, so that it too covers both
    // making and replacing.
    fs::remove(PathOf(path));
  }
}

}  // namespace
}  // namespace orbent
