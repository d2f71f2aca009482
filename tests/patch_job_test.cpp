/*
 * Runs whole patch jobs on real files in scratch directories and checks what they return, say,
 * report as progress and leave on disk. The fixture writes a ROM before each test; a test then
 * arranges files around it, starts the job through Run() or RunPatchJobDetailed(), and compares
 * the result with an image or a list of positions worked out apart from the job. Many tests finish
 * with ExpectCleanAfterwards(), which compares the ROM on disk with rom_, so a test that puts
 * another ROM there must change rom_ as well. Process-wide state, such as the umask, the current
 * directory and the fault hook, is set around a job and has to be put back.
 */
#include "orbent/patch_job.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "job_scene.h"
#include "orbent/cpf_patch.h"
#include "orbent/errors.h"
#include "orbent/patch_store.h"
#include "platform_files.h"
#include "test_support.h"

namespace orbent {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::PathOf;

// The record-order test counts on this size: its targets of about 3 and 9 MiB must fall on either
// side of it, so that one cuts the ROM and the other extends it.
constexpr size_t kRomSize = 8 * 1024 * 1024;
// Hangul, spaces, brackets and parentheses in the name put every job that goes through Run() to
// the test of such paths too.
constexpr const char* kKoreanRomName = "내 롬 [test] (1).gba";

// What a job that made its image reports of `patch`, read the plain way: the
// offset that follows each record, then the patch's size, so the bar ends
// full however many records there are.
std::vector<int32_t> PositionsOver(const Bytes& patch) {
  // A patch of two records gives three positions, and one without records gives just its size.
  std::vector<int32_t> positions;
  for (const fixtures::ReferenceRecord& record :
       fixtures::ReadCpfReference(patch).records) {
    positions.push_back(static_cast<int32_t>(record.next_pos));
  }
  positions.push_back(static_cast<int32_t>(patch.size()));
  return positions;
}

// GoogleTest builds a new fixture for each test, so the ROM, both scratch directories and the
// recorders start afresh, and the base's destructor takes away any fault hook a test has set.
class PatchJobTest : public ::testing::Test, protected testing::JobScene {
 protected:
  PatchJobTest() : JobScene(kKoreanRomName, kRomSize) {}

  // With default options the job uses the embedded patch; a test sets patch_path to have it read
  // another one.
  PatchJobResult Run(const PatchJobOptions& options = {}) {
    return RunPatchJobDetailed(rom_path(), progress_, messages_, options);
  }

  // After any job: nothing in the temp directory, only the expected names
  // beside the ROM, and the ROM as it was.
  void ExpectCleanAfterwards(const std::vector<std::string>& names_beside_rom) {
    // The listings are compared element by element, so callers give the names in the order in
    // which ListDir returns them.
    EXPECT_TRUE(testing::ListDir(tmp_.path()).empty());
    EXPECT_EQ(testing::ListDir(work_.path()), names_beside_rom);
    EXPECT_EQ(testing::ReadFile(rom_path()), rom_);
  }

  // A test that runs several jobs and compares what these recorded clears them between the jobs,
  // so that it sees one job's entries.
  testing::RecordingProgress progress_;
  testing::RecordingMessages messages_;
};

TEST_F(PatchJobTest, WritesThePatchedCopyBesideTheRom) {
  PatchJobResult result = Run();

  EXPECT_EQ(result.outcome, PatchJobOutcome::Finished);
  EXPECT_EQ(result.output_path, output_path());
  Bytes patch(EmbeddedPatch().begin(), EmbeddedPatch().end());
  Bytes output = testing::ReadFile(output_path());
  EXPECT_EQ(output.size(), testing::BuiltInTargetSize());
  // The size is checked on its own first, so a wrong length is reported as numbers and not just as
  // images that differ.
  EXPECT_TRUE(output == testing::ApplyByHand(patch, rom_));
  EXPECT_EQ(messages_.texts, std::vector<std::string>{"패치 성공\n" + output_path()});

  // Progress runs over the patch file: one position per record, each the
  // offset of the next record, then the patch's size, its maximum.
  EXPECT_EQ(progress_.maxima, std::vector<int32_t>{static_cast<int32_t>(patch.size())});
  EXPECT_EQ(progress_.positions, PositionsOver(patch));

  ExpectCleanAfterwards({kKoreanRomName, std::string(PatchedRomFileName)});
}

TEST_F(PatchJobTest, RomThatIsTheOutputIsRefusedAndKept) {
  // A dump that already carries the output's name, reached directly, through
  // links, or under a spelling that an SD card or a Windows disk takes for
  // the output's: patching it would replace the user's only original.
  struct Case {
    const char* name;
    std::function<std::string()> arrange;
    // The text depends on how the ROM was reached: one for a path that itself bears the output's
    // name, another for a link under a different name, where the user could not see the clash.
    const char* message;
  };
  // Gives back a function instead of writing at once: the whole table is built before the first
  // case runs, and the dumps must not lie in the folder together. The name is kept as a pointer,
  // which is enough for string literals.
  auto dump_named = [this](const char* name) {
    return [this, name] {
      testing::WriteFile(work_ / name, rom_);
      return work_ / name;
    };
  };
  const Case cases[] = {
      {"the output itself", dump_named("모라비네 (K) [v0.9].gba"), kRomIsOutputMessage},
      {"the output's name in other letter case", dump_named("모라비네 (k) [V0.9].GBA"),
       kRomIsOutputMessage},
      // The Hangul in decomposed jamo, as some systems write names.
      {"the output's name decomposed",
       dump_named("\u1106\u1169\u1105\u1161\u1107\u1175\u1102\u1166 (K) [v0.9].gba"),
       kRomIsOutputMessage},
  // Wine, which runs the Windows suite, makes no symbolic links for root.
#ifndef _WIN32
      {"a symbolic link to the output",
       [this] {
         testing::WriteFile(output_path(), rom_);
         fs::create_symlink(PathOf(output_path()), PathOf(work_ / "link.gba"));
         return work_ / "link.gba";
       },
       kRomIsOutputFileMessage},
      {"a symbolic link to the output's name in other letter case",
       [this] {
         // Where letter case counts, this is a different file from the output, and the link's own
         // name says nothing of it. The job has to follow the link and then compare the names
         // without regard to case.
         testing::WriteFile(work_ / "모라비네 (K) [V0.9].GBA", rom_);
         fs::create_symlink(PathOf(work_ / "모라비네 (K) [V0.9].GBA"),
                            PathOf(work_ / "link.gba"));
         return work_ / "link.gba";
       },
       kRomIsOutputFileMessage},
#endif
      {"a hard link to the output",
       [this] {
         // A hard link has no target to follow and its name does not match, so only the identity
         // of the file itself can show the clash.
         testing::WriteFile(output_path(), rom_);
         fs::create_hard_link(PathOf(output_path()), PathOf(work_ / "hard.gba"));
         return work_ / "hard.gba";
       },
       kRomIsOutputFileMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> before = testing::ListDir(work_.path());
    std::string rom = c.arrange();
    // Taken after the arrangement and before the job, this is the listing that the refused job
    // must leave unchanged.
    std::vector<std::string> arranged = testing::ListDir(work_.path());
    messages_ = {};
    PatchJobResult result = RunPatchJobDetailed(rom, progress_, messages_);
    // The ROM has the right title here, yet the outcome is the same as for a wrong one; only the
    // refusal tells the two apart.
    EXPECT_EQ(result.outcome, PatchJobOutcome::WrongRom);
    EXPECT_EQ(result.refusal, Refusal::kRomIsOutput);
    EXPECT_EQ(messages_.texts, std::vector<std::string>{c.message});
    EXPECT_EQ(testing::ReadFile(rom), rom_);
    EXPECT_EQ(testing::ListDir(work_.path()), arranged);
    EXPECT_TRUE(testing::ListDir(tmp_.path()).empty());
    // Removes just the names this case added, as the folder lists them, and leaves the ROM of the
    // scene for the next case.
    for (const std::string& name : arranged) {
      if (std::find(before.begin(), before.end(), name) == before.end()) {
        fs::remove(PathOf(work_ / name));
      }
    }
  }
  ExpectCleanAfterwards({kKoreanRomName});
}

TEST_F(PatchJobTest, PatchFileThatTheOutputWouldReplaceIsRefusedAndKept) {
  // A well-formed patch, with three bytes at 0x200 inside a target of 1024, so that nothing but
  // its place can be the cause of the refusal.
  Bytes patch = testing::MakeCpf(1024, {{0x200, {1, 2, 3}}});
  for (const char* name : {"모라비네 (K) [v0.9].gba", "모라비네 (K) [V0.9].GBA"}) {
    SCOPED_TRACE(name);
    testing::WriteFile(work_ / name, patch);
    PatchJobOptions options;
    options.patch_path = work_ / name;
    messages_ = {};
    PatchJobResult result = Run(options);
    EXPECT_EQ(result.refusal, Refusal::kPatchIsOutput);
    EXPECT_EQ(messages_.texts, std::vector<std::string>{kPatchIsOutputMessage});
    EXPECT_EQ(testing::ReadFile(work_ / name), patch);
    // Each spelling is tried alone: on a disk that ignores letter case, both would be one file.
    fs::remove(PathOf(work_ / name));
  }
  ExpectCleanAfterwards({kKoreanRomName});
}

TEST_F(PatchJobTest, TitleIsCheckedInTheRomEvenWhenTheTargetCutsIt) {
  // A target that ends inside the cartridge header: the right ROM is patched
  // (and cut, as the patch asks), a wrong one is still refused.
  testing::ScratchDir patches;
  // The title takes the 12 bytes from 0xA0 to 0xAB of a GBA header, so an image of 0xA4 bytes
  // holds only its first four letters.
  testing::WriteFile(patches / "short.cpf", testing::MakeCpf(0xA4, {{0x10, {7}}}));
  PatchJobOptions options;
  options.patch_path = patches / "short.cpf";
  EXPECT_EQ(Run(options).outcome, PatchJobOutcome::Finished);
  Bytes expected(rom_.begin(), rom_.begin() + 0xA4);
  expected[0x10] = 7;
  EXPECT_EQ(testing::ReadFile(output_path()), expected);

  // This title differs in its last letter alone, which lies past the cut. A check made on the
  // finished image would see "MARL" for both ROMs and let this one through.
  testing::WriteFile(rom_path(), testing::MakeRom("MARLOCKVESTB", kRomSize));
  PatchJobResult wrong = Run(options);
  EXPECT_EQ(wrong.refusal, Refusal::kWrongTitle);
  EXPECT_EQ(wrong.found_title, "MARLOCKVESTB");
}

TEST_F(PatchJobTest, NonRegularFilesAreNeverWaitedOn) {
  // Opening a FIFO for reading would wait for a writer that never comes.
  std::string fifo = testing::MakeNonRegularFile(work_);
  // As the ROM, such a file is answered with the wrong-ROM message and no exception; as the patch,
  // further down, it raises an IoError with the reason.
  EXPECT_EQ(RunPatchJobDetailed(fifo, progress_, messages_).outcome,
            PatchJobOutcome::WrongRom);
  EXPECT_EQ(messages_.texts, std::vector<std::string>{kWrongRomMessage});

  PatchJobOptions options;
  options.patch_path = fifo;
  try {
    Run(options);
    ADD_FAILURE() << "a FIFO was taken as the patch";
  } catch (const IoError& e) {
    EXPECT_EQ(std::string(e.what()),
              "\"" + fifo + "\" 파일을 열 수 없습니다: 일반 파일이 아닙니다");
  }
  // The helper may give a path outside the scratch folder, which is not the test's to delete. One
  // inside has to go before the listing is compared.
  if (fifo.starts_with(work_.path())) fs::remove(PathOf(fifo));
  ExpectCleanAfterwards({kKoreanRomName});
}

TEST_F(PatchJobTest, AnotherPatchFileNeedsNoTempDirectoryButMustBeCpf) {
  // Replaces the fixture's override for this test with a folder that does not exist, so a job that
  // tried to use the temporary directory would fail.
  testing::TmpDirOverride missing(tmp_ / "not-there");
  testing::ScratchDir patches;
  testing::WriteFile(patches / "p.cpf", testing::MakeCpf(1024, {{0x200, {1, 2, 3}}}));
  PatchJobOptions options;
  options.patch_path = patches / "p.cpf";
  EXPECT_EQ(Run(options).outcome, PatchJobOutcome::Finished);
  EXPECT_EQ(testing::ReadFile(output_path()).size(), 1024u);

  // A zip is not a CPF patch, although a reader that ignores the magic would
  // find an "end marker" in it and write a cut image.
  Bytes zip = {'P', 'K', 3, 4, 0, 0, 0, 0, '#', 'E', 'O', 'F', 1, 2, 3};
  testing::WriteFile(patches / "p.zip", zip);
  options.patch_path = patches / "p.zip";
  try {
    Run(options);
    ADD_FAILURE() << "a zip was taken as the patch";
  } catch (const PatchFormatError& e) {
    EXPECT_NE(std::string(e.what()).find("CPF 패치가 아닙니다"), std::string::npos)
        << e.what();
  }
  // The output of the first job is still there at its 1024 bytes, so the refused zip neither
  // replaced nor cut it.
  EXPECT_EQ(testing::ReadFile(output_path()).size(), 1024u);
}

// `length` bytes that differ from record to record.
Bytes RecordData(size_t length, uint32_t seed) {
  Bytes data(length);
  for (uint8_t& byte : data) {
    // Unsigned arithmetic wraps modulo 2^32, so the same seed gives the same bytes everywhere. The
    // top byte is taken because the low bits of such a generator repeat after short periods. Seed
    // 0 gives 60 as its first byte.
    seed = seed * 1664525u + 1013904223u;
    byte = static_cast<uint8_t>(seed >> 24);
  }
  return data;
}

TEST_F(PatchJobTest, RecordsInAnyOrderGiveTheImageOfThatOrder) {
  // Real patches ascend. These go back, overlap and jump across many of the
  // 1 MiB windows the image is made in; where records overlap, the later one
  // wins.
  struct OrderCase {
    const char* name;
    uint32_t target;
    std::vector<testing::TestRecord> records;
  };
  std::vector<testing::TestRecord> descending;
  const uint32_t kDescendingTarget = 3 * 1024 * 1024 + 4321;  // cuts the ROM
  // The first record starts at 3084514 and ends exactly at the target, 3150049. Each next one
  // starts 40000 bytes lower and so overlaps the one before by 25535 bytes. The loop goes on only
  // from 40000 up, so the unsigned subtraction cannot wrap.
  for (uint32_t offset = kDescendingTarget - 65535; offset >= 40000; offset -= 40000) {
    descending.push_back({offset, RecordData(65535, offset)});
  }
  // The loop stops after offset 44514. This record covers 0 to 65534, so it closes the gap at the
  // start and overlaps as well.
  descending.push_back({0, RecordData(65535, 0)});
  std::vector<testing::TestRecord> jumping;
  const uint32_t kJumpingTarget = 9 * 1024 * 1024 + 17;  // grows past the ROM
  for (uint32_t k = 0; k < 300; ++k) {
    // The product is taken in 64 bits, as it passes 32 bits from k = 2. The offsets run 0,
    // 3706280, 7412560, 1685639 and so on, back and forth. The longest record has 3093 bytes, less
    // than the 4000 held back, so none passes the target.
    uint32_t offset =
        static_cast<uint32_t>((k * 2654435761ull) % (kJumpingTarget - 4000));
    jumping.push_back({offset, RecordData(1000 + k * 7, k)});
  }
  // In the last case the first record runs from 1048476 to 1048776, across the boundary at
  // 1048576. The second then writes ten bytes at 1048526, back in the first window and on top of
  // the first record, before the third moves on past 2 MiB.
  const OrderCase cases[] = {
      {"descending, overlapping", kDescendingTarget, descending},
      {"jumping", kJumpingTarget, jumping},
      {"back over a window boundary that a record crossed",
       4 * 1024 * 1024,
       {{(1 << 20) - 100, RecordData(300, 1)},
        {(1 << 20) - 50, RecordData(10, 2)},
        {(2 << 20) + 5, RecordData(9, 3)}}},
  };
  testing::ScratchDir patches;
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes patch = testing::MakeCpf(c.target, c.records);
    testing::WriteFile(patches / "order.cpf", patch);
    PatchJobOptions options;
    options.patch_path = patches / "order.cpf";
    progress_ = {};
    // The image of the case before still lies at the output path, so going on after a failed job
    // would compare that old file.
    ASSERT_EQ(Run(options).outcome, PatchJobOutcome::Finished);
    Bytes output = testing::ReadFile(output_path());
    EXPECT_EQ(output.size(), c.target);
    EXPECT_TRUE(output == testing::ApplyByHand(patch, rom_));
    EXPECT_EQ(progress_.positions, PositionsOver(patch));
  }
  ExpectCleanAfterwards({kKoreanRomName, std::string(PatchedRomFileName)});
}

TEST_F(PatchJobTest, OversizedPatchIsRefusedBeforeItIsRead) {
  // Sparse: 129 MiB that take no room and would take long to read.
  testing::ScratchDir patches;
  std::string huge = patches / "huge.cpf";
  testing::WriteFile(huge, testing::MakeCpf(1024, {}));
  // The file starts as a valid patch without records and is then stretched to 135266304 bytes, 1
  // MiB over the limit, so its size is the only thing to object to.
  fs::resize_file(PathOf(huge), 129ull << 20);
  PatchJobOptions options;
  options.patch_path = huge;
  try {
    Run(options);
    ADD_FAILURE() << "accepted";
  } catch (const PatchFormatError& e) {
    EXPECT_NE(std::string(e.what()).find("한도인 134217728바이트보다 큽니다"),
              std::string::npos)
        << e.what();
  }
  // No maximum was ever set, so the refusal came before progress over the patch began.
  EXPECT_TRUE(progress_.maxima.empty());
  ExpectCleanAfterwards({kKoreanRomName});
}

TEST_F(PatchJobTest, WrongOrMissingRomWritesNothing) {
  // The first title lacks just its last letter, the second differs only in case, and the 100 bytes
  // of the third end before the title's place at 0xA0.
  const std::pair<const char*, Bytes> cases[] = {
      {"other title", testing::MakeRom("MARLOCKVEST", 4096)},
      {"lower-case title", testing::MakeRom("marlockvesta", 4096)},
      {"too short for a header", Bytes(100, 'M')},
  };
  for (const auto& [name, rom] : cases) {
    SCOPED_TRACE(name);
    // rom_ follows the file, as ExpectCleanAfterwards() compares the two.
    rom_ = rom;
    testing::WriteFile(rom_path(), rom_);
    messages_ = {};
    EXPECT_EQ(Run().outcome, PatchJobOutcome::WrongRom);
    EXPECT_EQ(messages_.texts,
              std::vector<std::string>{"잘못된 롬파일을 선택하셨습니다."});
    ExpectCleanAfterwards({kKoreanRomName});
  }

  messages_ = {};
  // A path with no file behind it gets the same outcome and message as a wrong ROM, not an
  // IoError.
  PatchJobResult missing = RunPatchJobDetailed(work_ / "gone.gba", progress_, messages_);
  EXPECT_EQ(missing.outcome, PatchJobOutcome::WrongRom);
  EXPECT_EQ(messages_.texts, std::vector<std::string>{"잘못된 롬파일을 선택하셨습니다."});
  // progress_ is not cleared in this test, so this covers the three wrong ROMs as well as the
  // missing one.
  EXPECT_TRUE(progress_.maxima.empty());
}

TEST_F(PatchJobTest, ReadOnlyRomGivesAWritableOutput) {
  // On Windows the read-only attribute; the standard library shows it as
  // permission bits without write.
  const fs::perms kReadOnly =
      fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  fs::permissions(PathOf(rom_path()), kReadOnly, fs::perm_options::replace);
  ASSERT_EQ(Run().outcome, PatchJobOutcome::Finished);
  // An output that took over the ROM's permissions would be read-only, and the next job could not
  // replace it.
  EXPECT_NE(fs::status(PathOf(output_path())).permissions() & fs::perms::owner_write,
            fs::perms::none);
  EXPECT_EQ(fs::status(PathOf(rom_path())).permissions() & fs::perms::all, kReadOnly);
  ExpectCleanAfterwards({kKoreanRomName, std::string(PatchedRomFileName)});
}

TEST_F(PatchJobTest, ReplacesAWritableEarlierOutput) {
  testing::WriteFile(output_path(), {1, 2, 3});
  ASSERT_EQ(Run().outcome, PatchJobOutcome::Finished);
  EXPECT_EQ(testing::ReadFile(output_path()).size(), testing::BuiltInTargetSize());
}

TEST_F(PatchJobTest, UmaskDecidesANewOutputsModeAndAReplacedOneKeepsItsOwn) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no umask and no permission bits to keep";
#else
  struct ModeCase {
    const char* name;
    mode_t umask;
    int earlier_mode;  // -1: no earlier output
    mode_t expected;
  };
  // A new output gets 0666 less the umask: 022 leaves 0644, 0222 leaves 0444 and 0277 leaves 0400.
  // The earlier outputs have modes that differ from what their umask would give, 0600 against 0644
  // and 0640 against 0400, so a mode that was not kept shows.
  const ModeCase cases[] = {
      {"new output, usual umask", 022, -1, 0644},
      {"new output, umask without owner write", 0222, -1, 0444},
      {"new output, owner-read-only umask", 0277, -1, 0400},
      {"earlier output kept private", 022, 0600, 0600},
      {"earlier output under a strict umask", 0277, 0640, 0640},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ::unlink(output_path().c_str());
    if (c.earlier_mode >= 0) {
      testing::WriteFile(output_path(), {1});
      ::chmod(output_path().c_str(), static_cast<mode_t>(c.earlier_mode));
    }
    // The umask belongs to the whole process, so it is changed for the job alone, after the
    // earlier output is made and before the checks.
    mode_t saved = ::umask(c.umask);
    PatchJobResult result = Run();
    ::umask(saved);
    EXPECT_EQ(result.outcome, PatchJobOutcome::Finished);
    struct stat st;
    ASSERT_EQ(::stat(output_path().c_str(), &st), 0);
    // The mask takes in the setuid, setgid and sticky bits too, so none of them may appear either.
    EXPECT_EQ(st.st_mode & 07777, c.expected);
    EXPECT_EQ(static_cast<uint64_t>(st.st_size), testing::BuiltInTargetSize());
  }
  ExpectCleanAfterwards({kKoreanRomName, std::string(PatchedRomFileName)});
#endif
}

TEST_F(PatchJobTest, FailuresLeaveEarlierOutputAndNoTemporaryFiles) {
  struct FailureCase {
    const char* name;
    std::function<void()> arrange;
    std::function<void()> run;
    std::string expected_text;
  };
  testing::ScratchDir patches;
  const FailureCase cases[] = {
      {"read-only earlier output",
       [this] {
         testing::WriteFile(output_path(), {7, 7});
         fs::permissions(PathOf(output_path()), fs::perms::owner_read,
                         fs::perm_options::replace);
       },
       [this] { Run(); },
       "\"" + output_path() + "\" 파일에 쓸 수 없습니다: 접근이 거부되었습니다"},
      {"directory at the output name",
       [this] { fs::create_directory(PathOf(output_path())); }, [this] { Run(); },
       "\"" + output_path() + "\" 파일을 바꿀 수 없습니다: 접근이 거부되었습니다"},
      {"damaged patch file",
       [&] {
         testing::WriteFile(output_path(), {7, 7});
         // The record puts two bytes at offset 15 and so ends at 17, one past the target of 16.
         testing::WriteFile(patches / "bad.cpf", testing::MakeCpf(16, {{15, {1, 2}}}));
       },
       [&] {
         PatchJobOptions options;
         options.patch_path = patches / "bad.cpf";
         Run(options);
       },
       "\"" + (patches / "bad.cpf") + "\" 패치 파일을 사용할 수 없습니다"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    Bytes before;
    // In the directory case there are no bytes to keep; the listing below still checks that the
    // name stayed.
    bool output_was_file =
        testing::Exists(output_path()) && !fs::is_directory(PathOf(output_path()));
    if (output_was_file) before = testing::ReadFile(output_path());
    try {
      c.run();
      ADD_FAILURE() << "no error";
    } catch (const PatchError& e) {
      // Only the start is compared, which lets a message go on with details after the expected
      // text.
      EXPECT_EQ(std::string(e.what()).substr(0, c.expected_text.size()), c.expected_text);
    }
    if (output_was_file) {
      EXPECT_EQ(testing::ReadFile(output_path()), before);
    }
    EXPECT_EQ(
        testing::ListDir(work_.path()),
        (std::vector<std::string>{kKoreanRomName, std::string(PatchedRomFileName)}));
    // Put the output name back to nothing for the next case.
    fs::permissions(PathOf(output_path()), fs::perms::owner_all, fs::perm_options::add);
    // remove_all, because one case leaves a directory at this path and the others a file.
    fs::remove_all(PathOf(output_path()));
  }
  ExpectCleanAfterwards({kKoreanRomName});
}

TEST_F(PatchJobTest, MissingTempDirectoryIsAClearError) {
  // The embedded patch needs a temporary directory, unlike a patch file of the user's, so the same
  // missing folder that the other test tolerates stops this job.
  testing::TmpDirOverride missing(tmp_ / "not-there");
  try {
    Run();
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_EQ(std::string(e.what()),
              "\"" + (tmp_ / "not-there") + testing::kSeparator +
                  "\" 폴더에 임시 폴더를 만들 수 없습니다: 파일이나 폴더가 없습니다");
  }
  ExpectCleanAfterwards({kKoreanRomName});
}

TEST_F(PatchJobTest, UnwritableDirectoryIsAnAccessErrorEvenForRoot) {
#ifdef _WIN32
  GTEST_SKIP() << "a Windows directory is made unwritable by its access list, which "
                  "Wine, where this suite runs, does not enforce";
#else
  // The temporary directory is opened up so that the only place that refuses a write is the ROM's
  // folder, whose mode 0555 still lets the ROM be found and read.
  testing::OpenUpForEveryone(tmp_.path());
  ::chmod(work_.path().c_str(), 0555);
  // Permission bits do not hold root back, so a job run directly by a root test process could
  // write here after all. The child hands back its exit code and error text for comparison.
  testing::ChildResult child = testing::RunJobInChild(rom_path());
  EXPECT_EQ(child.exit_code, 0) << child.report;
  EXPECT_EQ(child.report, "\"" + work_.path() +
                              "\" 폴더에 파일을 만들 수 없습니다: 접근이 거부되었습니다");
  ExpectCleanAfterwards({kKoreanRomName});
#endif
}

TEST_F(PatchJobTest, RomPathWithoutDirectoryWritesIntoTheCurrentDirectory) {
  fs::path saved = fs::current_path();
  fs::current_path(PathOf(work_.path()));
  PatchJobResult result = RunPatchJobDetailed(kKoreanRomName, progress_, messages_);
  // The current directory is shared by the whole process, so it is put back before any check. The
  // output path in the result is relative as well and has no folder in front.
  fs::current_path(saved);
  EXPECT_EQ(result.outcome, PatchJobOutcome::Finished);
  EXPECT_EQ(result.output_path, std::string(PatchedRomFileName));
  EXPECT_EQ(messages_.texts,
            std::vector<std::string>{"패치 성공\n" + std::string(PatchedRomFileName)});
  ExpectCleanAfterwards({kKoreanRomName, std::string(PatchedRomFileName)});
}

#ifndef _WIN32
// Looks into the temporary directory at the moment the patch is being read.
// What the temporary directory holds, and with which permission bits, once
// the patch file is sure to be there: when the output is about to be put in
// place.
class TempDirectoryProbe {
 public:
  // The hook holds a pointer to this object, so the probe must stay alive and in place while a job
  // runs. Returning 0 means no fault, so the job carries on as usual after the look.
  explicit TempDirectoryProbe(std::string tmp) : tmp_(std::move(tmp)) {
    platform::SetFaultHookForTesting(
        [this](std::string_view operation, const std::string&) {
          if (operation == "commit") Look();
          return 0;
        });
  }
  std::vector<std::string> seen;

 private:
  void Look() {
    for (const std::string& name : testing::ListDir(tmp_)) {
      struct stat st;
      ::lstat((tmp_ + name).c_str(), &st);
      // "orbent-patcher-" has 15 characters; the rest of the name is cut off so that the entry can
      // be compared with a fixed text. to_string writes the mode in decimal, so 0700 appears as
      // 448.
      seen.push_back(name.substr(0, 15) + " " + std::to_string(st.st_mode & 0777));
      for (const std::string& inner : testing::ListDir(tmp_ + name)) {
        ::lstat((tmp_ + name + "/" + inner).c_str(), &st);
        seen.push_back(inner + " " + std::to_string(st.st_mode & 0777));
      }
    }
  }
  // Names are appended to it directly, so it has to end with a separator.
  std::string tmp_;
};

TEST_F(PatchJobTest, PatchIsWrittenIntoAPrivateDirectory) {
  // Made before the job starts, since the hook has to be in place when the output is committed.
  TempDirectoryProbe probe(tmp_.path());
  ASSERT_EQ(Run().outcome, PatchJobOutcome::Finished);
  // 0700 and 0600 in decimal.
  EXPECT_EQ(probe.seen,
            (std::vector<std::string>{"orbent-patcher- 448", "marlock0.9.cpf 384",
                                      std::string(platform::kJobMarkerName) + " 384"}));
  // The directory the probe saw at commit time is gone once the job returns.
  EXPECT_TRUE(testing::ListDir(tmp_.path()).empty());
}
#endif  // Windows: its access list is checked in platform_files_win_test.

// The test creates none of these folders or files, so the answer has to come from the text of the
// path alone.
TEST(OutputPathTest, UsesTheDirectoryUpToTheLastSeparator) {
#ifdef _WIN32
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\roms\\a.gba", "C:\\roms\\모라비네 (K) [v0.9].gba"},
      {"C:\\a.gba", "C:\\모라비네 (K) [v0.9].gba"},
      {"C:a.gba", "C:모라비네 (K) [v0.9].gba"},  // the current directory of drive C
      {"a.gba", "모라비네 (K) [v0.9].gba"},
      {"\\\\server\\share\\a.gba", "\\\\server\\share\\모라비네 (K) [v0.9].gba"},
      {"rel/sub/-a.gba", "rel/sub/모라비네 (K) [v0.9].gba"},  // Windows takes '/' too
  };
#else
  const std::pair<const char*, const char*> cases[] = {
      {"/home/u/roms/a.gba", "/home/u/roms/모라비네 (K) [v0.9].gba"},
      {"/a.gba", "/모라비네 (K) [v0.9].gba"},
      {"a.gba", "모라비네 (K) [v0.9].gba"},
      {"dir\\a.gba", "모라비네 (K) [v0.9].gba"},  // a backslash is a letter here
      {"rel/sub/-a.gba", "rel/sub/모라비네 (K) [v0.9].gba"},
  };
#endif
  for (const auto& [rom, output] : cases) EXPECT_EQ(OutputPathFor(rom), output) << rom;
}

}  // namespace
}  // namespace orbent
