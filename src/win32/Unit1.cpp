#include "Unit1.h"

#include <commctrl.h>
#include <richedit.h>
#include <uxtheme.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <stdexcept>
#include <utility>

#include "accessible_control.h"
#include "accessible_names.h"
#include "background_picture.h"
#include "color_ref.h"
#include "page_flow.h"
#include "wide_text.h"
#include "window_errors.h"
#include "window_faults.h"
#include "window_font.h"
#include "window_texts.h"

// The window's controls: its classes, making each control from the tables,
// placing them at the window's DPI, and the pages.

namespace orbent::win32 {

namespace {

constexpr const wchar_t* kFormClass = L"OrbentPatcherForm";
constexpr const wchar_t* kPageClass = L"OrbentPatcherPage";
constexpr const wchar_t* kPictureClass = L"OrbentPatcherPicture";
constexpr const wchar_t* kShapeClass = L"OrbentPatcherShape";

// Single border, not resizable, system menu and minimise only.
constexpr DWORD kFormStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT;

// Control ids start clear of IDOK and IDCANCEL, which IsDialogMessage sends
// for Enter and Esc: no button of the window is a default or cancel button.
constexpr int kFirstControlId = 100;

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

// What a screen reader is told of `entry`: its name from the tables and the
// role of its kind. The one shape is the homepage corner, a link whose
// action comes to the window as `homepage_message`.
AccessibleDescription DescriptionOf(const ui::ControlEntry& entry, HWND form,
                                    UINT homepage_message) {
  AccessibleDescription d;
  d.name = Wide(ui::AccessibleName(entry.name));
  switch (entry.kind) {
    case ui::ControlKind::kPicture:
      d.role = ROLE_SYSTEM_GRAPHIC;
      break;
    case ui::ControlKind::kShape:
      d.role = ROLE_SYSTEM_LINK;
      d.action = AccessibleDescription::Action::kPost;
      d.action_name = Wide(ui::kOpenLinkActionName);
      d.shortcut = Wide(ui::kHomepageKeyName);
      d.target = form;
      d.message = homepage_message;
      d.always_shown = true;
      break;
    case ui::ControlKind::kNotebook:
      d.role = ROLE_SYSTEM_PANE;
      break;
    case ui::ControlKind::kGroupBox:
      d.role = ROLE_SYSTEM_GROUPING;
      break;
    case ui::ControlKind::kButton:
      d.role = ROLE_SYSTEM_PUSHBUTTON;
      d.action = AccessibleDescription::Action::kClick;
      d.action_name = Wide(ui::kPressActionName);
      break;
    case ui::ControlKind::kTextPane:
    case ui::ControlKind::kEdit:
      d.role = ROLE_SYSTEM_TEXT;
      d.read_only = true;
      break;
    case ui::ControlKind::kLabel:
      d.role = ROLE_SYSTEM_STATICTEXT;
      break;
    case ui::ControlKind::kProgressBar:
      d.role = ROLE_SYSTEM_PROGRESSBAR;
      break;
  }
  return d;
}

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

TForm1::TForm1(WinGuiServices& services, bool stand_in_patch,
               ui::WindowController::PatchJob job)
    : services_(services), controller_(*this, std::move(job)) {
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
    // Named by its title, on Wine too, whose window objects have no names.
    AccessibleDescription form;
    form.name = Wide(ui::kApplicationTitle);
    if (!MakeAccessible(Form1.get(), form)) {
      throw std::runtime_error(WithErrorCode(
          std::string(ui::kWindowPartFailedText) + ": " + std::string(ui::kWindowName),
          GetLastError()));
    }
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
  HWND control = CreatePlainControl(entry, parent);
  if (!MakeAccessible(control, DescriptionOf(entry, Form1.get(), kHomepageMessage))) {
    const DWORD error = GetLastError();
    throw std::runtime_error(WithErrorCode(
        std::string(ui::kWindowPartFailedText) + ": " + std::string(entry.name), error));
  }
  return control;
}

HWND TForm1::CreatePlainControl(const ui::ControlEntry& entry, HWND parent) {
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
      // Drawn the classic way in the shared colours: the visual style's
      // empty bar (Wine's) is a white box framed like the ROM path's field.
      HWND bar = child(PROGRESS_CLASSW, L"", PBS_SMOOTH, 0);
      // A space, not "": Wine keeps the visual style for an empty name.
      SetWindowTheme(bar, L" ", L" ");
      SendMessageW(bar, PBM_SETBKCOLOR, 0, ColorRefOf(ui::kProgressTrackColor));
      SendMessageW(bar, PBM_SETBARCOLOR, 0, ColorRefOf(ui::kProgressFillColor));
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
    // No text: a screen reader would name the page as its group box.
    HWND page = CreateChild(page_entry.caption, kPageClass, L"", 0, WS_EX_CONTROLPARENT,
                            page_bounds, Notebook1);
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
  // The terms gate waits for the pane's new size and font both.
  ++terms_pane_unsettled_;
  struct Settled {
    int& unsettled;
    ~Settled() { --unsettled; }
  } settled{terms_pane_unsettled_};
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
  DragAcceptFiles(Form1.get(), controller_.TakesDrop() ? TRUE : FALSE);
  focus_ = FirstControlInTabOrder(active_page_);
  if (focus_ != nullptr && GetActiveWindow() == Form1.get()) SetFocus(focus_);
}

void TForm1::Close() {
  // Posted, so the handler that closes returns before its control goes.
  PostMessageW(Form1.get(), WM_CLOSE, 0, 0);
}

}  // namespace orbent::win32
