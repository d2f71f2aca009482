#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbent::ui {

// A ROM the user chose or dropped, as the window hands it over.
struct RomFile {
  // The path in the file system's own bytes (UTF-8 on Windows), to show and
  // to patch. When `exact` is false the name held a character no UTF-8 text
  // can carry (a lone UTF-16 surrogate); `path` then shows U+FFFD in its
  // place and names no file the engine may be given.
  std::string path;
  bool exact = true;
};

// One thing dropped on the window, or handed to the program as it started,
// as the window's toolkit and file system describe it. The controller
// decides what is a ROM.
struct DroppedItem {
  enum class Kind {
    kFile,    // a path of this computer that is no folder (or names nothing yet)
    kFolder,  // a folder of this computer
    kNoFile,  // no path of this computer: a web address, a name that resolves to none
  };
  Kind kind = Kind::kFile;
  RomFile rom;  // its path; empty for kNoFile
};

// What the window controller asks of a window: its toolkit's side of every
// rule. Controls are named as in the layout tables ("Button5"); texts are
// UTF-8, lines broken with \n.
class WindowView {
 public:
  virtual ~WindowView() = default;

  // Shows the page captioned `caption` (one of page_flow's) and moves the
  // focus to its first control in tab order.
  virtual void ShowPage(std::string_view caption) = 0;
  // The caption of the page shown.
  virtual std::string PageShown() const = 0;
  virtual void SetEnabled(std::string_view control, bool enabled) = 0;
  // Shows the chosen ROM's path in Edit1, its end in view.
  virtual void ShowRomPath(const std::string& path) = 0;
  // Shows or hides the homepage hotspot's frame (Shape1).
  virtual void ShowHotspot(bool shown) = 0;
  // The message box; returns once dismissed.
  virtual void ShowMessage(std::string_view text) = 0;
  // The question box: `text`, then the buttons kYesButton and kNoButton.
  // kNoButton is the default, and what Escape and the close box answer, so
  // that nothing is done that the user did not choose. Returns once
  // answered; true for yes.
  virtual bool AskYesNo(std::string_view text) = 0;
  // The error box for a failed handler, with ErrorBoxText's text; or, with
  // no error object, the box for a failure that carries no message. Never
  // throw: they are the last step of a failed handler.
  virtual void ShowError(const std::exception& error) noexcept = 0;
  virtual void ShowUnknownError() noexcept = 0;
  // Closes the window once the running handler has returned.
  virtual void Close() = 0;
  // Hands `url` to the web browser; false when none could be started.
  virtual bool OpenBrowser(std::string_view url) = 0;
  // The file dialog, opened at `start` (its folder, its name filled in), or
  // where the dialog opens by itself when `start` is empty: the chosen ROM,
  // or nullopt when the user cancelled. `start` is a path as RomFile holds
  // it, U+FFFD included where the window handed over such a name.
  virtual std::optional<RomFile> ChooseFile(const std::string& start) = 0;
  // The progress bar, as the patch job reports: the maximum at its start,
  // then a position at most once per whole percent (and once more before a
  // message). The job holds the UI thread, so each call shows the bar at
  // once and lets the window repaint and answer the system; the user's
  // clicks and keys wait until the job has ended.
  virtual void SetProgressMax(int32_t max) = 0;
  virtual void SetProgressPosition(int32_t position) = 0;
};

}  // namespace orbent::ui
