#pragma once

#include <string>
#include <string_view>

namespace orbent::ui {

// A message box's text with its lines broken so that none is wider than
// `max_width`, as `width_of` measures a run of the text (in the box's font,
// say). The boxes of Windows and Qt wrap a long line where they like, inside
// a word ("파일" / "에") or a file name; given lines that fit, they wrap none.
//
// A line breaks between words, at a space, which the break replaces. A word
// too wide for a line of its own (a long path) breaks after a path separator
// ("/" or "\"), which stays at the end of its line; a part still too wide,
// such as one long file name, is left whole. The text's own breaks ("\n" or
// "\r\n") stay, each line broken on its own; `newline` is what a new break
// inserts.
//
// Char is char (UTF-8), char16_t or wchar_t (UTF-16): a space, a separator
// and a line break are single units in each, never part of another
// character, so no character is ever split.
template <typename Char, typename WidthOf>
std::basic_string<Char> BreakMessageLines(std::basic_string_view<Char> text,
                                          int max_width, WidthOf width_of,
                                          std::basic_string_view<Char> newline) {
  using View = std::basic_string_view<Char>;
  using String = std::basic_string<Char>;
  constexpr auto npos = View::npos;
  static constexpr Char kSpace[] = {Char(' ')};
  static constexpr Char kSeparators[] = {Char('/'), Char('\\')};
  const View space(kSpace, 1);
  const View separators(kSeparators, 2);

  String out;
  String line;             // the line being filled
  bool line_used = false;  // whether it holds a word, even an empty one
  // Adds `piece` to the line, after `glue`; or, when the line would then be
  // too wide, ends the line and starts the next with `piece`.
  const auto place = [&](View piece, View glue) {
    if (line_used) {
      String longer = line;
      longer += glue;
      longer += piece;
      if (width_of(View(longer)) <= max_width) {
        line = std::move(longer);
        return;
      }
      out += line;
      out += newline;
    }
    line.assign(piece);
    line_used = true;
  };

  std::size_t line_start = 0;
  while (true) {
    const std::size_t line_end = text.find(Char('\n'), line_start);
    View source =
        text.substr(line_start, line_end == npos ? npos : line_end - line_start);
    const bool carriage_return = !source.empty() && source.back() == Char('\r');
    if (carriage_return) source.remove_suffix(1);

    std::size_t word_start = 0;
    while (true) {
      const std::size_t space_at = source.find(Char(' '), word_start);
      const View word =
          source.substr(word_start, space_at == npos ? npos : space_at - word_start);
      if (width_of(word) <= max_width || word.find_first_of(separators) == npos) {
        place(word, space);
      } else {
        View glue = space;
        for (std::size_t part_start = 0; part_start < word.size();) {
          const std::size_t separator = word.find_first_of(separators, part_start);
          const std::size_t part_end = separator == npos ? word.size() : separator + 1;
          place(word.substr(part_start, part_end - part_start), glue);
          glue = View();
          part_start = part_end;
        }
      }
      if (space_at == npos) break;
      word_start = space_at + 1;
    }

    out += line;
    line.clear();
    line_used = false;
    if (line_end == npos) break;
    if (carriage_return) out += Char('\r');
    out += Char('\n');
    line_start = line_end + 1;
  }
  return out;
}

}  // namespace orbent::ui
