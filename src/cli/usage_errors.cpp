/*
 * Turns a CLI11 parse error into a one-line Korean reason and builds the full text printed for it.
 * UsageErrorReason picks the wording by the error's type; for arguments that could not be placed
 * it reads the app's leftovers, for other errors it searches the message for the names of the
 * app's options. UsageErrorText then puts the program name before a reason and adds the usage and
 * a pointer to the help.
 */
#include "usage_errors.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "terminal_text.h"

namespace orbent::cli {

namespace {

// The characters that may stand next to an option's name in a message. They keep "--out" from
// being found inside "--output".
bool EndsName(char c) { return c == ' ' || c == ':' || c == ',' || c == '[' || c == ']'; }

// The options of `app` that `message` names, in the order it names them.
// CLI11 writes an option into its messages by Option::get_name(), as it is.
std::vector<const CLI::Option*> OptionsNamedIn(const CLI::App& app,
                                               std::string_view message) {
  std::vector<std::pair<size_t, const CLI::Option*>> found;
  for (const CLI::Option* option : app.get_options()) {
    const std::string name = option->get_name();
    if (name.empty()) continue;
    // A hit inside a longer name is passed over and the search goes on one character later. The
    // first hit that stands alone counts, so an option is listed once however often it is named.
    for (size_t at = message.find(name); at != std::string_view::npos;
         at = message.find(name, at + 1)) {
      const size_t end = at + name.size();
      if ((at == 0 || EndsName(message[at - 1])) &&
          (end == message.size() || EndsName(message[end]))) {
        found.emplace_back(at, option);
        break;
      }
    }
  }
  // The options were collected in the app's order; callers rely on the message's order, where the
  // first one named is the one at fault.
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<const CLI::Option*> options;
  for (const auto& [at, option] : found) options.push_back(option);
  return options;
}

std::string Quoted(std::string_view arg) { return "\"" + OnOneLine(arg) + "\""; }

// The separator depends on `joined` being empty, which works because no item passed in is an empty
// string.
std::string Joined(const std::vector<std::string>& items) {
  std::string joined;
  for (const std::string& item : items) joined += (joined.empty() ? "" : ", ") + item;
  return joined;
}

// Arguments CLI11 could not place: options it does not know, and arguments
// beyond the ones the program takes.
std::string ExtrasReason(const CLI::App& app, const std::vector<std::string>& args) {
  // The program's name is skipped, so only real arguments are searched.
  const auto first = args.empty() ? args.begin() : args.begin() + 1;
  const auto end_of_options = std::find(first, args.end(), std::string("--"));
  std::vector<std::string> unknown;
  std::vector<std::string> surplus;
  for (const std::string& extra : app.remaining()) {
    // CLI11 keeps the end of options among what it did not place.
    if (extra == "--") continue;
    // In `prog -- -x` the "-x" comes after "--", is not found before it and counts as surplus. A
    // lone "-" is surplus too.
    const bool option = extra.size() > 1 && extra[0] == '-' &&
                        std::find(first, end_of_options, extra) != end_of_options;
    if (option) {
      unknown.push_back(OnOneLine(extra));
    } else {
      surplus.push_back(Quoted(extra));
    }
  }
  // Unknown options are reported first; surplus arguments are mentioned only when there are none.
  if (!unknown.empty()) return "알 수 없는 옵션입니다: " + Joined(unknown);
  if (!surplus.empty()) return "인자가 너무 많습니다: " + Joined(surplus);
  return "명령줄을 이해할 수 없습니다";
}

// How the option is written with its value, as the help shows it.
std::string WrittenWithValue(const CLI::Option& option) {
  // Text set for the option itself wins over its type name. When both are empty the name stands
  // alone.
  const std::string& value = option.get_option_text().empty() ? option.get_type_name()
                                                              : option.get_option_text();
  return value.empty() ? option.get_name() : option.get_name() + " " + value;
}

std::string ValueCountReason(const CLI::Option& option) {
  // A negative maximum must not reach the cast, which would make it a huge count, so the "too
  // many" check is skipped for it.
  const int most = option.get_items_expected_max();
  if (most >= 0 && option.results().size() > static_cast<size_t>(most)) {
    return option.get_name() + "에 값이 너무 많습니다";
  }
  const char* what =
      option.results().empty() ? " 뒤에 값이 없습니다" : " 뒤에 값이 모자랍니다";
  return option.get_name() + what + " (쓰는 법: " + WrittenWithValue(option) + ")";
}

// `reason`, then the values the option was given, when CLI11 kept them.
std::string WithValues(std::string reason, const CLI::Option& option) {
  std::vector<std::string> values;
  for (const std::string& value : option.results()) values.push_back(Quoted(value));
  if (!values.empty()) reason += ": " + Joined(values);
  return reason;
}

std::string RequiredReason(const CLI::Option& option) {
  return option.get_positional() ? "빠진 인자가 있습니다: " + option.get_name()
                                 : "꼭 필요한 옵션이 빠졌습니다: " + option.get_name();
}

}  // namespace

std::string UsageErrorReason(const CLI::App& app, const CLI::Error& error,
                             const std::vector<std::string>& args) {
  // This type is handled before the message is searched, since its reason comes from
  // app.remaining() and `args`.
  if (dynamic_cast<const CLI::ExtrasError*>(&error)) return ExtrasReason(app, args);
  const std::vector<const CLI::Option*> named = OptionsNamedIn(app, error.what());
  if (dynamic_cast<const CLI::RequiredError*>(&error)) {
    return named.empty() ? std::string("꼭 필요한 옵션이 빠졌습니다")
                         : RequiredReason(*named.front());
  }
  if (dynamic_cast<const CLI::ExcludesError*>(&error) && named.size() >= 2) {
    return "함께 쓸 수 없는 옵션입니다: " + named[0]->get_name() + ", " +
           named[1]->get_name();
  }
  if (dynamic_cast<const CLI::RequiresError*>(&error) && named.size() >= 2) {
    return named[0]->get_name() + "에는 " + named[1]->get_name() + "도 필요합니다";
  }
  // Errors that concern one option go by the first one named. An exclusion or requirement error
  // with fewer than two names found matches nothing here and gets the general sentence at the end.
  if (!named.empty()) {
    const CLI::Option& option = *named.front();
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error))
      return ValueCountReason(option);
    if (dynamic_cast<const CLI::ConversionError*>(&error)) {
      return WithValues(option.get_name() + "에 줄 수 없는 값입니다", option);
    }
    if (dynamic_cast<const CLI::ValidationError*>(&error)) {
      return WithValues(option.get_name() + "의 값이 올바르지 않습니다", option);
    }
  }
  return "명령줄을 이해할 수 없습니다";
}

std::string UsageErrorText(const CLI::App& app, std::string_view reason) {
  const std::string& program = app.get_name();
  std::string text = program + ": " + std::string(reason) + "\n";
  // make_usage belongs to CLI::Formatter, not to its base class, so an app with another kind of
  // formatter gets no usage lines.
  if (const auto formatter =
          std::dynamic_pointer_cast<CLI::Formatter>(app.get_formatter())) {
    text += formatter->make_usage(&app, program);
  }
  // Null when the app has no help option; the closing line is then left out.
  if (const CLI::Option* help = app.get_help_ptr()) {
    text +=
        "자세한 설명은 '" + program + " " + help->get_name() + "'로 볼 수 있습니다.\n";
  }
  return text;
}

}  // namespace orbent::cli
