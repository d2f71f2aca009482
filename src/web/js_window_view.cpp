/*
 * Forwards each request of the window controller to the page's JavaScript object, calling the
 * method by name. Calls that may have to wait pass their result through Settled, which suspends
 * the C++ caller until a Promise resolves; the others use the result at once. Views are copied
 * into std::string, which Embind turns into a JavaScript string.
 */
#include "js_window_view.h"

#include "error_box_text.h"
#include "window_texts.h"

namespace orbent::web {

using emscripten::val;

val Settled(val returned) {
  // Only a Promise suspends the module: a method that had nothing to wait
  // for costs no round trip through the browser's event loop.
  if (returned.instanceof (val::global("Promise"))) return returned.await();
  return returned;
}

void JsWindowView::ShowPage(std::string_view caption) {
  page_.call<void>("ShowPage", std::string(caption));
}

std::string JsWindowView::PageShown() const {
  return page_.call<std::string>("PageShown");
}

void JsWindowView::SetEnabled(std::string_view control, bool enabled) {
  page_.call<void>("SetEnabled", std::string(control), enabled);
}

void JsWindowView::ShowRomPath(const std::string& path) {
  page_.call<void>("ShowRomPath", path);
}

void JsWindowView::ShowHotspot(bool shown) { page_.call<void>("ShowHotspot", shown); }

void JsWindowView::ShowMessage(std::string_view text) {
  Settled(page_.call<val>("ShowMessage", std::string(text)));
}

bool JsWindowView::AskYesNo(std::string_view text) {
  // The Promise must be settled before the conversion: as an object it is truthy, and would read
  // as yes.
  return Settled(page_.call<val>("AskYesNo", std::string(text))).as<bool>();
}

void JsWindowView::ShowError(const std::exception& error) noexcept {
  Settled(page_.call<val>("ShowError", ui::ErrorBoxText(error)));
}

void JsWindowView::ShowUnknownError() noexcept {
  Settled(page_.call<val>("ShowError", std::wstring(ui::kUnknownFailureBoxText)));
}

void JsWindowView::Close() { page_.call<void>("Close"); }

bool JsWindowView::OpenBrowser(std::string_view url) {
  return page_.call<bool>("OpenBrowser", std::string(url));
}

std::optional<ui::RomFile> JsWindowView::ChooseFile(const std::string& start) {
  const val chosen = Settled(page_.call<val>("ChooseFile", start));
  // Checked before the fields are read, since null and undefined have no properties.
  if (chosen.isNull() || chosen.isUndefined()) return std::nullopt;
  return ui::RomFile{chosen["path"].as<std::string>(), chosen["exact"].as<bool>()};
}

void JsWindowView::SetProgressMax(int32_t max) {
  page_.call<void>("SetProgressMax", max);
}

void JsWindowView::SetProgressPosition(int32_t position) {
  // Waiting here gives the browser its chance to paint while the job is still running.
  Settled(page_.call<val>("SetProgressPosition", position));
}

}  // namespace orbent::web
