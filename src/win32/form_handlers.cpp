#include "Unit1.h"
// Needs windows.h first.
#include <commctrl.h>

#include <optional>
#include <string>
#include <vector>

#include "utf16_win.h"
#include "wide_text.h"
#include "win_gui_services.h"
#include "window_errors.h"
#include "window_texts.h"

// The window's handlers, each a call into the controller, and the window as
// the controller's view.

namespace orbent::win32 {

namespace {

// The longest path Windows allows, with room for its terminating zero.
constexpr DWORD kPathBufferChars = 32768;

}  // namespace

void TForm1::FormCreate() {
  controller_.FormCreate();
  InstallTermsGate();
}

void TForm1::FormClose() { controller_.FormClose(); }

void TForm1::Button1Click() { controller_.Button1Click(); }

void TForm1::Button2Click() { controller_.Button2Click(); }

void TForm1::Button3Click() { controller_.Button3Click(); }

void TForm1::Button4Click() { controller_.Button4Click(); }

void TForm1::Button5Click() { controller_.Button5Click(); }

ui::DroppedItem TForm1::ItemAt(const std::wstring& path) {
  // A path whose attributes cannot be read counts as a file: the engine's
  // refusal names what is wrong with it.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  const bool folder =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  return {folder ? ui::DroppedItem::Kind::kFolder : ui::DroppedItem::Kind::kFile,
          RomFileOf(path)};
}

void TForm1::TakeDroppedFiles(HDROP drop) {
  struct Finish {
    HDROP drop;
    ~Finish() { DragFinish(drop); }
  } finish{drop};
  std::vector<ui::DroppedItem> dropped;
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    std::wstring path(length + 1, L'\0');
    path.resize(DragQueryFileW(drop, i, path.data(), length + 1));
    dropped.push_back(ItemAt(path));
  }
  controller_.DropRom(dropped);
}

void TForm1::TakeRomGivenAtStart(const std::wstring& path) {
  ui::DroppedItem given{ui::DroppedItem::Kind::kNoFile, {}};
  if (const DWORD size =
          path.empty() ? 0 : GetFullPathNameW(path.c_str(), 0, nullptr, nullptr)) {
    std::wstring full(size, L'\0');
    full.resize(GetFullPathNameW(path.c_str(), size, full.data(), nullptr));
    given = ItemAt(full);
  }
  RunHandler([this, &given] { controller_.RomGivenAtStart(given); });
}

void TForm1::Image1MouseMove(int x, int y) {
  RECT r;
  GetWindowRect(Shape1, &r);
  MapWindowPoints(nullptr, Image1, reinterpret_cast<POINT*>(&r), 2);
  controller_.Image1MouseMove({r.left, r.top, r.right - r.left, r.bottom - r.top}, x, y);
}

void TForm1::Shape1MouseDown() { controller_.Shape1MouseDown(); }

ui::RomFile TForm1::RomFileOf(const std::wstring& path) {
  // The engine takes UTF-8, which cannot carry a lone surrogate. Such a name
  // is shown with U+FFFD in its place, and the controller refuses it.
  std::optional<std::string> exact = Utf16ToUtf8(path);
  if (!exact) {
    std::string shown = Utf8ForDisplay(path);
    inexact_names_.insert_or_assign(shown, path);
    return {std::move(shown), false};
  }
  return {std::move(*exact), true};
}

// --- ui::WindowView ------------------------------------------------------

std::string TForm1::PageShown() const { return std::string(ActivePage()); }

void TForm1::SetEnabled(std::string_view control, bool enabled) {
  EnableWindow(Control(control), enabled ? TRUE : FALSE);
}

void TForm1::ShowRomPath(const std::string& path) {
  const std::wstring shown = Wide(path);
  SetWindowTextW(Edit1, shown.c_str());
  // The caret after the last character keeps the file name in view.
  const auto end = static_cast<WPARAM>(shown.size());
  SendMessageW(Edit1, EM_SETSEL, end, static_cast<LPARAM>(end));
  SendMessageW(Edit1, EM_SCROLLCARET, 0, 0);
}

void TForm1::ShowHotspot(bool shown) { ShowWindow(Shape1, shown ? SW_SHOWNA : SW_HIDE); }

void TForm1::ShowMessage(std::string_view text) {
  services_.ShowMessage(Form1.get(), WideWithWindowsLineBreaks(text));
}

bool TForm1::AskYesNo(std::string_view text) {
  return services_.AskYesNo(Form1.get(), WideWithWindowsLineBreaks(text));
}

void TForm1::ShowError(const std::exception& error) noexcept {
  ShowErrorBox(services_, Form1.get(), error);
}

void TForm1::ShowUnknownError() noexcept { ShowUnknownErrorBox(services_, Form1.get()); }

bool TForm1::OpenBrowser(std::string_view url) {
  return services_.OpenUrl(Form1.get(), Wide(url));
}

std::optional<ui::RomFile> TForm1::ChooseFile(const std::string& start) {
  // The buffer holds the longest path Windows allows; it starts with the
  // path the dialog opens at, so it opens in that file's folder with its
  // name filled in: the name itself where UTF-8 could not carry it.
  const auto inexact = inexact_names_.find(start);
  std::wstring buffer = inexact != inexact_names_.end() ? inexact->second : Wide(start);
  buffer.resize(kPathBufferChars, L'\0');
  std::wstring filter = Wide(ui::kRomFilterText);
  filter += L'\0';
  filter += Wide(ui::kRomFilterPattern);
  filter += L'\0';
  const std::wstring title = Wide(ui::kOpenDialogTitle);
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = Form1.get();
  dialog.lpstrFilter = filter.c_str();  // the string's own zero ends the list
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = buffer.data();
  dialog.nMaxFile = kPathBufferChars;
  dialog.lpstrTitle = title.c_str();
  // No read-only box, resizable; a typed name of a missing file is accepted.
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
  if (!services_.ChooseFile(dialog)) return std::nullopt;
  return RomFileOf(buffer.c_str());
}

void TForm1::SetProgressMax(int32_t max) {
  // The 32-bit range holds positions beyond 65,535.
  SendMessageW(ProgressBar1, PBM_SETRANGE32, 0, max);
  KeepPainting();
}

void TForm1::SetProgressPosition(int32_t position) {
  SendMessageW(ProgressBar1, PBM_SETPOS, static_cast<WPARAM>(position), 0);
  KeepPainting();
}

void TForm1::KeepPainting() {
  // The job holds the UI thread. Every window of it that waits to be painted
  // is painted now, the bar among them, and looking at the queue answers
  // what other programs send meanwhile, so Windows does not take the window
  // for hung. The user's clicks and keys stay queued for after the job, as
  // they would without this. A window that painted nothing would be offered
  // again: the count ends the loop all the same.
  //
  // Fewer kinds of events get through here than in the Qt window, and the
  // difference is the toolkits': Windows can be asked for WM_PAINT alone,
  // while Qt's event loop cannot pick its paints out of the window system's
  // other requests. What another thread or program sends the window (a
  // close) is delivered by any look at the queue, whatever the filter, and
  // the controller refuses it while the job runs (WindowController::Busy,
  // MayClose); what is posted (a drop from the shell, a screen reader's
  // press) waits, as the user's input does.
  MSG msg;
  for (std::size_t i = 0;
       i <= placed_.size() && PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE);
       ++i) {
    DispatchMessageW(&msg);
  }
}

}  // namespace orbent::win32
