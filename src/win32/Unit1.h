#pragma once

#include <windows.h>
// Needs windows.h first.
#include <shellapi.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dpi.h"
#include "orbent/build_info.h"
#include "win_handles.h"
#include "window_controller.h"
#include "window_layout.h"
#include "window_view.h"

namespace orbent::win32 {

class WinGuiServices;

// Form1, the program's one window, made of Win32 controls: a fixed 640 x 384
// client area (at 96 DPI) over the background picture, a notebook whose three
// pages (terms, notice, patch) the user walks through in order, and the
// homepage hotspot in the bottom-right corner. Every control, its place,
// caption and tab order come from the tables in ui_common; Control() finds
// one by the name it has there. A screen reader hears each control by the
// name ui_common gives it (MSAA); the homepage corner is a link there, and
// the key ui::kHomepageKeyName opens the homepage from any page.
//
// A build that carries the stand-in patch shows a line saying so across the
// top (Label2). A ROM file dropped on the window while the patch page shows
// is taken as if chosen with Browse; the earlier pages take no drop, nor
// does the window while the patch job runs. A chosen or dropped ROM whose
// path cannot be handed to the engine exactly (a lone surrogate in a name)
// is shown with U+FFFD in its place and refused with a message; Patch stays
// disabled until another is chosen.
//
// What the window does is ui::WindowController's; the window turns messages
// into its calls, through RunHandler (no exception leaves a window
// procedure), and is its view.
//
// COM must be initialised on the thread (OleInitialize) before the window is
// made. The object owns its window, its font and its picture. Closing
// destroys the window only; the object's end destroys the window if it is
// still open, and frees the rest. A constructor that throws leaves no window
// behind.
class TForm1 : public ui::WindowView {
 public:
  // `services` must outlive the object. `job` is what Patch runs: the
  // engine's job with the built-in patch, unless a test gives one of its own.
  explicit TForm1(WinGuiServices& services,
                  bool stand_in_patch = orbent::EmbeddedPatchIsStandIn(),
                  ui::WindowController::PatchJob job = RunPatchJob);
  ~TForm1();
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  HWND hwnd() const { return Form1.get(); }
  // Until the window has been destroyed (Disagree, the close box, a patch).
  bool IsOpen() const { return Form1 != nullptr; }
  // The control named `name` in the layout tables, or nullptr.
  HWND Control(std::string_view name) const;
  // The caption of the page shown.
  std::string_view ActivePage() const;
  int Dpi() const { return dpi_; }

  // Shows the page captioned `caption` (letter case ignored, first match)
  // and moves the keyboard focus to its first enabled control in tab order.
  // A caption that names no page changes nothing.
  void ShowPage(std::string_view caption) override;

  // A ROM path the program was started with (a file dropped on its icon in
  // Explorer, Open With); a relative one is taken from the current folder.
  // The controller takes it as it takes a drop, once the patch page shows.
  void TakeRomGivenAtStart(const std::wstring& path);

  // What the message loop does with each message before dispatching it: the
  // dialog keys (Tab, Shift+Tab, Enter on a focused button; a held Enter
  // presses once). True when the message has been handled and must not be
  // dispatched.
  bool PreTranslateMessage(MSG& msg);

 private:
  struct Placed {
    std::string_view name;  // as in the tables; a page's caption for a page
    HWND hwnd;
    ui::Rect bounds;  // at 96 DPI, in its parent's client area
  };

  static void RegisterWindowClasses();
  static TForm1* FromWindow(HWND window);
  // The window a child window of one of the form's own classes belongs to,
  // taken from its creation parameters; nullptr once that window is gone.
  static TForm1* FormOfChild(HWND window, UINT message, LPARAM lparam);
  // Window procedures: no exception leaves them (see RunHandler).
  static LRESULT CALLBACK FormWndProc(HWND, UINT, WPARAM, LPARAM) noexcept;
  static LRESULT CALLBACK PageWndProc(HWND, UINT, WPARAM, LPARAM) noexcept;
  static LRESULT CALLBACK PictureWndProc(HWND, UINT, WPARAM, LPARAM) noexcept;
  static LRESULT CALLBACK ShapeWndProc(HWND, UINT, WPARAM, LPARAM) noexcept;
  // RichEdit1's subclass (SetWindowSubclass, as every subclass here), with
  // the form as its reference data.
  static LRESULT CALLBACK TermsGateProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR,
                                        DWORD_PTR) noexcept;

  LRESULT HandleFormMessage(UINT message, WPARAM wparam, LPARAM lparam);
  // A control of the tables, made accessible (accessible_control.h).
  HWND CreateControl(const ui::ControlEntry& entry, HWND parent);
  HWND CreatePlainControl(const ui::ControlEntry& entry, HWND parent);
  HWND CreateChild(std::string_view name, const wchar_t* window_class,
                   const std::wstring& text, DWORD style, DWORD ex_style,
                   const ui::Rect& bounds, HWND parent);
  void CreateControls(bool stand_in_patch);
  void ApplyDpi(int dpi, const RECT* suggested);
  HWND FirstControlInTabOrder(std::size_t page) const;
  HBRUSH ControlColor(HDC dc, HWND control);
  void PaintPicture(HWND window, int left, int top, bool framed);
  void TakeDroppedFiles(HDROP drop);
  // What is at `path`, described for the controller.
  ui::DroppedItem ItemAt(const std::wstring& path);
  // The ROM at `path` as the controller takes it. A name UTF-8 cannot carry
  // is remembered, so the dialog can open at the very file again.
  ui::RomFile RomFileOf(const std::wstring& path);
  template <typename Handler>
  void RunHandler(Handler&& handler) noexcept {
    controller_.Run(std::forward<Handler>(handler));
  }
  void InstallTermsGate();

  void FormCreate();
  void FormClose();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Button5Click();
  LRESULT RichEdit1WndProc(HWND pane, UINT message, WPARAM wparam, LPARAM lparam);
  // Whether the last line of the terms shows from its top to its bottom:
  // where the pane put its first character, against the rectangle the pane
  // draws its text in. Windows' own scroll bar report alone is not enough:
  // Wine's rich edit reports the end while that line is partly hidden.
  bool LastTermsLineInView(HWND pane) const;
  void Image1MouseMove(int x, int y);
  void Shape1MouseDown();

  // ui::WindowView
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
  // Lets the window paint while the patch job holds the UI thread.
  void KeepPainting();

  // Posted to the window by a screen reader's action on the homepage link.
  static constexpr UINT kHomepageMessage = WM_APP + 1;

  WinGuiServices& services_;
  ui::WindowController controller_;
  std::vector<Placed> placed_;  // every control, for scaling
  std::vector<HWND> pages_;     // Notebook1's pages, in page order
  std::size_t active_page_ = 0;
  HWND focus_ = nullptr;  // the focus to restore on activation
  int dpi_ = kDesignDpi;
  UniqueFont font_;          // the window's font at dpi_
  UniqueBitmap background_;  // the picture at dpi_
  // Each name handed over with U+FFFD in a lone surrogate's place, by the
  // path shown, to the name itself.
  std::map<std::string, std::wstring, std::less<>> inexact_names_;

  // Set from WM_NCCREATE, while CreateWindowExW runs, to WM_NCDESTROY.
  UniqueWindow Form1;
  HWND Image1 = nullptr;        // background; its pointer moves drive the hotspot
  HWND Shape1 = nullptr;        // hotspot frame over the credit line
  HWND Notebook1 = nullptr;     // the three pages
  HWND Button1 = nullptr;       // Agree
  HWND Button2 = nullptr;       // Disagree
  HWND Button3 = nullptr;       // OK, leaves the notice
  HWND Button4 = nullptr;       // Browse
  HWND Button5 = nullptr;       // Patch
  HWND RichEdit1 = nullptr;     // terms text, guarded by the scroll gate
  HWND Edit1 = nullptr;         // chosen ROM path, set only by the dialog or a drop
  HWND ProgressBar1 = nullptr;  // the patch job's progress
  HWND Label2 = nullptr;        // stand-in build notice; only in such a build

  // The terms gate: the scroll bar report it reads after each of
  // RichEdit1's messages (the text does not fit the pane).
  SCROLLINFO TermsScrollInfo{};
  // RichEdit1's messages not yet handled, and a change of scale under way.
  int terms_pane_unsettled_ = 0;
};

}  // namespace orbent::win32
