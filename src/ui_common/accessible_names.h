#pragma once

#include <string_view>

namespace orbent::ui {

// What a screen reader says for the window's controls (UTF-8). Each window
// gives every control of the layout tables the name found here, and the
// window itself kApplicationTitle.
//
// No two controls that can show at once share a name, with one exception: a
// label and the field it labels, since the label's text is the field's name.
// The roles follow the controls' kinds (window_layout.h); the one shape, the
// homepage corner over the picture, is a link.

// The spoken name of the control named `control` in the layout tables.
// Throws std::out_of_range when there is none, which is a mistake in the
// caller.
std::string_view AccessibleName(std::string_view control);

// The control that `label` (a kLabel) names, or "" when it names none.
std::string_view LabelledControl(std::string_view label);

// The key that opens the homepage, as the homepage link's keyboard shortcut
// is announced. It sits outside the tab order, which the pages keep as they
// are: the corner is a picture's part, not a field to tab through. F1 is the
// key a player tries for help, and the homepage is where help is (the bug
// board, the group's contact).
inline constexpr std::string_view kHomepageKeyName = "F1";

}  // namespace orbent::ui
