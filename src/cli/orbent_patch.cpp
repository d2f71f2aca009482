// orbent-patch: the command-line front end. It runs the same patch job as the
// window and prints what the window would show: the outcome on stdout, every
// refusal and failure on stderr.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "console.h"
#include "console_sinks.h"
#include "create_command.h"
#include "exit_codes.h"
#include "korean_formatter.h"
#include "orbent/apply_patch.h"
#include "orbent/build_info.h"
#include "orbent/cpf_patch.h"
#include "orbent/errors.h"
#include "orbent/patch_job.h"
#include "orbent/patch_store.h"
#include "orbent/rom_title.h"
#include "patch_info.h"
#include "terminal_text.h"
#include "usage_errors.h"

namespace orbent::cli {
namespace {

constexpr const char* kProgram = "orbent-patch: ";

std::string VersionText() {
  std::string text = std::string("orbent-patch ") + ProgramVersion();
  if (EmbeddedPatchIsStandIn()) text += std::string("\n") + kStandInNotice;
  return text;
}

void PrintInfo(const std::string& patch_path, ConsoleWriter& out) {
  std::string info;
  if (patch_path.empty()) {
    info = DescribePatch(EmbeddedPatch(), "embedded");
    if (EmbeddedPatchIsStandIn()) {
      info += std::string("stand-in: ") + kStandInNotice + "\n";
    }
  } else {
    std::vector<uint8_t> bytes = ReadPatchFile(patch_path);
    RequireCpfMagic(bytes, patch_path);
    info = DescribePatch(bytes, OnOneLine(patch_path));
  }
  out.WriteLine(stdout, info);
}

int Patch(const std::string& rom_path, const std::string& patch_path,
          ConsoleProgress& progress, ConsoleWriter& out) {
  if (patch_path.empty() && EmbeddedPatchIsStandIn()) {
    // A notice only: one that cannot be written changes nothing of the
    // outcome, so its writer's failure is not the job's.
    ConsoleWriter notice;
    notice.WriteLine(stderr, std::string(kProgram) + kStandInNotice);
  }
  CollectedMessages messages;
  PatchJobOptions options;
  options.patch_path = patch_path;
  options.unreadable_rom_is_error = true;
  PatchJobResult result = RunPatchJobDetailed(rom_path, progress, messages, options);

  if (result.outcome == PatchJobOutcome::Finished) {
    progress.Complete();
    progress.EndLine();
    // The window's message, a line each: the path may itself hold a line
    // break, which must show as such, not split the message.
    out.WriteLine(stdout, kPatchSucceededMessage);
    out.WriteLine(stdout, OnOneLine(result.output_path));
    return kExitOk;
  }
  progress.EndLine();
  for (const std::string& text : messages.texts) {
    out.WriteLine(stderr, kProgram + OnOneLine(text));
  }
  if (result.refusal != Refusal::kWrongTitle) return kExitError;
  out.WriteLine(stderr,
                "  롬의 제목 (0xA0): \"" + QuotableTitle(result.found_title) + "\"");
  out.WriteLine(stderr, "  필요한 제목: \"" + std::string(ExpectedRomTitle) + "\"");
  return kExitWrongRom;
}

// What the user asked for.
struct CommandLine {
  std::string rom_path;
  std::string patch_path;
  bool info = false;
  std::vector<std::string> create_paths;
  std::string created_patch_path;
  CLI::Option* patch_option = nullptr;
  CLI::Option* create_option = nullptr;
  CLI::Option* output_option = nullptr;
};

// The Korean texts of the help; options added here get their help line and
// their usage errors in Korean through KoreanFormatter and UsageErrorReason.
void DefineCommandLine(CLI::App& app, CommandLine& line) {
  app.formatter(std::make_shared<KoreanFormatter>(std::vector<std::string>{
      "[--patch FILE] [--] ROM",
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
  line.patch_option = app.add_option("--patch", line.patch_path,
                                     "내장 패치 대신 이 CPF 파일을 적용합니다")
                          ->type_name("FILE");
  app.add_flag("--info", line.info,
               "패치의 크기, 대상 크기, 레코드 수, 데이터 바이트 수와\n"
               "SHA-256을 한 줄에 하나씩 보이고 끝냅니다");
  line.create_option = app.add_option("--create", line.create_paths,
                                      "ORIGINAL을 MODIFIED로 바꾸는 CPF 패치를 만들어\n"
                                      "-o로 지정한 파일에 저장합니다")
                           ->expected(2)
                           // Names both values, so CLI11 adds no "x 2" after them.
                           ->option_text("ORIGINAL MODIFIED");
  line.output_option = app.add_option("-o,--output", line.created_patch_path,
                                      "--create로 만든 패치를 저장할 파일")
                           ->type_name("PATCH");
  app.set_version_flag("--version", VersionText(), "버전을 보이고 끝냅니다");
  app.footer(
      "'-'로 시작하는 롬 경로는 -- 뒤에 씁니다.\n"
      "\n"
      "종료 상태:\n"
      "  0  패치 성공 (--help, --version, --info를 마친 때도)\n"
      "  1  잘못된 롬: 롬의 제목이 " +
      std::string(ExpectedRomTitle) +
      "가 아님\n"
      "  2  잘못된 사용법\n"
      "  3  그 밖의 오류, 이유는 표준 오류에: 읽을 수 없는 롬이나 패치,\n"
      "     출력이 덮어쓸 롬이나 패치 파일, 실패한 쓰기");
  // The same options on every system: a path that starts with '/' is a path.
  app.allow_windows_style_options(false);
}

}  // namespace

int RunOrbentPatch(const std::vector<std::string>& args) {
  CLI::App app("", "orbent-patch");
  CommandLine line;
  DefineCommandLine(app, line);
  app.failure_message([&args](const CLI::App* failed, const CLI::Error& error) {
    return UsageErrorText(*failed, UsageErrorReason(*failed, error, args));
  });

  ConsoleWriter out;
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError& e) {
    // Through WriteText, so the Korean shows on a Windows console.
    std::ostringstream help;
    std::ostringstream error;
    int code = app.exit(e, help, error);
    WriteText(stdout, help.str());
    WriteText(stderr, error.str());
    return code == 0 ? kExitOk : kExitUsage;
  }
  auto usage_error = [&](const char* reason) {
    WriteText(stderr, UsageErrorText(app, reason));
    return kExitUsage;
  };
  if (line.patch_option->count() > 0 && line.patch_path.empty()) {
    return usage_error("--patch에 파일 이름이 필요합니다");
  }
  const bool create = line.create_option->count() > 0;
  if (create && (line.info || !line.rom_path.empty() || line.patch_option->count() > 0)) {
    return usage_error("--create에는 롬파일, --patch, --info를 함께 지정하지 않습니다");
  }
  if (create && line.created_patch_path.empty()) {
    return usage_error("--create에는 -o PATCH로 패치를 저장할 파일을 지정해 주십시오");
  }
  if (!create && line.output_option->count() > 0) {
    return usage_error("-o는 --create와 함께만 씁니다");
  }
  if (!create && !line.info && line.rom_path.empty()) {
    return usage_error("패치할 롬파일을 지정해 주십시오");
  }
  if (line.info && !line.rom_path.empty()) {
    return usage_error("--info에는 롬파일을 지정하지 않습니다");
  }
  const std::string& rom_path = line.rom_path;
  const std::string& patch_path = line.patch_path;
  const bool info = line.info;

  ConsoleProgress progress(stderr, IsTerminal(stderr), out);
  int status = kExitError;
  try {
    if (create) {
      status = CreatePatch(line.create_paths[0], line.create_paths[1],
                           line.created_patch_path, progress, out);
    } else if (info) {
      PrintInfo(patch_path, out);
      status = kExitOk;
    } else {
      status = Patch(rom_path, patch_path, progress, out);
    }
  } catch (const std::bad_alloc&) {
    progress.EndLine();
    out.WriteLine(stderr, kProgram + OutOfMemoryText());
    return kExitError;
  } catch (const std::exception& e) {
    progress.EndLine();
    out.WriteLine(stderr, std::string(kProgram) + OnOneLine(e.what()));
    return kExitError;
  }
  if (!out.error().empty()) {
    WriteText(stderr,
              std::string(kProgram) + "메시지를 쓸 수 없습니다: " + out.error() + "\n");
    return kExitError;
  }
  return status;
}

int RefuseCommandLine(std::string_view reason) {
  CLI::App app("", "orbent-patch");
  CommandLine line;
  DefineCommandLine(app, line);
  WriteText(stderr, UsageErrorText(app, reason));
  return kExitUsage;
}

}  // namespace orbent::cli
