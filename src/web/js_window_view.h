#pragma once

#include <emscripten/val.h>

#include <optional>
#include <string>

#include "window_view.h"

namespace orbent::web {

// The window's view as the page implements it in JavaScript: an object with
// a method of each WindowView name. Those that wait for the player (a box,
// the file chooser) or for the browser to paint return a Promise, which the
// module awaits, the C++ call suspended meanwhile (Asyncify); the page hands
// the controller nothing else until it settles, as a modal box's loop would.
class JsWindowView final : public ui::WindowView {
 public:
  explicit JsWindowView(emscripten::val page) : page_(std::move(page)) {}

  void ShowPage(std::string_view caption) override;
  std::string PageShown() const override;
  void SetEnabled(std::string_view control, bool enabled) override;
  void ShowRomPath(const std::string& path) override;
  void ShowHotspot(bool shown) override;
  void ShowMessage(std::string_view text) override;
  bool AskYesNo(std::string_view text) override;
  void ShowError(const std::exception& error) noexcept override;
  void ShowUnknownError() noexcept override;
  void Close() override;
  bool OpenBrowser(std::string_view url) override;
  std::optional<ui::RomFile> ChooseFile(const std::string& start) override;
  void SetProgressMax(int32_t max) override;
  void SetProgressPosition(int32_t position) override;

 private:
  emscripten::val page_;
};

// What a page's method returned, its Promise awaited if it is one.
emscripten::val Settled(emscripten::val returned);

}  // namespace orbent::web
