// The command line's help and usage errors speak Korean for any option,
// including kinds orbent-patch does not have today (values in pairs, short
// names, options that need or exclude others, required options, checked
// numbers): an option added later must not bring CLI11's English back.

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <vector>

#include "command_line.h"
#include "korean_formatter.h"
#include "usage_errors.h"

namespace orbent::cli {
namespace {

// Checks the Korean wording that users of the command line see: reasons for refusal, the full
// usage error text, and the help. Define registers options of many kinds on a CLI11 app and binds
// them to one Values. ReasonFor parses a command line against that app and hands the ParseError
// CLI11 throws to UsageErrorReason, whose text is compared whole. CLI11 writes through references
// into Values, so it has to stay alive until parsing is over. The other tests call
// ReadCommandLine, UsageErrorText and the formatter directly.
struct Values {
  std::string rom;
  std::string patch;
  std::string output;
  std::vector<std::string> pair;
  bool info = false;
  int count = 1;
  int level = 0;
  std::string key;
};

// A program with every kind of option; `required` adds a required option.
void Define(CLI::App& app, Values& v, bool required = false) {
  app.formatter(std::make_shared<KoreanFormatter>());
  app.set_help_flag("-h,--help", "도움말");
  app.add_option("ROM", v.rom, "롬")->type_name("");
  app.add_option("--patch", v.patch, "패치")->type_name("FILE");
  // Kept because --count names this option in needs() below, so --output has to be registered
  // first.
  CLI::Option* output =
      app.add_option("-o,--output", v.output, "출력")->type_name("PATCH");
  CLI::Option* create = app.add_option("--create", v.pair, "만들기")
                            ->expected(2)
                            ->option_text("ORIGINAL MODIFIED");
  // CLI11 records an exclusion on both options, so the pair is refused whichever of the two comes
  // first on the line.
  app.add_flag("--info", v.info, "정보")->excludes(create);
  // Two ways to be refused: a value outside 1 to 9, or no --output beside it. The need runs one
  // way, and --output alone is fine.
  app.add_option("--count", v.count, "횟수")->check(CLI::Range(1, 9))->needs(output);
  // It has no check, so a bad value such as "x" fails in the conversion to int, a different CLI11
  // error from the range failure of --count.
  app.add_option("--level", v.level, "단계");
  if (required) app.add_option("--key", v.key, "열쇠")->required();
}

// The reason for refusing `args` (after the program's name), or a note that
// nothing was refused.
std::string ReasonFor(std::vector<std::string> args, bool required = false) {
  // UsageErrorReason gets the same list the parser saw, with the program's name in front, so both
  // agree on positions.
  args.insert(args.begin(), "prog");
  CLI::App app("", "prog");
  Values values;
  Define(app, values, required);
  // The pointers lead into the strings of `args`, which must not change from here until the parse
  // ends.
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError& error) {
    return UsageErrorReason(app, error, args);
  }
  return "(accepted)";
}

TEST(UsageErrorReasonTest, SaysInKoreanWhatIsWrongAndWhere) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool required;
    const char* reason;
  };
  // ROM takes the first free argument, so with "a.gba" and "b.gba" only the second is one too
  // many. The line "--count 12" breaks two rules, the range and the missing --output, and the
  // expected text shows that the bad value is told first. "--count 3" is in range, which leaves
  // the missing option as the only fault.
  const Case cases[] = {
      {"unknown long option", {"--bogus"}, false, "알 수 없는 옵션입니다: --bogus"},
      {"unknown short option", {"-x", "a.gba"}, false, "알 수 없는 옵션입니다: -x"},
      {"unknown option with a value",
       {"--bogus=1"},
       false,
       "알 수 없는 옵션입니다: --bogus=1"},
      {"argument too many", {"a.gba", "b.gba"}, false, "인자가 너무 많습니다: \"b.gba\""},
      {"two arguments too many",
       {"a.gba", "b.gba", "c d.gba"},
       false,
       "인자가 너무 많습니다: \"b.gba\", \"c d.gba\""},
      {"after --, a dash starts no option",
       {"--", "a.gba", "-b"},
       false,
       "인자가 너무 많습니다: \"-b\""},
      {"an unknown option is told before an argument too many",
       {"a.gba", "b.gba", "--bogus"},
       false,
       "알 수 없는 옵션입니다: --bogus"},
      {"what a terminal would obey is shown escaped",
       {"a.gba", "b\x1B[2J\n"},
       false,
       "인자가 너무 많습니다: \"b\\x1B[2J\\x0A\""},
      {"option without its value",
       {"--patch"},
       false,
       "--patch 뒤에 값이 없습니다 (쓰는 법: --patch FILE)"},
      {"short option without its value",
       {"a.gba", "-o"},
       false,
       "--output 뒤에 값이 없습니다 (쓰는 법: --output PATCH)"},
      {"one of two values",
       {"--create", "a.gba"},
       false,
       "--create 뒤에 값이 모자랍니다 (쓰는 법: --create ORIGINAL MODIFIED)"},
      {"option that needs another",
       {"--count", "3", "a.gba"},
       false,
       "--count에는 --output도 필요합니다"},
      {"options that exclude each other",
       {"--info", "--create", "a.gba", "b.gba"},
       false,
       "함께 쓸 수 없는 옵션입니다: --create, --info"},
      {"not a number", {"--level", "x"}, false, "--level에 줄 수 없는 값입니다: \"x\""},
      {"number out of range",
       {"--count", "12"},
       false,
       "--count의 값이 올바르지 않습니다: \"12\""},
      {"required option missing", {"a.gba"}, true, "꼭 필요한 옵션이 빠졌습니다: --key"},
      {"a valid line is not refused",
       {"--count", "3", "-o", "p.cpf", "a.gba"},
       false,
       "(accepted)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReasonFor(c.args, c.required), c.reason);
  }
}

// A positional has no dashes, so the reason names it as it was registered, under wording of its
// own for arguments.
TEST(UsageErrorReasonTest, RequiredArgumentIsNamed) {
  CLI::App app("", "prog");
  std::string rom;
  app.add_option("ROM", rom)->required();
  const char* argv[] = {"prog"};
  try {
    app.parse(1, argv);
    // Reached only if the parse throws nothing; without it an accepted line would pass the test
    // silently.
    ADD_FAILURE() << "accepted";
  } catch (const CLI::ParseError& error) {
    EXPECT_EQ(UsageErrorReason(app, error, {"prog"}), "빠진 인자가 있습니다: ROM");
  }
}

// What the job is asked for: --no-read-back cannot be seen from outside
// the program, so its reading is checked here.
TEST(ReadCommandLineTest, ForceAndNoReadBackReachTheJob) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool force;
    bool read_back;
  };
  // The flags stand before and after the ROM, and once before "--", to show that their place does
  // not matter. Without --no-read-back, read_back is true.
  const Case cases[] = {
      {"a ROM alone", {"rom.gba"}, false, true},
      {"--force", {"--force", "rom.gba"}, true, true},
      {"--no-read-back", {"rom.gba", "--no-read-back"}, false, false},
      {"both", {"--no-read-back", "--force", "--", "rom.gba"}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "orbent-patch");
    const CommandLineReading reading = ReadCommandLine(args, "");
    // An assertion that ends the test, since the lines below dereference `command`; err_text then
    // says why the line was refused.
    ASSERT_TRUE(reading.command.has_value()) << reading.err_text;
    EXPECT_EQ(reading.command->rom_path, "rom.gba");
    EXPECT_EQ(reading.command->force, c.force);
    EXPECT_EQ(reading.command->read_back, c.read_back);
  }
}

TEST(UsageErrorTextTest, GivesTheReasonTheUsageAndWhereTheHelpIs) {
  CLI::App app("", "prog");
  // Each string is one usage form. The second is indented by eight spaces, the width of "사용법: "
  // with its three double-width letters, so that both program names line up in a terminal.
  app.formatter(std::make_shared<KoreanFormatter>(
      std::vector<std::string>{"[--patch FILE] ROM", "--info"}));
  EXPECT_EQ(UsageErrorText(app, "알 수 없는 옵션입니다: --bogus"),
            "prog: 알 수 없는 옵션입니다: --bogus\n"
            "사용법: prog [--patch FILE] ROM\n"
            "        prog --info\n"
            "자세한 설명은 'prog --help'로 볼 수 있습니다.\n");
}

TEST(KoreanFormatterTest, HelpOfAnyOptionHasNoEnglishOfCli11) {
  CLI::App app("설명", "prog");
  Values values;
  // The required option is included so that its mark is printed too; the help is made without
  // parsing, so its absence is no error.
  Define(app, values, /*required=*/true);
  app.set_version_flag("--version", "prog 1", "버전");
  const std::string help = app.help();
  SCOPED_TRACE(help);
  for (const char* korean :
       {"설명\n", "사용법: prog [옵션] [ROM]\n", "\n인자:\n", "\n옵션:\n",
        "--key TEXT (필수)", "--create ORIGINAL MODIFIED", "함께 필요: --output",
        "함께 쓸 수 없음: --create"}) {
    EXPECT_NE(help.find(korean), std::string::npos) << korean;
  }
  // The search minds letter case, which is why "Options" and "OPTIONS" are both listed. No
  // description given to the sample options may contain one of these words.
  for (const char* english :
       {"Usage", "OPTIONS", "Positionals", "Options", "REQUIRED", "Needs", "Excludes",
        "required", "Print this help", "Display program version"}) {
    EXPECT_EQ(help.find(english), std::string::npos) << english;
  }
}

}  // namespace
}  // namespace orbent::cli
