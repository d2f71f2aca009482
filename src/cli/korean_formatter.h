#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace orbent::cli {

// CLI11's help in Korean: laid out as CLI11 lays it out, but every heading
// and every word CLI11 itself adds to an option ("REQUIRED", "Needs", ...)
// is Korean, for any option the program defines. What the program writes
// (its description, each option's, the footer) it writes in Korean; value
// names such as FILE stay as the program gives them, as on the man page. A
// CLI11 validator adds its own description to the value name ("INT in
// [1 - 9]"): give it a Korean one with Validator::description().
class KoreanFormatter : public CLI::Formatter {
 public:
  // `usage_forms`: the ways to call the program, each without the program's
  // name ("--info [--patch FILE]"), shown one a line after "사용법:". With
  // none, the usage line is CLI11's own, in Korean.
  explicit KoreanFormatter(std::vector<std::string> usage_forms = {});

  std::string make_usage(const CLI::App* app, std::string name) const override;
  // The program's description alone, and a blank line: CLI11 would add
  // English notes on how many options are required.
  std::string make_description(const CLI::App* app) const override;
  // A group's heading goes through the label table, so CLI11's default
  // group "Options" is shown as "옵션".
  std::string make_group(std::string group, bool is_positional,
                         std::vector<const CLI::Option*> opts) const override;

 private:
  std::vector<std::string> usage_forms_;
};

}  // namespace orbent::cli
