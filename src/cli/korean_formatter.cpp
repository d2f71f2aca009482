#include "korean_formatter.h"

#include <utility>

namespace orbent::cli {

namespace {

// The first column of the usage lines: "사용법: " is eight columns wide on a
// terminal (a Hangul syllable takes two).
constexpr const char* kUsageIndent = "        ";

}  // namespace

KoreanFormatter::KoreanFormatter(std::vector<std::string> usage_forms)
    : usage_forms_(std::move(usage_forms)) {
  // Every label CLI11 2.x asks for by name.
  label("Usage", "사용법");
  label("OPTIONS", "옵션");
  label("SUBCOMMAND", "명령");
  label("SUBCOMMANDS", "명령");
  label("Positionals", "인자");
  label("Options", "옵션");
  label("REQUIRED", "(필수)");
  label("Env", "환경 변수");
  // CLI11 puts the colon after these two itself.
  label("Needs", "함께 필요");
  label("Excludes", "함께 쓸 수 없음");
}

std::string KoreanFormatter::make_usage(const CLI::App* app, std::string name) const {
  if (usage_forms_.empty()) return CLI::Formatter::make_usage(app, std::move(name));
  std::string usage;
  for (const std::string& form : usage_forms_) {
    usage += usage.empty() ? get_label("Usage") + ": " : std::string(kUsageIndent);
    usage += name + " " + form + "\n";
  }
  return usage;
}

std::string KoreanFormatter::make_description(const CLI::App* app) const {
  const std::string& description = app->get_description();
  return description.empty() ? std::string() : description + "\n\n";
}

std::string KoreanFormatter::make_group(std::string group, bool is_positional,
                                        std::vector<const CLI::Option*> opts) const {
  return CLI::Formatter::make_group(get_label(group), is_positional, std::move(opts));
}

}  // namespace orbent::cli
