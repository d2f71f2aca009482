#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hotspot.h"
#include "orbent/patch_job.h"
#include "orbent/sinks.h"
#include "window_layout.h"
#include "window_view.h"

namespace orbent::ui {

// The terms pane as the window measures it after each change (a scroll of
// any kind, a new size or font).
struct TermsPaneState {
  // The text does not fit the pane; false too for a pane not laid out yet.
  bool scrolls = false;
  // The text's last line shows from its top to its bottom.
  bool last_line_shown = false;
};

// What the window does, whatever draws it: the walk through the pages (terms,
// notice, patch), the terms gate's outcome, taking a ROM from the dialog or a
// drop, the patch job, the question it asks of a ROM that is not the dump
// the translation was made from, and what its outcome does to the window,
// the homepage hotspot and the error box for a failed handler. Each window
// turns its toolkit's events into these calls and does what the view is
// asked.
//
// The terms gate's measures, whether the terms pane scrolls and whether its
// last line shows, are the window's; what they open is the controller's.
//
// While the patch job runs, nothing the user asks for is done: a button, a
// drop, the homepage and a close are refused, however they came (a screen
// reader's action, another program's message, a drop the toolkit does not
// count as input). The job holds the UI thread, and each window lets some
// events through meanwhile to keep painting; a page, a ROM path, a dialog or
// a box that changed under the job would show the user a window that no
// longer matches what the job reports at its end. The question the job may
// ask is part of it: the box's own loop lets events through too, and they
// are refused alike. What is refused is dropped, not kept for later; the
// user's own clicks and keys, which the windows leave queued during the
// job, arrive after it and are done then, unless the job finished: the
// window is then closing, and everything but the close is refused until it
// has gone.
class WindowController {
 public:
  // How Patch patches the ROM taken last, as RunPatchJob does: the windows
  // patch the file at that path; the web page, the bytes the player gave it
  // under that name.
  using PatchJob = std::function<PatchJobOutcome(
      const std::string& rom_path, ProgressSink& progress, MessageSink& messages)>;

  // `view` must outlive the controller.
  explicit WindowController(WindowView& view, PatchJob job = RunPatchJob)
      : view_(view), job_(std::move(job)) {}
  WindowController(const WindowController&) = delete;
  WindowController& operator=(const WindowController&) = delete;

  // Runs a handler, the program's top-level error handler: an exception
  // escaping it is shown in the error box and the window stays in the state
  // it had reached. Nothing leaves.
  template <typename Handler>
  void Run(Handler&& handler) noexcept {
    try {
      std::forward<Handler>(handler)();
    } catch (const std::exception& error) {
      view_.ShowError(error);
    } catch (...) {
      // No handler throws anything else, but a toolkit's event loop cannot
      // carry an exception: it still ends in the error box.
      view_.ShowUnknownError();
    }
  }

  void FormCreate();
  // Whether the window may close now, asked before every close (the close
  // box, the system, another program); false while the patch job runs. A
  // finished job closes the window itself.
  bool MayClose() const { return !job_running_; }
  // The window is going: the terms gate has nothing left to do.
  void FormClose();
  // Whether the terms gate still waits for the terms' end: false once it has
  // opened, or while the window goes away.
  bool TermsGateWaiting() const { return !terms_unlocked_ && !form_closing_; }
  // The terms pane changed. Scrolled until its last line shows, it enables
  // Agree and Disagree, once. A text that fits opens nothing: the user must
  // have scrolled through the terms, and such a pane is one not laid out
  // yet, whose end is not the text's.
  void TermsPaneChanged(const TermsPaneState& pane);

  void Button1Click();  // Agree: on to the notice
  void Button2Click();  // Disagree: the window closes
  void Button3Click();  // OK: on to the patch page
  void Button4Click();  // Browse: the file dialog, at the ROM taken last
  void Button5Click();  // Patch: the job, on the ROM taken last
  // Whether the patch job runs. It holds the UI thread, but the view lets
  // the window paint while it does.
  bool JobRunning() const { return job_running_; }

  // Whether the window takes a dropped file now. Only the patch page does,
  // and not while the job runs: a drop earlier must not skip the terms or
  // the notice.
  bool TakesDrop() const;
  // The ROM in what is dragged over the window or dropped on it, if the
  // window takes it now: a single file, neither a folder nor anything that
  // is no file of this computer. nullopt: the drop is refused, and the
  // window's pointer may say so while the drag is over it.
  std::optional<RomFile> DroppedRom(const std::vector<DroppedItem>& dropped) const;
  // Something dropped on the window: its ROM (DroppedRom) is taken as if
  // chosen with Browse; anything else is ignored.
  void DropRom(const std::vector<DroppedItem>& dropped);

  // A path handed to the program when it started (Open With on a desktop, a
  // file dropped on the program's icon): a file is taken as if dropped once
  // the patch page shows, so the terms and the notice are still shown
  // first; a folder, or what names no file, is ignored, as a dropped one is.
  void RomGivenAtStart(const DroppedItem& given);

  // The pointer moved over the background picture to (x, y); `hotspot` is
  // Shape1's place there.
  void Image1MouseMove(const Rect& hotspot, int x, int y);
  // A press on the hotspot, or the homepage asked for otherwise: the
  // homepage in the browser, or a message when no browser starts.
  void Shape1MouseDown();

  // The path Patch hands the engine; empty when no ROM can be patched.
  const std::string& RomPath() const { return rom_path_; }

 private:
  // The one rule for what arrives while the job runs (see the class
  // comment): every handler of a request asks it first.
  bool Busy() const { return job_running_ || job_finished_; }
  void TakeRom(const RomFile& rom);

  WindowView& view_;
  PatchJob job_;
  std::string rom_path_;
  // The ROM taken last as shown, where Browse opens again: even one whose
  // name the engine cannot be given, so the user finds its folder.
  std::string rom_shown_;
  std::optional<RomFile> rom_given_at_start_;
  bool terms_unlocked_ = false;
  bool form_closing_ = false;
  bool job_running_ = false;
  bool job_finished_ = false;  // the patch is made; the window is closing
};

}  // namespace orbent::ui
