#pragma once

// Texts made safe to print: a name the user gave us (a folder, a file, a
// cartridge title) may hold bytes that a terminal would obey rather than
// show, such as an escape sequence that rewrites its title or clears it, or
// a line break that splits one message in two.

#include <string>
#include <string_view>

namespace orbent::cli {

// `text` on one line: valid UTF-8 as it is, but control characters (C0, DEL,
// C1) and bytes that are not UTF-8 as \xNN. A text that needs no escape
// comes back unchanged, so escaping twice changes nothing.
std::string OnOneLine(std::string_view text);

// A cartridge title for showing between double quotes: printable ASCII as it
// is, any other byte, the quote and the backslash as \xNN.
std::string QuotableTitle(std::string_view title);

}  // namespace orbent::cli
