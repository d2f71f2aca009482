#include "Unit1.h"

#include <commctrl.h>
#include <richedit.h>
#include <shellapi.h>
#include <uxtheme.h>
#include <windowsx.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

#include "background_picture.h"
#include "error_box_text.h"
#include "homepage_url.h"
#include "hotspot.h"
#include "page_flow.h"
#include "orbent/patch_job.h"
#include "utf16_win.h"
#include "wide_text.h"
#include "win_gui_services.h"
#include "win_sinks.h"
#include "window_errors.h"
#include "window_faults.h"
#include "window_font.h"
#include "window_texts.h"

namespace orbent::win32 {

namespace {

constexpr const wchar_t* kFormClass = L"OrbentPatcherForm";
constexpr const wchar_t* kPageClass = L"OrbentPatcherPage";
constexpr const wchar_t* kPictureClass = L"OrbentPatcherPicture";
constexpr const wchar_t* kShapeClass = L"OrbentPatcherShape";
constexpr const wchar_t* kGateOwnerProperty = L"OrbentPatcher.Form1";

// Single border, not resizable, system menu and minimise only.
constexpr DWORD kFormStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT;

// Control ids start clear of IDOK and IDCANCEL, which IsDialogMessage sends
// for Enter and Esc: no button of the window is a default or cancel button.
constexpr int kFirstControlId = 100;

// The longest path Windows allows, with room for its terminating zero.
constexpr DWORD kPathBufferChars = 32768;

constexpr COLORREF kStandInColor = RGB(0xff, 0xe0, 0x82);

// Window procedure of the three panes below any gate: they keep the arrow
// keys (to scroll) but leave Tab, Enter and Esc to the dialog keys, as a
// read-only text should. Nor is their text selected whole when Tab reaches
// them, which would scroll the terms to their end.
LRESULT CALLBACK PaneKeysProc(HWND pane, UINT message, WPARAM wparam, LPARAM lparam,
                              UINT_PTR, DWORD_PTR) noexcept {
  LRESULT result = DefSubclassProc(pane, message, wparam, lparam);
  if (message == WM_GETDLGCODE)
    result &= ~(DLGC_WANTTAB | DLGC_WANTMESSAGE | DLGC_HASSETSEL);
  return result;
}

bool IsMouseButtonDown(UINT message) {
  return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN ||
         message == WM_MBUTTONDOWN || message == WM_XBUTTONDOWN;
}

// Bit 30 of a key message's lParam: the key was already down, so this
// WM_KEYDOWN is the keyboard's auto-repeat.
bool IsAutoRepeat(const MSG& msg) { return (msg.lParam & (LPARAM{1} << 30)) != 0; }

}  // namespace

void TForm1::RegisterWindowClasses() {
  static const bool registered = [] {
    // The rich edit control's newest class, RICHEDIT50W, lives in Msftedit.
    if (LoadLibraryW(L"Msftedit.dll") == nullptr) {
      throw std::runtime_error(WithErrorCode(ui::kRichEditFailedText, GetLastError()));
    }
    INITCOMMONCONTROLSEX controls{sizeof controls,
                                  ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    const auto add = [instance](const wchar_t* name, WNDPROC proc, HCURSOR cursor,
                                HICON icon, HICON small_icon) {
      WNDCLASSEXW c{};
      c.cbSize = sizeof c;
      c.lpfnWndProc = proc;
      c.hInstance = instance;
      c.hCursor = cursor;
      c.hIcon = icon;
      c.hIconSm = small_icon;
      c.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
      c.lpszClassName = name;
      // A class left from an earlier attempt that failed further on is fine.
      if (RegisterClassExW(&c) == 0) {
        const DWORD error = GetLastError();
        if (error != ERROR_CLASS_ALREADY_EXISTS) {
          throw std::runtime_error(WithErrorCode(ui::kWindowClassFailedText, error));
        }
      }
    };
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    HICON icon = static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    HICON small_icon = static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                   GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    add(kFormClass, FormWndProc, arrow, icon, small_icon);
    add(kPageClass, PageWndProc, arrow, nullptr, nullptr);
    add(kPictureClass, PictureWndProc, arrow, nullptr, nullptr);
    // No CS_DBLCLKS: the second press of a double-click arrives as a press.
    add(kShapeClass, ShapeWndProc, LoadCursorW(nullptr, IDC_HAND), nullptr, nullptr);
    return true;
  }();
  (void)registered;
}

TForm1::TForm1(WinGuiServices& services, bool stand_in_patch) : services_(services) {
  RegisterWindowClasses();
  // WM_NCCREATE hands the window to Form1.
  if (!WindowStepFails(ui::kWindowName)) {
    CreateWindowExW(kFormExStyle, kFormClass, Wide(ui::kApplicationTitle).c_str(),
                    kFormStyle, CW_USEDEFAULT, CW_USEDEFAULT, ui::kClientWidth,
                    ui::kClientHeight, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  }
  if (Form1 == nullptr) {
    const DWORD error = GetLastError();
    throw std::runtime_error(WithErrorCode(
        std::string(ui::kWindowPartFailedText) + ": " + std::string(ui::kWindowName),
        error));
  }
  try {
    CreateControls(stand_in_patch);
    ApplyDpi(DpiOfWindow(Form1.get()), nullptr);
    FormCreate();
  } catch (...) {
    // The window goes before the exception leaves: its user data and its
    // children's point at this object, which will never have been, and the
    // error box's loop would otherwise deliver them messages.
    Form1.reset();
    throw;
  }
}

TForm1::~TForm1() {
  // Here, while every member the window's last messages reach is alive.
  Form1.reset();
}

TForm1* TForm1::FromWindow(HWND window) {
  return reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

TForm1* TForm1::FormOfChild(HWND window, UINT message, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    SetWindowLongPtrW(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(
                          reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
  }
  TForm1* form = FromWindow(window);
  return form != nullptr && form->Form1 != nullptr ? form : nullptr;
}

HWND TForm1::CreateChild(std::string_view name, const wchar_t* window_class,
                         const std::wstring& text, DWORD style, DWORD ex_style,
                         const ui::Rect& bounds, HWND parent) {
  const int id = kFirstControlId + static_cast<int>(placed_.size());
  HWND child = WindowStepFails(name)
                   ? nullptr
                   : CreateWindowExW(ex_style, window_class, text.c_str(),
                                     WS_CHILD | WS_CLIPSIBLINGS | style, bounds.left,
                                     bounds.top, bounds.width, bounds.height, parent,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                     GetModuleHandleW(nullptr), this);
  if (child == nullptr) {
    const DWORD error = GetLastError();
    throw std::runtime_error(WithErrorCode(
        std::string(ui::kWindowPartFailedText) + ": " + std::string(name), error));
  }
  placed_.push_back({name, child, bounds});
  return child;
}

HWND TForm1::CreateControl(const ui::ControlEntry& entry, HWND parent) {
  const DWORD tab_stop = entry.tab_order != ui::kNoTabStop ? WS_TABSTOP : 0;
  const DWORD enabled = entry.enabled ? 0 : WS_DISABLED;
  const std::wstring text = Wide(entry.text);
  const auto child = [&](const wchar_t* window_class, const std::wstring& caption,
                         DWORD style, DWORD ex_style) {
    return CreateChild(entry.name, window_class, caption, WS_VISIBLE | style | enabled,
                       ex_style, entry.bounds, parent);
  };
  switch (entry.kind) {
    case ui::ControlKind::kPicture:
      return child(kPictureClass, L"", 0, 0);
    case ui::ControlKind::kShape: {
      HWND shape = child(kShapeClass, L"", 0, 0);
      ShowWindow(shape, SW_HIDE);  // shown only while the pointer is over it
      return shape;
    }
    case ui::ControlKind::kNotebook:
      return child(kPageClass, L"", WS_TABSTOP, WS_EX_CONTROLPARENT);
    case ui::ControlKind::kGroupBox: {
      // Drawn the classic way, which clears the caption's background: the
      // themed group box draws its line through a caption in another font
      // than the theme's.
      HWND box = child(WC_BUTTONW, text, BS_GROUPBOX, 0);
      SetWindowTheme(box, L"", L"");
      return box;
    }
    case ui::ControlKind::kButton:
      return child(WC_BUTTONW, text, BS_PUSHBUTTON | tab_stop, 0);
    case ui::ControlKind::kTextPane: {
      // No horizontal scrolling, so the lines wrap at the pane's width; the
      // vertical scroll bar shows only while the text does not fit. A drop
      // on a pane goes to the window.
      HWND pane =
          child(MSFTEDIT_CLASS, WideWithWindowsLineBreaks(entry.text),
                WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_NOOLEDRAGDROP | tab_stop,
                WS_EX_CLIENTEDGE);
      SetWindowSubclass(pane, PaneKeysProc, 0, 0);
      return pane;
    }
    case ui::ControlKind::kLabel:
      return child(WC_STATICW, text, SS_LEFT | SS_NOPREFIX, 0);
    case ui::ControlKind::kEdit:
      return child(WC_EDITW, text, ES_AUTOHSCROLL | ES_READONLY | tab_stop,
                   WS_EX_CLIENTEDGE);
    case ui::ControlKind::kProgressBar: {
      HWND bar = child(PROGRESS_CLASSW, L"", 0, 0);
      SendMessageW(bar, PBM_SETRANGE32, 0, 100);
      SendMessageW(bar, PBM_SETPOS, 0, 0);
      return bar;
    }
  }
  throw std::logic_error("unknown control kind for " + std::string(entry.name));
}

void TForm1::CreateControls(bool stand_in_patch) {
  // Window controls, bottom to top: each new one goes above the others.
  for (const ui::ControlEntry& entry : ui::WindowControls()) {
    HWND control = CreateControl(entry, Form1.get());
    SetWindowPos(control, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  Image1 = Control("Image1");
  Shape1 = Control("Shape1");
  Notebook1 = Control("Notebook1");

  // The pages, stacked in the notebook, each filled by its group box. The
  // dialog keys walk a page's controls in the order they were made, so they
  // are made in tab order; the group box lies under them all.
  const ui::Rect& notebook = ui::FindControl("Notebook1").bounds;
  const ui::Rect page_bounds{0, 0, notebook.width, notebook.height};
  for (const ui::PageEntry& page_entry : ui::Pages()) {
    HWND page = CreateChild(page_entry.caption, kPageClass, Wide(page_entry.caption), 0,
                            WS_EX_CONTROLPARENT, page_bounds, Notebook1);
    pages_.push_back(page);
    std::vector<const ui::ControlEntry*> in_tab_order;
    for (const ui::ControlEntry& entry : page_entry.controls)
      in_tab_order.push_back(&entry);
    std::ranges::stable_sort(in_tab_order, {}, [](const ui::ControlEntry* c) {
      return c->tab_order == ui::kNoTabStop ? INT_MAX : c->tab_order;
    });
    for (const ui::ControlEntry* entry : in_tab_order) CreateControl(*entry, page);
    HWND box = CreateControl(page_entry.group_box, page);
    SetWindowPos(box, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  Button1 = Control("Button1");
  Button2 = Control("Button2");
  Button3 = Control("Button3");
  Button4 = Control("Button4");
  Button5 = Control("Button5");
  RichEdit1 = Control("RichEdit1");
  Edit1 = Control("Edit1");
  ProgressBar1 = Control("ProgressBar1");

  if (stand_in_patch) {
    Label2 = CreateControl(ui::StandInNotice(), Form1.get());
    SetWindowLongPtrW(Label2, GWL_STYLE,
                      GetWindowLongPtrW(Label2, GWL_STYLE) | SS_CENTER | SS_CENTERIMAGE);
    SetWindowPos(Label2, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

HWND TForm1::Control(std::string_view name) const {
  for (const Placed& p : placed_) {
    if (p.name == name) return p.hwnd;
  }
  return nullptr;
}

std::string_view TForm1::ActivePage() const { return ui::Pages()[active_page_].caption; }

void TForm1::ApplyDpi(int dpi, const RECT* suggested) {
  // Both are made before anything changes: should either fail, the window
  // stays as it was, at its old DPI.
  UniqueFont font = CreateWindowFont(dpi);
  UniqueBitmap background =
      LoadBackgroundPicture(Scale(ui::kClientWidth, dpi), Scale(ui::kClientHeight, dpi));
  dpi_ = dpi;
  for (const Placed& p : placed_) {
    const RECT r = Scale(p.bounds, dpi);
    SetWindowPos(p.hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(p.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
    InvalidateRect(p.hwnd, nullptr, TRUE);
  }
  // The old ones go once no control uses them any more.
  font_ = std::move(font);
  background_ = std::move(background);

  const SIZE outer =
      WindowSizeForClient({Scale(ui::kClientWidth, dpi), Scale(ui::kClientHeight, dpi)},
                          kFormStyle, kFormExStyle, dpi);
  POINT origin;
  if (suggested != nullptr) {
    origin = {suggested->left, suggested->top};
  } else {
    // Centred on the screen the window opens on.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(Form1.get(), MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    origin = {work.left + (work.right - work.left - outer.cx) / 2,
              work.top + (work.bottom - work.top - outer.cy) / 2};
  }
  SetWindowPos(Form1.get(), nullptr, origin.x, origin.y, outer.cx, outer.cy,
               SWP_NOZORDER | SWP_NOACTIVATE);
  // Where the frame turns out thicker or thinner than computed (a system
  // that draws it at another DPI), the client area is made exact.
  RECT window, client;
  GetWindowRect(Form1.get(), &window);
  GetClientRect(Form1.get(), &client);
  const int width =
      Scale(ui::kClientWidth, dpi) + (window.right - window.left) - client.right;
  const int height =
      Scale(ui::kClientHeight, dpi) + (window.bottom - window.top) - client.bottom;
  if (width != window.right - window.left || height != window.bottom - window.top) {
    SetWindowPos(Form1.get(), nullptr, 0, 0, width, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

template <typename Handler>
void TForm1::RunHandler(Handler&& handler) noexcept {
  // An exception cannot cross a window procedure, so every handler ends
  // here: the error box, and the window stays as it was.
  try {
    std::forward<Handler>(handler)();
  } catch (const std::exception& error) {
    ShowErrorBox(services_, Form1.get(), error);
  } catch (...) {
    ShowUnknownErrorBox(services_, Form1.get());
  }
}

bool TForm1::PreTranslateMessage(MSG& msg) {
  if (Form1 == nullptr) return false;
  const HWND focus = GetFocus();
  // Enter presses the focused button, as everywhere on Windows, though the
  // window has no default button; once, however long it is held. (A button
  // presses itself on Space's release, so Space's repeat never presses.) The
  // dialog keys make a focused button the default one, which
  // IsDialogMessageW would press on every repeat, so both kinds are taken
  // here.
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN && focus != nullptr &&
      IsChild(Form1.get(), focus) &&
      (SendMessageW(focus, WM_GETDLGCODE, 0, 0) &
       (DLGC_UNDEFPUSHBUTTON | DLGC_DEFPUSHBUTTON))) {
    if (!IsAutoRepeat(msg)) SendMessageW(focus, BM_CLICK, 0, 0);
    return true;
  }
  // The captions have no mnemonics, so characters go straight to the
  // control. (Wine's search for a mnemonic never ends over nested control
  // parents such as the notebook's pages.)
  if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) return false;
  return IsDialogMessageW(Form1.get(), &msg) != FALSE;
}

HWND TForm1::FirstControlInTabOrder(std::size_t page) const {
  const ui::ControlEntry* first = nullptr;
  for (const ui::ControlEntry& entry : ui::Pages()[page].controls) {
    if (entry.tab_order == ui::kNoTabStop || !IsWindowEnabled(Control(entry.name)))
      continue;
    if (first == nullptr || entry.tab_order < first->tab_order) first = &entry;
  }
  return first != nullptr ? Control(first->name) : nullptr;
}

void TForm1::ShowPage(std::string_view caption) {
  std::vector<std::string_view> captions;
  for (const ui::PageEntry& page : ui::Pages()) captions.push_back(page.caption);
  const std::optional<std::size_t> found = ui::FindPage(captions, caption);
  if (!found) return;
  active_page_ = *found;
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    ShowWindow(pages_[i], i == active_page_ ? SW_SHOW : SW_HIDE);
  }
  // Only the patch page takes a dropped file; elsewhere the pointer says no.
  DragAcceptFiles(Form1.get(), ui::PageTakesDroppedFile(ActivePage()) ? TRUE : FALSE);
  focus_ = FirstControlInTabOrder(active_page_);
  if (focus_ != nullptr && GetActiveWindow() == Form1.get()) SetFocus(focus_);
}

void TForm1::Close() {
  // Posted, so the handler that closes returns before its control goes.
  PostMessageW(Form1.get(), WM_CLOSE, 0, 0);
}

// --- Window procedures ---------------------------------------------------

LRESULT CALLBACK TForm1::FormWndProc(HWND window, UINT message, WPARAM wparam,
                                     LPARAM lparam) noexcept {
  if (message == WM_NCCREATE) {
    auto* form =
        static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    form->Form1.reset(window);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  TForm1* form = FromWindow(window);
  if (form == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  return form->HandleFormMessage(message, wparam, lparam);
}

LRESULT TForm1::HandleFormMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND: {
      if (HIWORD(wparam) != BN_CLICKED) break;
      const auto button = reinterpret_cast<HWND>(lparam);
      if (button == Button1)
        RunHandler([this] { Button1Click(); });
      else if (button == Button2)
        RunHandler([this] { Button2Click(); });
      else if (button == Button3)
        RunHandler([this] { Button3Click(); });
      else if (button == Button4)
        RunHandler([this] { Button4Click(); });
      else if (button == Button5)
        RunHandler([this] { Button5Click(); });
      return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return reinterpret_cast<LRESULT>(
          ControlColor(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam)));
    case WM_ACTIVATE:
      RunHandler([this, wparam] {
        if (LOWORD(wparam) == WA_INACTIVE) {
          const HWND focus = GetFocus();
          if (focus != nullptr && IsChild(Form1.get(), focus)) focus_ = focus;
        } else {
          // The focus goes back where it was, or at first to the terms pane.
          if (focus_ == nullptr || !IsWindowEnabled(focus_)) {
            focus_ = FirstControlInTabOrder(active_page_);
          }
          if (focus_ != nullptr) SetFocus(focus_);
        }
      });
      return 0;
    case WM_DROPFILES:
      RunHandler([this, wparam] { TakeDroppedFiles(reinterpret_cast<HDROP>(wparam)); });
      return 0;
    case WM_DPICHANGED:
      RunHandler([this, wparam, lparam] {
        ApplyDpi(LOWORD(wparam), reinterpret_cast<const RECT*>(lparam));
      });
      return 0;
    case WM_CLOSE:
      RunHandler([this] { FormClose(); });
      DestroyWindow(Form1.get());
      return 0;
    case WM_NCDESTROY: {
      // Windows destroys the window; the object lets go of it.
      HWND window = Form1.release();
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      return DefWindowProcW(window, message, wparam, lparam);
    }
    default:
      break;
  }
  return DefWindowProcW(Form1.get(), message, wparam, lparam);
}

HBRUSH TForm1::ControlColor(HDC dc, HWND control) {
  if (control == Label2) {
    SetBkColor(dc, kStandInColor);
    SetTextColor(dc, RGB(0, 0, 0));
    SetDCBrushColor(dc, kStandInColor);
    return static_cast<HBRUSH>(GetStockObject(DC_BRUSH));
  }
  // Everything on the white panel, the read-only Edit1 included, is white.
  SetBkColor(dc, RGB(0xff, 0xff, 0xff));
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
}

LRESULT CALLBACK TForm1::PageWndProc(HWND window, UINT message, WPARAM wparam,
                                     LPARAM lparam) noexcept {
  // The notebook and its pages only hold controls: what the controls tell
  // their parent goes on to the window.
  TForm1* form = FormOfChild(window, message, lparam);
  if (form != nullptr && (message == WM_COMMAND || message == WM_CTLCOLORSTATIC ||
                          message == WM_CTLCOLORBTN || message == WM_CTLCOLOREDIT)) {
    return SendMessageW(form->Form1.get(), message, wparam, lparam);
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void TForm1::PaintPicture(HWND window, int left, int top, bool framed) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (background_ != nullptr) {
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, background_.get());
    RECT client;
    GetClientRect(window, &client);
    BitBlt(dc, 0, 0, client.right, client.bottom, memory, left, top, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  if (framed) {
    // Shape1: a black frame, one pixel wide at 96 DPI, over the picture.
    RECT frame;
    GetClientRect(window, &frame);
    const int pen = std::max(1, Scale(1, dpi_));
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    for (int i = 0; i < pen; ++i) {
      FrameRect(dc, &frame, black);
      InflateRect(&frame, -1, -1);
    }
  }
  EndPaint(window, &paint);
}

LRESULT CALLBACK TForm1::PictureWndProc(HWND window, UINT message, WPARAM wparam,
                                        LPARAM lparam) noexcept {
  TForm1* form = FormOfChild(window, message, lparam);
  if (form == nullptr) {
    return DefWindowProcW(window, message, wparam, lparam);
  }
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT covers everything
    case WM_PAINT:
      form->PaintPicture(window, 0, 0, false);
      return 0;
    case WM_MOUSEMOVE: {
      const int x = GET_X_LPARAM(lparam);
      const int y = GET_Y_LPARAM(lparam);
      form->RunHandler([form, x, y] { form->Image1MouseMove(x, y); });
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_XBUTTONUP:
      if ((wparam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_XBUTTON1 | MK_XBUTTON2)) ==
          0) {
        ReleaseCapture();
      }
      return message == WM_XBUTTONUP ? TRUE : 0;
    default:
      // A press on the picture keeps the pointer's moves on it until every
      // button is up, so the frame follows a drag that enters the hotspot.
      if (IsMouseButtonDown(message)) {
        SetCapture(window);
        return message == WM_XBUTTONDOWN ? TRUE : 0;
      }
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT CALLBACK TForm1::ShapeWndProc(HWND window, UINT message, WPARAM wparam,
                                      LPARAM lparam) noexcept {
  TForm1* form = FormOfChild(window, message, lparam);
  if (form == nullptr) {
    return DefWindowProcW(window, message, wparam, lparam);
  }
  if (message == WM_ERASEBKGND) return 1;
  if (message == WM_PAINT) {
    RECT r;
    GetWindowRect(window, &r);
    MapWindowPoints(nullptr, form->Image1, reinterpret_cast<POINT*>(&r), 2);
    form->PaintPicture(window, r.left, r.top, true);
    return 0;
  }
  if (IsMouseButtonDown(message)) {
    // Any button counts; without CS_DBLCLKS each press of a double-click is
    // a press of its own.
    form->RunHandler([form] { form->Shape1MouseDown(); });
    return message == WM_XBUTTONDOWN ? TRUE : 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT CALLBACK TForm1::RichEdit1WndProcEntry(HWND pane, UINT message, WPARAM wparam,
                                               LPARAM lparam) noexcept {
  auto* form = static_cast<TForm1*>(GetPropW(pane, kGateOwnerProperty));
  if (message == WM_NCDESTROY) RemovePropW(pane, kGateOwnerProperty);
  return form->RichEdit1WndProc(pane, message, wparam, lparam);
}

// --- Handlers ------------------------------------------------------------

void TForm1::FormCreate() {
  ShowPage(ui::kTermsPage);
  // The terms gate goes in front of the pane's own window procedure.
  SetPropW(RichEdit1, kGateOwnerProperty, this);
  OldRichEdit1WndProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
      RichEdit1, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RichEdit1WndProcEntry)));
  TermsScrollInfo.cbSize = sizeof TermsScrollInfo;
  TermsScrollInfo.fMask = SIF_ALL;
}

void TForm1::FormClose() { FormClosing = true; }

LRESULT TForm1::RichEdit1WndProc(HWND pane, UINT message, WPARAM wparam, LPARAM lparam) {
  const LRESULT result =
      CallWindowProcW(OldRichEdit1WndProc, pane, message, wparam, lparam);
  if (TermsUnlocked || FormClosing) return result;
  // The thumb has reached the end of its track. Asked in the scroll bar's
  // own units rather than in pixels: Wine's GetScrollBarInfo reports the
  // thumb's length as the arrow button's, and rich edit controls differ on
  // whether the last position is nMax - nPage or one more.
  GetScrollInfo(pane, SB_VERT, &TermsScrollInfo);
  if (TermsScrollInfo.nMax > TermsScrollInfo.nMin && TermsScrollInfo.nPage > 0 &&
      TermsScrollInfo.nPos + static_cast<int>(TermsScrollInfo.nPage) >=
          TermsScrollInfo.nMax) {
    EnableWindow(Button1, TRUE);
    EnableWindow(Button2, TRUE);
    TermsUnlocked = true;
  }
  return result;
}

void TForm1::Button1Click() { ShowPage(ui::kNoticePage); }

void TForm1::Button2Click() { Close(); }

void TForm1::Button3Click() { ShowPage(ui::kPatchPage); }

void TForm1::Button4Click() {
  // The buffer holds the longest path Windows allows; it starts with the
  // last chosen path, so the dialog opens in that file's folder with its
  // name filled in.
  std::wstring buffer = last_path_;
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
  if (!services_.ChooseFile(dialog)) return;
  TakeRom(buffer.c_str());
}

void TForm1::TakeRom(const std::wstring& path) {
  // The engine takes UTF-8, which cannot carry a lone surrogate. Such a name
  // is shown with U+FFFD in its place and refused: the engine must be given
  // the very file the user chose, or none, and a U+FFFD in its place could
  // name another file.
  std::optional<std::string> exact = Utf16ToUtf8(path);
  const std::wstring shown = exact ? path : Wide(Utf8ForDisplay(path));
  last_path_ = path;
  rom_path_ = exact ? std::move(*exact) : std::string();
  SetWindowTextW(Edit1, shown.c_str());
  // The caret after the last character keeps the file name in view.
  const auto end = static_cast<WPARAM>(shown.size());
  SendMessageW(Edit1, EM_SETSEL, end, static_cast<LPARAM>(end));
  SendMessageW(Edit1, EM_SCROLLCARET, 0, 0);
  EnableWindow(Button5, rom_path_.empty() ? FALSE : TRUE);
  if (rom_path_.empty()) {
    services_.ShowMessage(Form1.get(), Wide(ui::kUnusableNameMessage));
  }
}

void TForm1::TakeDroppedFiles(HDROP drop) {
  struct Finish {
    HDROP drop;
    ~Finish() { DragFinish(drop); }
  } finish{drop};
  if (!ui::PageTakesDroppedFile(ActivePage())) return;
  if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) != 1) return;
  const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
  std::wstring path(length + 1, L'\0');
  path.resize(DragQueryFileW(drop, 0, path.data(), length + 1));
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return;
  TakeRom(path);
}

void TForm1::Button5Click() {
  ProgressBarSink progress(ProgressBar1);
  MessageBoxSink messages(services_, Form1.get());
  // The path as chosen, not Edit1's text, which shows it and may differ.
  const PatchJobOutcome outcome = RunPatchJob(rom_path_, progress, messages);
  if (outcome == PatchJobOutcome::Finished) {
    EnableWindow(Button5, FALSE);
    Close();
  }
}

void TForm1::Image1MouseMove(int x, int y) {
  RECT r;
  GetWindowRect(Shape1, &r);
  MapWindowPoints(nullptr, Image1, reinterpret_cast<POINT*>(&r), 2);
  const ui::Rect frame{r.left, r.top, r.right - r.left, r.bottom - r.top};
  ShowWindow(Shape1, ui::HotspotShows(frame, x, y) ? SW_SHOWNA : SW_HIDE);
}

void TForm1::Shape1MouseDown() { OpenInBrowser(Wide(ui::HomepageUrl)); }

void TForm1::OpenInBrowser(const std::wstring& url) {
  if (!services_.OpenUrl(Form1.get(), url))
    services_.ShowMessage(Form1.get(), Wide(ui::kBrowserFailedMessage));
}

}  // namespace orbent::win32
