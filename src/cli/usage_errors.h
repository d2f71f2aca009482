#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace orbent::cli {

// Why CLI11 refused a command line, in Korean, on one line: an unknown
// option, an option without its value, an argument too many, a required
// option missing, two options that exclude each other, and so on. It goes by
// the error's type and finds the options concerned among `app`'s own, never
// by CLI11's English wording, so an option added later is named without a
// change here. `args` is the command line as given, the program's name
// first: it tells an unknown option from an argument too many that merely
// starts with a dash (after "--"). What the user typed is shown escaped
// (OnOneLine).
std::string UsageErrorReason(const CLI::App& app, const CLI::Error& error,
                             const std::vector<std::string>& args);

// What the program prints for any usage error: "<program>: <reason>", the
// usage lines of `app`'s formatter, and a line on where the full help is.
std::string UsageErrorText(const CLI::App& app, std::string_view reason);

}  // namespace orbent::cli
