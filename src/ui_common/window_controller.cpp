#include "window_controller.h"

#include <optional>

#include "homepage_url.h"
#include "page_flow.h"
#include "window_texts.h"

namespace orbent::ui {

namespace {

// The view's progress bar as the engine's ProgressSink, at the pace a bar
// can show. The engine reports every record, thousands a job, and each
// report the view hears costs a repaint and a look at the window's messages:
// the view hears of the first position of each whole percent, and of the
// latest one whenever the user is about to be shown something, so the bar
// is never behind a message.
class ViewProgressSink final : public orbent::ProgressSink {
 public:
  explicit ViewProgressSink(WindowView& view) : view_(view) {}
  void SetMax(int32_t max) override {
    max_ = max;
    shown_percent_ = -1;
    shown_ = latest_ = std::nullopt;
    view_.SetProgressMax(max);
  }
  void SetPosition(int32_t position) override {
    latest_ = position;
    const int percent = ProgressPercent(position, max_);
    if (percent != shown_percent_) {
      shown_percent_ = percent;
      Show(position);
    }
  }
  // Shows the latest position if the view has not had it yet.
  void CatchUp() {
    if (latest_ && latest_ != shown_) Show(*latest_);
  }

 private:
  void Show(int32_t position) {
    shown_ = position;
    view_.SetProgressPosition(position);
  }

  WindowView& view_;
  int32_t max_ = 0;
  int shown_percent_ = -1;
  std::optional<int32_t> shown_;
  std::optional<int32_t> latest_;
};

// The view's message and question boxes as the engine's MessageSink; the bar
// catches up first, so it shows how far the job got when the user is asked.
class ViewMessageSink final : public orbent::MessageSink {
 public:
  ViewMessageSink(WindowView& view, ViewProgressSink& progress)
      : view_(view), progress_(progress) {}
  void ShowMessage(const std::string& text) override {
    progress_.CatchUp();
    view_.ShowMessage(text);
  }
  // The finding, then the window's question. A "no" makes the job return
  // WrongRom without a message of its own: the user has just answered, and
  // the window stays for another ROM.
  bool AskToPatchAnyway(const std::string& finding) override {
    progress_.CatchUp();
    return view_.AskYesNo(finding + "\n\n" + std::string(kPatchAnywayQuestion));
  }

 private:
  WindowView& view_;
  ViewProgressSink& progress_;
};

}  // namespace

void WindowController::FormCreate() { view_.ShowPage(kTermsPage); }

void WindowController::FormClose() { form_closing_ = true; }

void WindowController::TermsPaneChanged(const TermsPaneState& pane) {
  if (!TermsGateWaiting() || !pane.scrolls || !pane.last_line_shown) return;
  view_.SetEnabled("Button1", true);
  view_.SetEnabled("Button2", true);
  terms_unlocked_ = true;
}

void WindowController::Button1Click() {
  if (Busy()) return;
  view_.ShowPage(kNoticePage);
}

void WindowController::Button2Click() {
  if (Busy()) return;
  view_.Close();
}

void WindowController::Button3Click() {
  if (Busy()) return;
  view_.ShowPage(kPatchPage);
  if (rom_given_at_start_) {
    TakeRom(*rom_given_at_start_);
    rom_given_at_start_.reset();
  }
}

void WindowController::Button4Click() {
  if (Busy()) return;
  if (const std::optional<RomFile> rom = view_.ChooseFile(rom_shown_)) TakeRom(*rom);
}

bool WindowController::TakesDrop() const {
  return !Busy() && PageTakesDroppedFile(view_.PageShown());
}

std::optional<RomFile> WindowController::DroppedRom(
    const std::vector<DroppedItem>& dropped) const {
  // Of several files none is the ROM more than another.
  if (!TakesDrop() || dropped.size() != 1) return std::nullopt;
  if (dropped.front().kind != DroppedItem::Kind::kFile) return std::nullopt;
  return dropped.front().rom;
}

void WindowController::DropRom(const std::vector<DroppedItem>& dropped) {
  if (const std::optional<RomFile> rom = DroppedRom(dropped)) TakeRom(*rom);
}

void WindowController::RomGivenAtStart(const DroppedItem& given) {
  if (given.kind != DroppedItem::Kind::kFile) return;
  if (TakesDrop()) {
    TakeRom(given.rom);
  } else {
    rom_given_at_start_ = given.rom;
  }
}

void WindowController::TakeRom(const RomFile& rom) {
  // The engine must be given the very file the user chose, or none: a
  // U+FFFD in a name's place could name another file.
  rom_path_ = rom.exact ? rom.path : std::string();
  rom_shown_ = rom.path;
  view_.ShowRomPath(rom.path);
  view_.SetEnabled("Button5", rom.exact);
  if (!rom.exact) view_.ShowMessage(kUnusableNameMessage);
}

void WindowController::Button5Click() {
  // A press of Patch that came through while the job runs would start a
  // second job over the first.
  if (Busy()) return;
  // The path as taken, not Edit1's text, which shows it and may differ. The
  // job has a copy of its own: the engine reads the path more than once
  // (the title, the output's folder, the ROM it opens), and the window
  // handles events between those reads; patching one ROM into another's
  // output must not depend on none of them changing rom_path_.
  const std::string rom_path = rom_path_;
  ViewProgressSink progress(view_);
  ViewMessageSink messages(view_, progress);
  const PatchJobOutcome outcome = [&] {
    job_running_ = true;
    struct Ended {
      bool& running;
      ~Ended() { running = false; }
    } ended{job_running_};
    return job_(rom_path, progress, messages);
  }();
  // WrongRom, whatever refused it (the ROM, or the user's "no" to the
  // question), leaves the window as it is, for another ROM.
  if (outcome == PatchJobOutcome::Finished) {
    job_finished_ = true;
    view_.SetEnabled("Button5", false);
    view_.Close();
  }
}

void WindowController::Image1MouseMove(const Rect& hotspot, int x, int y) {
  view_.ShowHotspot(HotspotShows(hotspot, x, y));
}

void WindowController::Shape1MouseDown() {
  if (Busy()) return;
  if (!view_.OpenBrowser(HomepageUrl)) view_.ShowMessage(kBrowserFailedMessage);
}

}  // namespace orbent::ui
