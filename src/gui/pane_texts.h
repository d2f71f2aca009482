#pragma once

#include <QString>

namespace orbent::gui {

// The texts of the three panes, lines separated by "\n". Some lines end in a
// space on purpose; keep them when editing.
QString TermsText();    // RichEdit1, 14 lines: long enough to need scrolling
QString NoticeText();   // RichEdit2, 16 lines
QString ReleaseText();  // RichEdit3, 9 lines

}  // namespace orbent::gui
