// Runs the real orbent-patch binary and checks its output and exit status.

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "cli_texts.h"
#include "orbent/build_info.h"
#include "orbent/dump_record.h"
#include "orbent/errors.h"
#include "orbent/patch_job.h"
#include "orbent/patch_store.h"
#include "test_support.h"
#ifdef _WIN32
#include "utf16_win.h"
#endif

namespace orbent {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;

struct RunResult {
  int exit_code;
  std::string out;
  std::string err;  // without the stand-in warning
  bool warned_of_stand_in = false;
};

// What a build with the generated stand-in patch prints before it patches.
const std::string kStandInWarning = std::string("orbent-patch: ") + kStandInNotice + "\n";

RunResult WithoutStandInWarning(const testing::ProgramResult& run) {
  RunResult result{run.exit_code, run.out, run.err};
  if (result.err.starts_with(kStandInWarning)) {
    result.err.erase(0, kStandInWarning.size());
    result.warned_of_stand_in = true;
  }
  return result;
}

// Runs orbent-patch with `args`; `in_child` runs in the child just before the
// program starts (to set limits or the user; POSIX only).
RunResult RunCli(const std::vector<std::string>& args, const testing::ScratchDir& scratch,
                 const std::function<void()>& in_child = {},
                 const std::string& exe_path = ORBENT_PATCH_EXE) {
  return WithoutStandInWarning(
      testing::RunProgram(exe_path, args, scratch.path(), in_child));
}

#ifndef _WIN32
// Runs orbent-patch with stderr on a terminal; see RunProgramOnTerminal.
std::pair<int, std::string> RunCliOnTerminal(const std::vector<std::string>& args,
                                             const std::function<void()>& in_child = {}) {
  return testing::RunProgramOnTerminal(ORBENT_PATCH_EXE, args, in_child);
}
#endif

// Why a test that needs a ROM patched without a question does not run.
constexpr const char* kNoRomTheBuildAccepts =
    "this build records a ROM the tests cannot make (a real patch built with its "
    "original), and every other ROM of the right title makes the program ask first";

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // demo.gba is the ROM the build patches without a question, where there
    // is one; otherwise only its title counts for the test.
    testing::WriteFile(dir_ / "demo.gba",
                       accepted_rom_.value_or(testing::MakeRom("MARLOCKVESTA", 1 << 20)));
    testing::WriteFile(dir_ / "other.gba", testing::MakeRom("OTHERGAME", 1 << 20));
  }
  std::string output() const { return dir_ / "모라비네 (K) [v0.9].gba"; }

  // The built-in patch applied by hand to demo.gba.
  Bytes ExpectedOutput() const {
    return testing::ApplyByHand(testing::ReadFile(ORBENT_EMBEDDED_PATCH_FILE),
                                testing::ReadFile(dir_ / "demo.gba"));
  }

  // After a job however its streams went: the output is the whole image, and
  // nothing else was left beside the ROM or in the temporary directory.
  void ExpectOnlyTheOutput(const Bytes& expected) const {
    EXPECT_TRUE(testing::ReadFile(output()) == expected);
    EXPECT_EQ(
        testing::ListDir(dir_.path()),
        (std::vector<std::string>{"demo.gba", "other.gba", "모라비네 (K) [v0.9].gba"}));
    EXPECT_TRUE(testing::ListDir(tmp_.path()).empty());
  }

  const std::optional<Bytes> accepted_rom_ = testing::RomTheBuildAccepts();
  testing::ScratchDir dir_;
  testing::ScratchDir io_;
  testing::ScratchDir tmp_;
  testing::TmpDirOverride tmp_override_{tmp_.path()};
};

// What follows every usage error.
const std::string kUsage =
    "사용법: orbent-patch [--force] [--patch FILE] [--] ROM\n"
    "        orbent-patch --info [--patch FILE]\n"
    "        orbent-patch --create ORIGINAL MODIFIED -o PATCH\n"
    "        orbent-patch --help | --version\n"
    "자세한 설명은 'orbent-patch --help'로 볼 수 있습니다.\n";

TEST_F(CliTest, UsageErrorsAreKoreanWithTheUsage) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {"unknown option",
       {"--frobnicate", dir_ / "demo.gba"},
       "orbent-patch: 알 수 없는 옵션입니다: --frobnicate\n" + kUsage},
      {"option without its value",
       {dir_ / "demo.gba", "--patch"},
       "orbent-patch: --patch 뒤에 값이 없습니다 (쓰는 법: --patch FILE)\n" + kUsage},
      {"argument too many",
       {dir_ / "demo.gba", dir_ / "other.gba"},
       "orbent-patch: 인자가 너무 많습니다: \"" + (dir_ / "other.gba") + "\"\n" + kUsage},
      {"no ROM", {}, "orbent-patch: 패치할 롬파일을 지정해 주십시오\n" + kUsage},
      {"--info with a ROM",
       {"--info", dir_ / "demo.gba"},
       "orbent-patch: --info에는 롬파일을 지정하지 않습니다\n" + kUsage},
      {"flag given a value",
       {"--info=maybe"},
       "orbent-patch: --info에 줄 수 없는 값입니다: \"maybe\"\n" + kUsage},
      {"--force without a ROM to patch",
       {"--info", "--force"},
       "orbent-patch: --force와 --no-read-back은 롬파일을 패치할 때만 씁니다\n" + kUsage},
      {"--no-read-back without a ROM to patch",
       {"--create", dir_ / "demo.gba", dir_ / "other.gba", "-o", io_ / "p.cpf",
        "--no-read-back"},
       "orbent-patch: --force와 --no-read-back은 롬파일을 패치할 때만 씁니다\n" + kUsage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = RunCli(c.args, io_);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(r.warned_of_stand_in);
  }
  // Nothing was patched.
  EXPECT_EQ(testing::ListDir(dir_.path()),
            (std::vector<std::string>{"demo.gba", "other.gba"}));
}

TEST_F(CliTest, HelpAndVersion) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> in_stdout;
  };
  const std::vector<std::string> help = {
      "MARLOCKVESTA 게임보이 어드밴스 롬파일을 가온마당의 한글판으로 패치합니다.\n",
      "사용법: orbent-patch [--force] [--patch FILE] [--] ROM\n"
      "        orbent-patch --info [--patch FILE]\n"
      "        orbent-patch --create ORIGINAL MODIFIED -o PATCH\n"
      "        orbent-patch --help | --version\n",
      "\n인자:\n  ROM ",
      "\n옵션:\n  -h,--help ",
      "  --patch FILE ",
      "  --force ",
      "  --no-read-back ",
      "  --info ",
      "  --create ORIGINAL MODIFIED  ORIGINAL을 MODIFIED로",
      "  -o,--output PATCH ",
      "  --version ",
      "종료 상태:\n  0  패치 성공",
      "\n  2  잘못된 사용법\n",
      "\n  4  제목은 맞지만",
  };
  const Case cases[] = {
      {"--help", {"--help"}, help},
      {"-h", {"-h"}, help},
#ifdef _WIN32
      // How Windows programs are asked for help; other slashes start paths.
      {"/?", {"/?"}, help},
#endif
      {"--version", {"--version"}, {"orbent-patch 0.9.0\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = RunCli(c.args, io_);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "");
    for (const std::string& part : c.in_stdout) {
      EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
    }
    for (const char* english : {"Usage", "Options", "Positionals", "Print this help",
                                "Display program version", "Exit status"}) {
      EXPECT_EQ(r.out.find(english), std::string::npos) << english << "\n" << r.out;
    }
  }
}

#ifdef _WIN32
TEST_F(CliTest, APathThatStartsWithASlashIsAPath) {
  RunResult r = RunCli({"/h"}, io_);
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_NE(r.err.find("\"/h\" 파일을 열 수 없습니다"), std::string::npos) << r.err;
}
#endif

TEST_F(CliTest, StandInBuildSaysSoWhereverTheUserLooks) {
  // A build with the stand-in says so wherever the user looks; one with
  // another patch (ORBENT_PATCH_FILE) says nothing of a stand-in anywhere.
  const bool stand_in = EmbeddedPatchIsStandIn();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool warns;             // the warning on stderr before patching, in a stand-in build
    bool tells;             // the notice on stdout, in a stand-in build
    const char* in_stdout;  // "" for nothing to look for
  };
  std::string small = io_ / "small.cpf";
  testing::WriteFile(small, testing::MakeCpf(1024, {{0x200, {1}}}));
  // A build that records a ROM the tests cannot make patches demo.gba when
  // told to.
  const std::vector<std::string> patch_demo =
      accepted_rom_ ? std::vector<std::string>{dir_ / "demo.gba"}
                    : std::vector<std::string>{"--force", dir_ / "demo.gba"};
  const Case cases[] = {
      {"patching with the built-in patch", patch_demo, true, false, "패치 성공"},
      {"wrong ROM with the built-in patch", {dir_ / "other.gba"}, true, false, ""},
      {"patching with another patch",
       {"--patch", small, dir_ / "demo.gba"},
       false,
       false,
       "패치 성공"},
      {"--version", {"--version"}, false, true, ""},
      {"--info", {"--info"}, false, true, ""},
      {"--info on another patch", {"--info", "--patch", small}, false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = RunCli(c.args, io_);
    EXPECT_EQ(r.warned_of_stand_in, stand_in && c.warns) << r.err;
    EXPECT_EQ(r.out.find(kStandInNotice) != std::string::npos, stand_in && c.tells)
        << r.out;
    EXPECT_EQ(r.err.find(kStandInNotice), std::string::npos) << "said twice\n" << r.err;
    EXPECT_NE(r.out.find(c.in_stdout), std::string::npos) << r.out;
  }
}

// The lines of `text`, each without its line break; a last line without
// one is kept as it is, so that a missing break shows.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start) + "(no line break)");
  return lines;
}

// What --info says of a patch without a record of its dump.
const std::string kNotRecorded = "original: not recorded (only the title is checked)";

TEST_F(CliTest, InfoPrintsOneFieldALine) {
  Bytes patch = testing::ReadFile(ORBENT_EMBEDDED_PATCH_FILE);
  RunResult r = RunCli({"--info"}, io_);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::vector<std::string> lines = LinesOf(r.out);
  std::vector<std::string> expected_names = {"patch",   "size",       "target size",
                                             "records", "data bytes", "sha256"};
  if (EmbeddedPatchIsStandIn()) expected_names.push_back("stand-in");
  // Then the dump the build records, as the program carries it.
  std::vector<std::string> dump_lines = {kNotRecorded};
  if (const std::optional<DumpRecord> record = EmbeddedDumpRecord()) {
    std::ostringstream padding;
    padding << std::hex << std::uppercase << "original padding: 0x" << std::setw(2)
            << std::setfill('0') << unsigned{record->padding_byte} << " from 0x"
            << record->padding_start;
    dump_lines = {"original size: " + std::to_string(record->original.size) + " bytes",
                  "original crc32: " + Crc32Text(record->original.crc32),
                  "original sha1: " + Sha1Text(record->original.sha1),
                  padding.str(),
                  "result size: " + std::to_string(record->result.size) + " bytes",
                  "result crc32: " + Crc32Text(record->result.crc32),
                  "result sha1: " + Sha1Text(record->result.sha1)};
  }
  ASSERT_EQ(lines.size(), expected_names.size() + dump_lines.size()) << r.out;
  EXPECT_EQ(std::vector<std::string>(lines.begin() + expected_names.size(), lines.end()),
            dump_lines);
  for (size_t i = 0; i < expected_names.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    const size_t colon = lines[i].find(": ");
    ASSERT_NE(colon, std::string::npos);
    EXPECT_EQ(lines[i].substr(0, colon), expected_names[i]);
    const std::string value = lines[i].substr(colon + 2);
    if (expected_names[i] == "size") {
      EXPECT_EQ(value, std::to_string(patch.size()) + " bytes");
    } else if (expected_names[i] == "sha256") {
      EXPECT_EQ(value.size(), 64u);
      EXPECT_EQ(value.find_first_not_of("0123456789abcdef"), std::string::npos);
    } else if (expected_names[i] == "stand-in") {
      EXPECT_EQ(value, kStandInNotice);
    } else {
      EXPECT_FALSE(value.empty());
    }
  }

  std::string small = io_ / "small.cpf";
  testing::WriteFile(small, testing::MakeCpf(64, {{0, {1, 2}}, {10, {3}}}));
  r = RunCli({"--info", "--patch", small}, io_);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "patch: " + small +
                "\nsize: 27 bytes\ntarget size: 64 bytes\nrecords: 2\n"
                "data bytes: 3\nsha256: "
                "eb32c8dafb4cd2e5936c05986927514a02de9056b76d6a10befbfb2c3b3f9a0f\n" +
                kNotRecorded + "\n");
}

TEST_F(CliTest, PatchesTheDemoRom) {
  if (!accepted_rom_) GTEST_SKIP() << kNoRomTheBuildAccepts;
  RunResult r = RunCli({dir_ / "demo.gba"}, io_);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "패치 성공\n" + output() + "\n");
  EXPECT_EQ(r.err, "");  // no progress bar when stderr is not a terminal
  Bytes expected = ExpectedOutput();
  EXPECT_TRUE(testing::ReadFile(output()) == expected);
}

// A finding as the program prints it on stderr: each line with its name.
std::string PrintedFinding(const FileFigures& found, const FileFigures& needed) {
  std::string printed;
  for (const std::string& line : LinesOf(DifferentDumpFinding(found, needed) + "\n")) {
    printed += "orbent-patch: " + line + "\n";
  }
  return printed;
}

TEST_F(CliTest, EachDumpTakesItsRoad) {
  const std::optional<DumpRecord> record = EmbeddedDumpRecord();
  if (!accepted_rom_ || !record) {
    GTEST_SKIP() << "the roads are walked with the demo ROM, and this build does not "
                    "record it";
  }
  const Bytes& demo = *accepted_rom_;
  const Bytes patch = testing::ReadFile(ORBENT_EMBEDDED_PATCH_FILE);
  const Bytes patched_demo = testing::ApplyByHand(patch, demo);
  const Bytes trimmed(demo.begin(), demo.begin() + fixtures::kDemoRomDataSize);
  const Bytes other = testing::MakeRom("MARLOCKVESTA", 4 << 20);
  Bytes changed = demo;
  changed[0x1000] ^= 0x01;
  const std::string hint = std::string("orbent-patch: ") + cli::kForceHint + "\n";
  // A patch that only cuts the padding off makes a result that is the dump
  // cut short as well, and the program takes it for that.
  const bool result_is_trimmed_dump =
      patched_demo.size() >= record->padding_start && patched_demo.size() < demo.size() &&
      std::equal(patched_demo.begin(), patched_demo.end(), demo.begin());
  struct Case {
    const char* name;
    Bytes rom;
    std::vector<std::string> options;
    int exit_code;
    std::optional<Bytes> output;  // nothing: nothing may be written
    bool restored;                // the note follows the path on stdout
    std::string err;
  };
  const Case cases[] = {
      {"the recorded dump", demo, {}, 0, patched_demo, false, ""},
      {"the recorded dump, not read back",
       demo,
       {"--no-read-back"},
       0,
       patched_demo,
       false,
       ""},
      {"the dump cut short in its padding", trimmed, {}, 0, patched_demo, true, ""},
      {"another dump of the game",
       other,
       {},
       4,
       std::nullopt,
       false,
       PrintedFinding(FiguresOf(other), record->original) + hint},
      {"another dump with --force",
       other,
       {"--force"},
       0,
       testing::ApplyByHand(patch, other),
       false,
       PrintedFinding(FiguresOf(other), record->original)},
      result_is_trimmed_dump
          ? Case{"the translated result, which is the dump cut short",
                 patched_demo,
                 {},
                 0,
                 patched_demo,
                 true,
                 ""}
          : Case{"the translated result",
                 patched_demo,
                 {},
                 1,
                 std::nullopt,
                 false,
                 std::string("orbent-patch: ") + kAlreadyPatchedMessage + "\n"},
      {"the dump with one byte changed",
       changed,
       {},
       4,
       std::nullopt,
       false,
       PrintedFinding(FiguresOf(changed), record->original) + hint},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScratchDir dir;
    testing::WriteFile(dir / "rom.gba", c.rom);
    std::vector<std::string> args = c.options;
    args.push_back(dir / "rom.gba");
    RunResult r = RunCli(args, io_);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.err, c.err);
    const std::string output = dir / std::string(PatchedRomFileName);
    if (c.output) {
      EXPECT_EQ(r.out, "패치 성공\n" + output + "\n" +
                           (c.restored ? RestoredPaddingNote(*record) + "\n" : ""));
      EXPECT_TRUE(testing::ReadFile(output) == *c.output);
    } else {
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(testing::ListDir(dir.path()), std::vector<std::string>{"rom.gba"});
    }
    EXPECT_TRUE(testing::ListDir(tmp_.path()).empty());
  }
}

TEST_F(CliTest, PatchesInAFolderWithAKoreanName) {
  if (!accepted_rom_) GTEST_SKIP() << kNoRomTheBuildAccepts;
  // Korean in the arguments and in the printed path, whatever the system's
  // code page.
  std::string folder = dir_ / "한글 폴더";
  fs::create_directory(testing::PathOf(folder));
  std::string rom = folder + testing::kSeparator + "데모 롬.gba";
  testing::WriteFile(rom, *accepted_rom_);
  std::string output = folder + testing::kSeparator + "모라비네 (K) [v0.9].gba";
  RunResult r = RunCli({rom}, io_);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "패치 성공\n" + output + "\n");
  EXPECT_EQ(testing::ListDir(folder),
            (std::vector<std::string>{"데모 롬.gba", "모라비네 (K) [v0.9].gba"}));
}

#ifndef _WIN32
// Windows refuses these characters in names; POSIX systems take any byte.
TEST_F(CliTest, NamesThatATerminalWouldObeyAreShownEscaped) {
  if (!accepted_rom_) GTEST_SKIP() << kNoRomTheBuildAccepts;
  struct Case {
    const char* name;
    std::string folder;
    std::string shown;
  };
  const Case cases[] = {
      {"an escape sequence that sets the title and clears the screen",
       "a\x1B]0;pwned\x07\x1B[2J", "a\\x1B]0;pwned\\x07\\x1B[2J"},
      {"a line break and a carriage return", "one\ntwo\rthree", "one\\x0Atwo\\x0Dthree"},
      {"a C1 control (CSI)",
       "c\xC2\x9B"
       "31m",
       "c\\xC2\\x9B"
       "31m"},
      {"an old CP949 name, not UTF-8", "\xB1\xE8\xB9\xDA", "\\xB1\\xE8\\xB9\\xDA"},
      {"Korean and punctuation as they are", "한글 [1] (2)", "한글 [1] (2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string folder = dir_ / c.folder;
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    std::string rom = folder + "/rom.gba";
    testing::WriteFile(rom, *accepted_rom_);

    RunResult patched = RunCli({rom}, io_);
    EXPECT_EQ(patched.exit_code, 0) << patched.err;
    EXPECT_EQ(patched.out,
              "패치 성공\n" + dir_.path() + c.shown + "/모라비네 (K) [v0.9].gba\n");

    // An error names the path the same way: a folder where the output goes.
    fs::remove(testing::PathOf(folder + "/모라비네 (K) [v0.9].gba"));
    ASSERT_EQ(::mkdir((folder + "/모라비네 (K) [v0.9].gba").c_str(), 0700), 0);
    RunResult refused = RunCli({rom}, io_);
    EXPECT_EQ(refused.exit_code, 3);
    EXPECT_NE(refused.err.find(c.shown), std::string::npos) << refused.err;
    EXPECT_EQ(refused.err.find('\x1B'), std::string::npos) << refused.err;
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
  }
}
#endif

#ifndef _WIN32
// The kernel's own folders: /dev/stdin and /proc/self/fd/N lead to a real
// ROM, but the output would go into /dev or /proc, where root could even
// make it. Refused with the reason, nothing made anywhere.
TEST_F(CliTest, RomReachedThroughTheKernelsFoldersIsRefused) {
  std::string rom = dir_ / "demo.gba";
  auto rom_as_stdin = [rom] {
    int fd = ::open(rom.c_str(), O_RDONLY);
    ::dup2(fd, STDIN_FILENO);
  };
  for (const char* path : {"/dev/stdin", "/proc/self/fd/0"}) {
    SCOPED_TRACE(path);
    RunResult r = RunCli({path}, io_, rom_as_stdin);
    EXPECT_EQ(r.exit_code, 3);
    std::string folder(path, std::string_view(path).rfind('/') + 1);
    EXPECT_EQ(r.err, "orbent-patch: \"" + folder + "\" 폴더에 파일을 만들 수 없습니다: " +
                         DescribeFault(FileFault::kPseudoFileSystem) + "\n");
    EXPECT_FALSE(testing::Exists(folder + std::string(PatchedRomFileName)));
  }
  EXPECT_EQ(testing::ListDir(dir_.path()),
            (std::vector<std::string>{"demo.gba", "other.gba"}));
}
#endif

TEST_F(CliTest, OutcomesAndErrorsHaveTheirExitCodes) {
  std::string bad_patch = io_ / "bad.cpf";
  testing::WriteFile(bad_patch, {'C', 'P', 'F', '#', 1, 0});
  std::string zip = io_ / "patch.zip";
  testing::WriteFile(zip, {'P', 'K', 3, 4, 0, 0, 0, 0, '#', 'E', 'O', 'F'});
  std::string odd_title = io_ / "odd.gba";
  testing::WriteFile(odd_title, testing::MakeRom("MARLOCK\xE9\"\x7F", 4096));
  std::string fifo = testing::MakeNonRegularFile(io_);
  testing::WriteFile(dir_ / "모라비네 (K) [v0.9].gba",
                     testing::MakeRom("MARLOCKVESTA", 4096));
  // A patch where the output goes, in other letter case (the same file on a
  // case-insensitive disk).
  std::string beside_patch = dir_ / "patch beside" + testing::kSeparator;
  fs::create_directory(testing::PathOf(beside_patch));
  testing::WriteFile(beside_patch + "모라비네 (K) [V0.9].GBA",
                     testing::MakeCpf(4096, {}));
  testing::WriteFile(beside_patch + "demo.gba", testing::MakeRom("MARLOCKVESTA", 4096));
  std::string dash_rom = dir_ / "-dash [1].gba";

  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exit_code;
    std::string out;
    std::string err;
  };
  std::vector<Case> cases = {
      {"wrong ROM",
       {dir_ / "other.gba"},
       1,
       "",
       "orbent-patch: 잘못된 롬파일을 선택하셨습니다.\n"
       "  롬의 제목 (0xA0): \"OTHERGAME\"\n"
       "  필요한 제목: \"MARLOCKVESTA\"\n"},
      {"title with bytes that cannot be shown",
       {odd_title},
       1,
       "",
       "orbent-patch: 잘못된 롬파일을 선택하셨습니다.\n"
       "  롬의 제목 (0xA0): \"MARLOCK\\xE9\\x22\\x7F\"\n"
       "  필요한 제목: \"MARLOCKVESTA\"\n"},
      {"missing ROM",
       {dir_ / "nope.gba"},
       3,
       "",
       "orbent-patch: \"" + (dir_ / "nope.gba") +
           "\" 파일을 열 수 없습니다: 파일이나 폴더가 없습니다\n"},
      {"directory as the ROM",
       {dir_.path()},
       3,
       "",
       "orbent-patch: \"" + dir_.path() +
           "\" 파일을 열 수 없습니다: 일반 파일이 아닙니다\n"},
      {"FIFO or device as the ROM",
       {fifo},
       3,
       "",
       "orbent-patch: \"" + fifo + "\" 파일을 열 수 없습니다: 일반 파일이 아닙니다\n"},
      {"ROM that is the output",
       {output()},
       3,
       "",
       "orbent-patch: " + std::string(kRomIsOutputMessage) + "\n"},
      {"patch file that the output would replace",
       {"--patch", beside_patch + "모라비네 (K) [V0.9].GBA", beside_patch + "demo.gba"},
       3,
       "",
       "orbent-patch: " + std::string(kPatchIsOutputMessage) + "\n"},
      {"damaged patch",
       {"--patch", bad_patch, dir_ / "demo.gba"},
       3,
       "",
       "orbent-patch: \"" + bad_patch +
           "\" 패치 파일을 사용할 수 없습니다: 파일이 6바이트로, 머리말과 끝 표시를 합한 "
           "12바이트보다 짧습니다\n"},
      {"not a CPF patch",
       {"--patch", zip, dir_ / "demo.gba"},
       3,
       "",
       "orbent-patch: \"" + zip +
           "\" 패치 파일을 사용할 수 없습니다: CPF 패치가 아닙니다 (\"CPF#\"로 시작하지 "
           "않습니다)\n"},
      {"not a CPF patch for --info",
       {"--info", "--patch", zip},
       3,
       "",
       "orbent-patch: \"" + zip +
           "\" 패치 파일을 사용할 수 없습니다: CPF 패치가 아닙니다 (\"CPF#\"로 시작하지 "
           "않습니다)\n"},
      {"FIFO or device as the patch",
       {"--patch", fifo, dir_ / "demo.gba"},
       3,
       "",
       "orbent-patch: \"" + fifo + "\" 파일을 열 수 없습니다: 일반 파일이 아닙니다\n"},
      {"FIFO or device as the patch for --info",
       {"--info", "--patch", fifo},
       3,
       "",
       "orbent-patch: \"" + fifo + "\" 파일을 열 수 없습니다: 일반 파일이 아닙니다\n"},
      {"empty patch name",
       {"--patch", "", dir_ / "demo.gba"},
       2,
       "",
       "orbent-patch: --patch에 파일 이름이 필요합니다\n" + kUsage},
      {"missing patch",
       {"--patch", io_ / "none.cpf", dir_ / "demo.gba"},
       3,
       "",
       "orbent-patch: \"" + (io_ / "none.cpf") +
           "\" 파일을 열 수 없습니다: 파일이나 폴더가 없습니다\n"},
  };
  // Only a ROM that the build patches without a question is patched here.
  if (accepted_rom_) {
    testing::WriteFile(dash_rom, *accepted_rom_);
    cases.push_back({"ROM name starting with a dash",
                     {"--", dash_rom},
                     0,
                     "패치 성공\n" + output() + "\n",
                     ""});
  }
  for (const Case& c : cases) {
    RunResult r = RunCli(c.args, io_);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.name;
    EXPECT_EQ(r.out, c.out) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
  }
  // Nothing was made but the one successful output (over the dump that
  // carries the output's name, which the refusals left as it was).
  EXPECT_TRUE(
      testing::ReadFile(output()) ==
      (accepted_rom_ ? ExpectedOutput() : testing::MakeRom("MARLOCKVESTA", 4096)));
}

TEST_F(CliTest, ProgressBarOnATerminalEndsCleanly) {
#ifdef _WIN32
  GTEST_SKIP() << "a console cannot be made for a child of this test; on Windows the bar "
                  "goes to the console with WriteConsoleW";
#else
  if (!accepted_rom_) GTEST_SKIP() << kNoRomTheBuildAccepts;
  // Done: the bar reaches 100% and its line is ended.
  auto [status, drawn] = RunCliOnTerminal({dir_ / "demo.gba"});
  EXPECT_EQ(status, 0);
  EXPECT_NE(drawn.find("] 100%\r\n"), std::string::npos) << drawn;

  // Failed part way: the error starts on a line of its own. A patch of the
  // test's own grows the ROM to 12 MiB with records all through it, so the
  // bar has moved before the limit is met, whatever patch the build carries.
  const std::string spread = io_ / "spread.cpf";
  testing::WriteFile(spread, testing::MakeSpreadCpf(12 << 20, 200));
  std::tie(status, drawn) = RunCliOnTerminal({"--patch", spread, dir_ / "demo.gba"}, [] {
    rlimit limit{10 << 20, 10 << 20};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(status, 3);
  size_t error = drawn.find("orbent-patch: \"");
  ASSERT_NE(error, std::string::npos) << drawn;
  EXPECT_NE(drawn.rfind("%", error), std::string::npos) << "no bar before the error";
  EXPECT_EQ(drawn.substr(error - 2, 2), "\r\n") << drawn;
  EXPECT_EQ(drawn.find("100%"), std::string::npos) << drawn;
#endif
}

TEST_F(CliTest, MessagesThatCannotBeWritten) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no /dev/full, and the test hands the child its standard "
                  "streams with POSIX calls between fork and exec";
#else
  if (!accepted_rom_) GTEST_SKIP() << kNoRomTheBuildAccepts;
  const std::string patched = "패치 성공\n" + output() + "\n";
  struct Case {
    const char* name;
    std::function<void()> streams_setup;
    int exit_code;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {"reader went away",
       [] {
         int pipe_fds[2];
         if (::pipe(pipe_fds) != 0) ::_exit(125);
         ::close(pipe_fds[0]);
         ::dup2(pipe_fds[1], STDOUT_FILENO);
       },
       0, "", ""},
      {"disk full behind a redirection",
       [] {
         int full = ::open("/dev/full", O_WRONLY);
         if (full < 0) ::_exit(125);
         ::dup2(full, STDOUT_FILENO);
       },
       3, "", "orbent-patch: 메시지를 쓸 수 없습니다: No space left on device\n"},
      // The stand-in notice is only a notice: the job's status is its own.
      {"stderr on a full disk",
       [] {
         int full = ::open("/dev/full", O_WRONLY);
         if (full < 0) ::_exit(125);
         ::dup2(full, STDERR_FILENO);
       },
       0, patched, ""},
      {"stderr closed", [] { ::close(STDERR_FILENO); }, 0, patched, ""},
      // No file of the job may take the numbers of the standard streams.
      {"every standard stream closed",
       [] {
         for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::close(fd);
       },
       0, "", ""},
  };
  const Bytes expected = ExpectedOutput();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::unlink(output().c_str());
    RunResult r = RunCli({dir_ / "demo.gba"}, io_, c.streams_setup);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    // The output was written either way, and holds nothing but the image.
    ExpectOnlyTheOutput(expected);
  }
#endif
}

#ifdef _WIN32
TEST_F(CliTest, StreamsMissingOrUnreadLeaveTheJobsStatus) {
  // As on Linux: a stream that the program was started without takes NUL,
  // and a reader that went away is no failure; the job decides the status.
  if (!accepted_rom_) GTEST_SKIP() << kNoRomTheBuildAccepts;
  using testing::ChildStream;
  const std::string patched = "패치 성공\n" + output() + "\n";
  struct Case {
    const char* name;
    testing::ChildStreams streams;
    std::string out;
  };
  const Case cases[] = {
      {"no standard handles",
       {ChildStream::kMissing, ChildStream::kMissing, ChildStream::kMissing, false},
       ""},
      {"no standard handles and no console",
       {ChildStream::kMissing, ChildStream::kMissing, ChildStream::kMissing, true},
       ""},
      {"stdout missing", {ChildStream::kFile, ChildStream::kMissing}, ""},
      {"stderr missing",
       {ChildStream::kFile, ChildStream::kFile, ChildStream::kMissing},
       patched},
      {"stdout's reader went away", {ChildStream::kFile, ChildStream::kGoneReader}, ""},
      {"stderr's reader went away",
       {ChildStream::kFile, ChildStream::kFile, ChildStream::kGoneReader},
       patched},
  };
  const Bytes expected = ExpectedOutput();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(testing::PathOf(output()));
    RunResult r = WithoutStandInWarning(testing::RunProgramWithStreams(
        ORBENT_PATCH_EXE, {dir_ / "demo.gba"}, io_.path(), c.streams));
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
    ExpectOnlyTheOutput(expected);
  }
}
#endif

TEST_F(CliTest, ReadOnlyEarlierOutputIsLeftAloneWithAnAccessError) {
  testing::WriteFile(output(), {1, 2, 3});
  fs::permissions(testing::PathOf(output()), fs::perms::owner_read,
                  fs::perm_options::replace);
  RunResult r = RunCli({dir_ / "demo.gba"}, io_);
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "orbent-patch: \"" + output() +
                       "\" 파일에 쓸 수 없습니다: 접근이 거부되었습니다\n");
  EXPECT_EQ(testing::ReadFile(output()), (Bytes{1, 2, 3}));
  EXPECT_TRUE(testing::ListDir(tmp_.path()).empty());
}

TEST_F(CliTest, FailuresAreExplainedOnStderr) {
  std::string missing_tmp = dir_ / "no-tmp";
  std::string tmp_file = io_ / "tmp-file";
  std::unique_ptr<testing::TmpDirOverride> tmp_for_case;

  // A job that must get as far as writing patches with a patch of the
  // test's own, a 12 MiB image: with the built-in one, only the ROM that a
  // build records would, and the size limit below could fall past its image.
  const std::string spread = io_ / "spread.cpf";
  testing::WriteFile(spread, testing::MakeSpreadCpf(12 << 20, 16));
  const std::vector<std::string> written = {"--patch", spread, dir_ / "demo.gba"};
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::function<void()> in_child;
    std::vector<std::string> args;
    std::string err;
  };
  std::vector<Case> cases = {
      {"directory at the output name",
       [&] { fs::create_directory(testing::PathOf(output())); },
       {},
       written,
       "orbent-patch: \"" + output() +
           "\" 파일을 바꿀 수 없습니다: 접근이 거부되었습니다\n"},
      {"temp directory missing",
       [&] { tmp_for_case = std::make_unique<testing::TmpDirOverride>(missing_tmp); },
       {},
       {dir_ / "demo.gba"},
       "orbent-patch: \"" + missing_tmp + testing::kSeparator +
           "\" 폴더에 임시 폴더를 만들 수 없습니다: 파일이나 폴더가 없습니다\n"},
      {"temp directory is a file",
       [&] {
         testing::WriteFile(tmp_file, {1});
         tmp_for_case = std::make_unique<testing::TmpDirOverride>(tmp_file);
       },
       {},
       {dir_ / "demo.gba"},
       "orbent-patch: \"" + tmp_file + testing::kSeparator +
           "\" 폴더에 임시 폴더를 만들 수 없습니다: 폴더가 아닙니다\n"},
  };
  std::string exe = ORBENT_PATCH_EXE;
#ifndef _WIN32
  // A copy of the program that the unprivileged user can run wherever the
  // build tree lives.
  testing::ScratchDir bin;
  testing::OpenUpForEveryone(bin.path());
  exe = bin / "orbent-patch";
  fs::copy_file(ORBENT_PATCH_EXE, exe);
  ::chmod(exe.c_str(), 0755);

  std::string locked = dir_ / "locked";
  ::mkdir(locked.c_str(), 0755);
  testing::WriteFile(locked + "/rom.gba", testing::MakeRom("MARLOCKVESTA", 4096));
  ::chmod(locked.c_str(), 0555);
  testing::OpenUpForEveryone(dir_.path());
  testing::OpenUpForEveryone(tmp_.path());

  auto file_size_limit = [] {
    rlimit limit{8 << 20, 8 << 20};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  };
  // Cases that need a POSIX moment between fork and exec: dropping root's
  // privileges and limiting the file size. The Windows file layer's words
  // for such failures are checked in platform_files_win_test.
  cases.push_back({"output directory not writable",
                   [] {},
                   testing::BecomeNobodyIfRoot,
                   {locked + "/rom.gba"},
                   "orbent-patch: \"" + locked +
                       "/\" 폴더에 파일을 만들 수 없습니다: 접근이 거부되었습니다\n"});
  cases.push_back({"disk full", [] {}, file_size_limit, written,
                   "orbent-patch: \"" + output() +
                       "\" 파일에 쓸 수 없습니다: 디스크 공간이 부족합니다\n"});
#else
  cases.push_back(
      {"temp directory is a device",
       [&] { tmp_for_case = std::make_unique<testing::TmpDirOverride>("NUL"); },
       {},
       {dir_ / "demo.gba"},
       "orbent-patch: \"NUL\" 폴더에 임시 폴더를 만들 수 없습니다: 폴더가 아닙니다\n"});
#endif
  for (const Case& c : cases) {
    c.arrange();
    RunResult r = RunCli(c.args, io_, c.in_child, exe);
    tmp_for_case.reset();
    EXPECT_EQ(r.exit_code, 3) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
    fs::remove_all(testing::PathOf(output()));
    EXPECT_TRUE(testing::ListDir(tmp_.path()).empty()) << c.name;
  }
#ifndef _WIN32
  EXPECT_EQ(testing::ListDir(locked), std::vector<std::string>{"rom.gba"});
#endif
}

#ifdef _WIN32
TEST_F(CliTest, AnOutputInUseIsReportedBeforeAnyWork) {
  // An emulator with the earlier output loaded, sharing it every way.
  testing::WriteFile(output(), {1, 2, 3});
  HANDLE emulator = ::CreateFileW(testing::PathOf(output()).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(emulator, INVALID_HANDLE_VALUE);
  RunResult r = RunCli({dir_ / "demo.gba"}, io_);
  ::CloseHandle(emulator);
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "orbent-patch: \"" + output() +
                "\" 파일을 바꿀 수 없습니다: 다른 프로그램이 파일을 사용하고 있습니다\n");
  EXPECT_EQ(testing::ReadFile(output()), (Bytes{1, 2, 3}));
  EXPECT_EQ(
      testing::ListDir(dir_.path()),
      (std::vector<std::string>{"demo.gba", "other.gba", "모라비네 (K) [v0.9].gba"}));
  EXPECT_TRUE(testing::ListDir(tmp_.path()).empty());
}

// What Explorer shows in the program's properties.
TEST(CliProgramTest, CarriesItsVersionInformation) {
  std::wstring exe = testing::PathOf(ORBENT_PATCH_EXE).wstring();
  DWORD ignored = 0;
  DWORD size = ::GetFileVersionInfoSizeW(exe.c_str(), &ignored);
  ASSERT_NE(size, 0u);
  std::vector<uint8_t> info(size);
  ASSERT_TRUE(::GetFileVersionInfoW(exe.c_str(), 0, size, info.data()));
  const std::pair<const wchar_t*, std::string> cases[] = {
      {L"CompanyName", ORBENT_PUBLISHER},
      {L"ProductName", "Orbent Patcher"},
      {L"ProductVersion", ProgramVersion()},
      {L"OriginalFilename", "orbent-patch.exe"},
      {L"LegalCopyright",
       "Copyright (c) 2026 the Orbent Patcher developers, MIT licence (LICENSE.txt)"},
  };
  for (const auto& [name, expected] : cases) {
    std::wstring key = std::wstring(L"\\StringFileInfo\\041204B0\\") + name;
    wchar_t* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(info.data(), key.c_str(),
                                 reinterpret_cast<void**>(&value), &length))
        << expected;
    EXPECT_EQ(Utf16ToUtf8(std::wstring(value)).value_or(""), expected);
  }
}
#endif

}  // namespace
}  // namespace orbent
