#pragma once

#include <emscripten/val.h>

#include <optional>
#include <string>
#include <vector>

#include "js_window_view.h"
#include "page_job.h"
#include "window_controller.h"

namespace orbent::web {

// The window's controller for the page's view: the page's events arrive
// here as the windows' do, each handler run through the controller's own
// error handler, and Patch runs the page's job. Its methods are the page's
// whole way in (bindings.cpp).
class PageController {
 public:
  // `page`: the page's view object (JsWindowView, PageFiles).
  explicit PageController(emscripten::val page);

  void FormCreate();
  bool MayClose() const { return controller_.MayClose(); }
  void FormClose() { controller_.FormClose(); }
  bool TermsGateWaiting() const { return controller_.TermsGateWaiting(); }
  void TermsPaneChanged(bool scrolls, bool last_line_shown);
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Button5Click();
  bool JobRunning() const { return controller_.JobRunning(); }
  bool TakesDrop() const { return controller_.TakesDrop(); }
  // `items`: an array of {kind: "file" | "folder" | "noFile", path}. The
  // ROM as {path, exact}, or null.
  emscripten::val DroppedRom(emscripten::val items) const;
  void DropRom(emscripten::val items);
  // (x, y) in the window's design pixels; the hotspot is Shape1's place.
  void Image1MouseMove(int x, int y);
  void Shape1MouseDown();

 private:
  JsWindowView view_;
  PageFiles files_;
  ui::WindowController controller_;
};

}  // namespace orbent::web
