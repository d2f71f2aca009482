#pragma once

#include <emscripten/val.h>

namespace orbent::web {

// Everything the page draws, from the tables every window of the program is
// built from (src/ui_common) and the page's own texts, as one plain object:
// the controls by page with their places, captions and spoken names, the
// colours, the font, the background pictures, the homepage and the texts of
// the page's boxes. The page writes none of them again.
emscripten::val WindowTables();

}  // namespace orbent::web
