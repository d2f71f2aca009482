// orbent-patch --create, run as the translation group runs it: the patch it
// writes remakes the modified ROM through the program's own --patch road.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orbent/create_patch.h"
#include "orbent/dump_record.h"
#include "test_support.h"

namespace orbent {
namespace {

using testing::Bytes;

// The ROMs and the patch live in dir_, while RunProgram is handed io_, so that nothing it leaves
// there can show up when a test lists dir_.
class CliCreateTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::WriteFile(original_path(), original_); }

  testing::ProgramResult Run(const std::vector<std::string>& args) {
    return testing::RunProgram(ORBENT_PATCH_EXE, args, io_.path());
  }
  std::string original_path() const { return dir_ / "원본.gba"; }
  std::string modified_path() const { return dir_ / "번역.gba"; }
  std::string patch_path() const { return dir_ / "번역 (v1).cpf"; }
  // No argument sets this name: a --patch run chooses it and writes beside the ROM, so it has to
  // follow the name built into the program.
  std::string patched_path() const { return dir_ / "모라비네 (K) [v0.9].gba"; }

  const Bytes original_ = testing::MakeRom("MARLOCKVESTA", 1 << 20);
  testing::ScratchDir dir_;
  testing::ScratchDir io_;
  testing::ScratchDir tmp_;
  // Must stay declared after tmp_, whose path it takes. Members are destroyed in reverse, so the
  // override also ends before its directory goes.
  testing::TmpDirOverride tmp_override_{tmp_.path()};
};

// A file's figures as the program prints them, one field a line.
std::string PrintedFigures(const std::string& which, const Bytes& bytes) {
  // The order of fields and the line breaks matter, because the result is compared as part of the
  // program's whole output.
  const FileFigures figures = FiguresOf(bytes);
  return which + " size: " + std::to_string(figures.size) + " bytes\n" + which +
         " crc32: " + Crc32Text(figures.crc32) + "\n" + which +
         " sha1: " + Sha1Text(figures.sha1) + "\n";
}

// `base` with every byte in [begin, end) changed.
Bytes ChangedRange(Bytes base, size_t begin, size_t end) {
  // XOR with a nonzero value changes every byte whatever it held, but a second pass over the same
  // byte would restore it, so ranges used together must not overlap. at() throws if a range runs
  // past the end.
  for (size_t i = begin; i < end; ++i) base.at(i) ^= 0x3C;
  return base;
}

TEST_F(CliCreateTest, PatchRemakesTheModifiedRom) {
  // Covers changes inside the original as well as 2 MiB of new data past its end.
  Bytes longer = ChangedRange(original_, 0x2000, 0x9000);
  longer.resize(3 << 20, 0x77);
  // The edges of a comparison: a run of nine bytes that stops at the very last byte of the ROM,
  // and a run of a single byte.
  Bytes same_size =
      ChangedRange(ChangedRange(original_, 0x100000 - 9, 0x100000), 0x400, 0x401);
  // Half the original, 0x80000 bytes, with one unbroken changed run of 128 KiB inside what
  // remains.
  Bytes shorter(original_.begin(), original_.begin() + (1 << 19));
  shorter = ChangedRange(shorter, 0x50000, 0x70000);
  struct Case {
    const char* name;
    Bytes modified;
  };
  const Case cases[] = {
      {"longer", longer}, {"the same size", same_size}, {"shorter", shorter}};
  // The files keep their names from case to case, so from the second case on both the patch and
  // the patched ROM are written over earlier ones.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteFile(modified_path(), c.modified);
    testing::ProgramResult made =
        Run({"--create", original_path(), modified_path(), "-o", patch_path()});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    EXPECT_EQ(made.err, "");  // no bar when stderr is not a terminal

    // What it prints of the patch is what --info says of the file, which
    // records no dump; then the figures of both ROMs, which a build with
    // this patch and the original would record.
    testing::ProgramResult info = Run({"--info", "--patch", patch_path()});
    ASSERT_EQ(info.exit_code, 0) << info.err;
    const std::string no_record = "original: not recorded (only the title is checked)\n";
    // Has to hold before the substr below, where the length of this line is subtracted from the
    // length of the output and would wrap if the output were shorter.
    ASSERT_TRUE(info.out.ends_with(no_record)) << info.out;
    EXPECT_EQ(made.out, "패치를 만들었습니다.\n" +
                            info.out.substr(0, info.out.size() - no_record.size()) +
                            PrintedFigures("original", original_) +
                            PrintedFigures("result", c.modified));
    // A patch could remake the ROM and still be larger than needed, which applying it would not
    // show, so its size is checked separately.
    EXPECT_EQ(testing::ReadFile(patch_path()).size(),
              fixtures::MergedRunsPatchSize(original_, c.modified));

    // Run without --force, so the original has to be accepted without a question.
    testing::ProgramResult applied = Run({"--patch", patch_path(), original_path()});
    ASSERT_EQ(applied.exit_code, 0) << applied.err;
    // Vector equality includes the length, so the shorter case also proves that the output is cut
    // to the target size.
    EXPECT_TRUE(testing::ReadFile(patched_path()) == c.modified);
    EXPECT_EQ(testing::ReadFile(original_path()), original_);
  }
}

TEST_F(CliCreateTest, UsageAndRefusals) {
  testing::WriteFile(modified_path(), ChangedRange(original_, 0, 10));
  const std::string a = original_path();
  const std::string b = modified_path();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exit_code;
    // An empty string is found in any output, so such a case checks the exit status but not the
    // wording.
    std::string in_stderr;
  };
  // Status 2 is for arguments that do not fit together, 3 for files that cannot be used as asked.
  const Case cases[] = {
      {"no output", {"--create", a, b}, 2, "--create에는 -o PATCH로"},
      {"one file", {"--create", a, "-o", patch_path()}, 2, ""},
      {"an output without --create", {"-o", patch_path(), a}, 2, "-o는 --create와"},
      {"with a ROM to patch",
       {"--create", a, b, "-o", patch_path(), a},
       2,
       "--create에는 롬파일"},
      {"with --info",
       {"--create", a, b, "-o", patch_path(), "--info"},
       2,
       "--create에는 롬파일"},
      {"over the original", {"--create", a, b, "-o", a}, 3, PatchIsInputMessage(a)},
      {"over the modified ROM", {"--create", a, b, "-o", b}, 3, PatchIsInputMessage(b)},
      {"a missing original",
       {"--create", dir_ / "없는.gba", b, "-o", patch_path()},
       3,
       "\"" + dir_ / "없는.gba" + "\" 파일을 열 수 없습니다"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ProgramResult r = Run(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.in_stderr), std::string::npos) << r.err;
    // Neither a patch nor a leftover temporary file may appear.
    EXPECT_EQ(testing::ListDir(dir_.path()),
              (std::vector<std::string>{"번역.gba", "원본.gba"}));
    // The listing cannot show an overwritten ROM, since its name would stay the same, so the
    // contents are read back too.
    EXPECT_EQ(testing::ReadFile(original_path()), original_);
  }
}

TEST_F(CliCreateTest, ProgressBarOnATerminal) {
#ifdef _WIN32
  GTEST_SKIP() << "a console cannot be made for a child of this test; on Windows the bar "
                  "goes to the console with WriteConsoleW";
#else
  testing::WriteFile(modified_path(), ChangedRange(original_, 0, 10));
  auto [status, drawn] = testing::RunProgramOnTerminal(
      ORBENT_PATCH_EXE,
      {"--create", original_path(), modified_path(), "-o", patch_path()});
  EXPECT_EQ(status, 0);
  // The terminal turns a line feed into "\r\n", so this matches a full bar whose line was ended.
  EXPECT_NE(drawn.find("] 100%\r\n"), std::string::npos) << drawn;
#endif
}

}  // namespace
}  // namespace orbent
