#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace orbent::ui {

// The text the error box shows for an error's message (UTF-8): a full stop is
// added when the last character sorts after ".", so a bare platform phrase
// such as "File access denied" reads as a sentence, while a text that already
// ends in ".", "!", ")" or a space is left as it is. Every character outside
// ASCII sorts after ".", and so does the last byte of its UTF-8 form, which is
// all this looks at. An empty text stays empty.
std::string ErrorBoxText(std::string_view message);

// The error box's text for an error that ended a handler: its message, but
// the Korean words for running out of memory instead of the library's own.
std::string ErrorBoxText(const std::exception& error);

}  // namespace orbent::ui
