#include "window_controller.h"

#include "homepage_url.h"
#include "orbent/patch_job.h"
#include "orbent/sinks.h"
#include "page_flow.h"
#include "window_texts.h"

namespace orbent::ui {

namespace {

// The view's progress bar as the engine's ProgressSink.
class ViewProgressSink final : public orbent::ProgressSink {
 public:
  explicit ViewProgressSink(WindowView& view) : view_(view) {}
  void SetMax(int32_t max) override { view_.SetProgressMax(max); }
  void SetPosition(int32_t position) override { view_.SetProgressPosition(position); }

 private:
  WindowView& view_;
};

// The view's message box as the engine's MessageSink.
class ViewMessageSink final : public orbent::MessageSink {
 public:
  explicit ViewMessageSink(WindowView& view) : view_(view) {}
  void ShowMessage(const std::string& text) override { view_.ShowMessage(text); }

 private:
  WindowView& view_;
};

}  // namespace

void WindowController::FormCreate() { view_.ShowPage(kTermsPage); }

void WindowController::FormClose() { form_closing_ = true; }

void WindowController::TermsScrolledToEnd() {
  if (!TermsGateWaiting()) return;
  view_.SetEnabled("Button1", true);
  view_.SetEnabled("Button2", true);
  terms_unlocked_ = true;
}

void WindowController::Button1Click() { view_.ShowPage(kNoticePage); }

void WindowController::Button2Click() { view_.Close(); }

void WindowController::Button3Click() {
  view_.ShowPage(kPatchPage);
  if (rom_given_at_start_) {
    TakeRom(*rom_given_at_start_);
    rom_given_at_start_.reset();
  }
}

void WindowController::Button4Click() {
  if (const std::optional<RomFile> rom = view_.ChooseFile()) TakeRom(*rom);
}

bool WindowController::TakesDrop() const {
  return PageTakesDroppedFile(view_.PageShown());
}

void WindowController::DropRom(const RomFile& rom) {
  if (TakesDrop()) TakeRom(rom);
}

void WindowController::RomGivenAtStart(const RomFile& rom) {
  if (TakesDrop()) {
    TakeRom(rom);
  } else {
    rom_given_at_start_ = rom;
  }
}

void WindowController::TakeRom(const RomFile& rom) {
  // The engine must be given the very file the user chose, or none: a
  // U+FFFD in a name's place could name another file.
  rom_path_ = rom.exact ? rom.path : std::string();
  view_.ShowRomPath(rom.path);
  view_.SetEnabled("Button5", rom.exact);
  if (!rom.exact) view_.ShowMessage(kUnusableNameMessage);
}

void WindowController::Button5Click() {
  ViewProgressSink progress(view_);
  ViewMessageSink messages(view_);
  // The path as taken, not Edit1's text, which shows it and may differ.
  const PatchJobOutcome outcome = RunPatchJob(rom_path_, progress, messages);
  // WrongRom and the like leave the window as it is, for another ROM.
  if (outcome == PatchJobOutcome::Finished) {
    view_.SetEnabled("Button5", false);
    view_.Close();
  }
}

void WindowController::Image1MouseMove(const Rect& hotspot, int x, int y) {
  view_.ShowHotspot(HotspotShows(hotspot, x, y));
}

void WindowController::Shape1MouseDown() {
  if (!view_.OpenBrowser(HomepageUrl)) view_.ShowMessage(kBrowserFailedMessage);
}

}  // namespace orbent::ui
