/*
 * Declares the options of the command line once and turns an argument list into either a filled
 * CommandLine or a text with an exit status. CLI11 does the parsing and writes into a CommandLine
 * and a ParsedOptions bound to it by reference; the checks on combinations of options then run by
 * hand, since they depend on several values at once. A command is handed over only when they all
 * pass. The same declarations also serve to word a usage error for a caller that has only a
 * reason.
 */
#include "command_line.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <sstream>

#include "exit_codes.h"
#include "korean_formatter.h"
#include "orbent/patch_job.h"
#include "orbent/rom_title.h"
#include "usage_errors.h"

namespace orbent::cli {
namespace {

// Where CLI11 puts what it reads, and the options asked about afterwards.
struct ParsedOptions {
  // Kept for their count() after parsing: an option given with an empty value and one not given
  // both leave an empty string behind, and only the count tells them apart.
  CLI::Option* patch_option = nullptr;
  CLI::Option* create_option = nullptr;
  CLI::Option* output_option = nullptr;
  std::vector<std::string> create_paths;
  bool no_read_back = false;
};

// The Korean texts of the help; options added here get their help line and
// their usage errors in Korean through KoreanFormatter and UsageErrorReason.
void DefineCommandLine(CLI::App& app, const std::string& version_text, CommandLine& line,
                       ParsedOptions& parsed) {
  app.formatter(std::make_shared<KoreanFormatter>(std::vector<std::string>{
      "[--force] [--patch FILE] [--] ROM",
      "--info [--patch FILE]",
      "--create ORIGINAL MODIFIED -o PATCH",
      "--help | --version",
  }));
  app.description(std::string(ExpectedRomTitle) +
                  " 게임보이 어드밴스 롬파일을 가온마당의 한글판으로 패치합니다.\n"
                  "패치한 사본은 롬과 같은 폴더에 \"" +
                  std::string(PatchedRomFileName) +
                  "\"로 쓰이고,\n"
                  "롬 자체는 바뀌지 않습니다.");
  app.set_help_flag("-h,--help", "이 도움말을 보이고 끝냅니다");
  app.add_option("ROM", line.rom_path, "패치할 롬파일 (.gba 파일)")->type_name("");
  parsed.patch_option = app.add_option("--patch", line.patch_path,
                                       "내장 패치 대신 이 CPF 파일을 적용합니다")
                            ->type_name("FILE");
  app.add_flag("--force", line.force,
               "제목은 맞지만 번역의 원본 롬과 내용이 다른 롬파일도\n"
               "패치합니다 (다른 점은 표준 오류에 보입니다)");
  app.add_flag("--no-read-back", parsed.no_read_back,
               "쓴 파일을 디스크에서 다시 읽어 확인하지 않습니다\n"
               "(시간을 재는 용도로만 씁니다)");
  app.add_flag("--info", line.info,
               "패치의 크기, 대상 크기, 레코드 수, 데이터 바이트 수,\n"
               "SHA-256과, 번역의 원본 롬과 결과 롬의 크기, CRC32,\n"
               "SHA-1을 한 줄에 하나씩 보이고 끝냅니다");
  // With exactly two values taken, a third plain argument falls to ROM: "--create A B C" leaves C
  // in rom_path, which ReadCommandLine then refuses.
  parsed.create_option = app.add_option("--create", parsed.create_paths,
                                        "ORIGINAL을 MODIFIED로 바꾸는 CPF 패치를 만들어\n"
                                        "-o로 지정한 파일에 저장합니다")
                             ->expected(2)
                             // Names both values, so CLI11 adds no "x 2" after them.
                             ->option_text("ORIGINAL MODIFIED");
  parsed.output_option = app.add_option("-o,--output", line.created_patch_path,
                                        "--create로 만든 패치를 저장할 파일")
                             ->type_name("PATCH");
  app.set_version_flag("--version", version_text, "버전을 보이고 끝냅니다");
  app.footer(
      "'-'로 시작하는 롬 경로는 -- 뒤에 씁니다.\n"
      "\n"
      "종료 상태:\n"
      "  0  패치 성공 (--help, --version, --info를 마친 때도)\n"
      "  1  잘못된 롬: 제목이 " +
      std::string(ExpectedRomTitle) +
      "가 아닌 롬이나\n"
      "     이미 번역이 적용된 롬\n"
      "  2  잘못된 사용법\n"
      "  3  그 밖의 오류, 이유는 표준 오류에: 읽을 수 없는 롬이나 패치,\n"
      "     출력이 덮어쓸 롬이나 패치 파일, 실패한 쓰기\n"
      "  4  제목은 맞지만 번역의 원본 롬과 내용이 다른 롬\n"
      "     (--force 없이)");
  // The same options on every system: a path that starts with '/' is a path.
  app.allow_windows_style_options(false);
}

}  // namespace

CommandLineReading ReadCommandLine(const std::vector<std::string>& args,
                                   const std::string& version_text) {
  // The app holds references into line and parsed, so all three live side by side until parsing is
  // over.
  CLI::App app("", "orbent-patch");
  CommandLine line;
  ParsedOptions parsed;
  DefineCommandLine(app, version_text, line, parsed);
  app.failure_message([&args](const CLI::App* failed, const CLI::Error& error) {
    return UsageErrorText(*failed, UsageErrorReason(*failed, error, args));
  });

  CommandLineReading reading;
  // Borrowed pointers into args, whose first element CLI11 takes as the program's name and does
  // not parse as an argument.
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError& e) {
    std::ostringstream help;
    std::ostringstream error;
    // Help and version arrive as exceptions too, with code 0 and their text in the first stream.
    // Any other code puts the failure message in the second and becomes kExitUsage, whatever
    // CLI11's own number.
    int code = app.exit(e, help, error);
    reading.out_text = help.str();
    reading.err_text = error.str();
    reading.exit_status = code == 0 ? kExitOk : kExitUsage;
    return reading;
  }
  auto usage_error = [&](const char* reason) {
    reading.err_text = UsageErrorText(app, reason);
    reading.exit_status = kExitUsage;
    return reading;
  };
  // Catches an empty argument after --patch, which the path alone would show as no --patch at all.
  if (parsed.patch_option->count() > 0 && line.patch_path.empty()) {
    return usage_error("--patch에 파일 이름이 필요합니다");
  }
  line.create = parsed.create_option->count() > 0;
  if (line.create &&
      (line.info || !line.rom_path.empty() || parsed.patch_option->count() > 0)) {
    return usage_error("--create에는 롬파일, --patch, --info를 함께 지정하지 않습니다");
  }
  // Set before the next check, which reads it to learn whether --no-read-back was given.
  line.read_back = !parsed.no_read_back;
  if ((line.info || line.create) && (line.force || !line.read_back)) {
    return usage_error("--force와 --no-read-back은 롬파일을 패치할 때만 씁니다");
  }
  if (line.create && line.created_patch_path.empty()) {
    return usage_error("--create에는 -o PATCH로 패치를 저장할 파일을 지정해 주십시오");
  }
  // Asks the count and not the path, so that -o with an empty name is refused here as well.
  if (!line.create && parsed.output_option->count() > 0) {
    return usage_error("-o는 --create와 함께만 씁니다");
  }
  if (!line.create && !line.info && line.rom_path.empty()) {
    return usage_error("패치할 롬파일을 지정해 주십시오");
  }
  if (line.info && !line.rom_path.empty()) {
    return usage_error("--info에는 롬파일을 지정하지 않습니다");
  }
  // Both indices exist: parsing fails unless --create gets its two values, kept in the order
  // typed.
  if (line.create) {
    line.original_path = parsed.create_paths[0];
    line.modified_path = parsed.create_paths[1];
  }
  reading.command = std::move(line);
  return reading;
}

// Builds the full set of options without parsing, so that the text comes from the same definitions
// as ReadCommandLine's own errors; the version can stay empty because nothing asks for it.
std::string UsageErrorFor(std::string_view reason) {
  CLI::App app("", "orbent-patch");
  CommandLine line;
  ParsedOptions parsed;
  DefineCommandLine(app, "", line, parsed);
  return UsageErrorText(app, reason);
}

}  // namespace orbent::cli
