// What the page sees of the module: the window's tables and the controller.

#include <emscripten/bind.h>

#include "page_controller.h"
#include "window_tables.h"

// Registers with Embind the names through which JavaScript reaches the module: one function that
// returns the window's tables, and the controller class, constructed from the page's view object.
// The quoted names are what the page's script calls, so changing one breaks the page at run time
// while the C++ still compiles. A controller made from JavaScript lives on the C++ heap until the
// script calls its delete().
EMSCRIPTEN_BINDINGS(orbent_page) {
  using orbent::web::PageController;
  emscripten::function("windowTables", &orbent::web::WindowTables);
  emscripten::class_<PageController>("PageController")
      .constructor<emscripten::val>()
      .function("FormCreate", &PageController::FormCreate)
      .function("MayClose", &PageController::MayClose)
      .function("FormClose", &PageController::FormClose)
      .function("TermsGateWaiting", &PageController::TermsGateWaiting)
      .function("TermsPaneChanged", &PageController::TermsPaneChanged)
      .function("Button1Click", &PageController::Button1Click)
      .function("Button2Click", &PageController::Button2Click)
      .function("Button3Click", &PageController::Button3Click)
      .function("Button4Click", &PageController::Button4Click)
      .function("Button5Click", &PageController::Button5Click)
      .function("JobRunning", &PageController::JobRunning)
      .function("TakesDrop", &PageController::TakesDrop)
      .function("DroppedRom", &PageController::DroppedRom)
      .function("DropRom", &PageController::DropRom)
      .function("Image1MouseMove", &PageController::Image1MouseMove)
      .function("Shape1MouseDown", &PageController::Shape1MouseDown);
}
