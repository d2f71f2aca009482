#include "Unit1.h"
// Needs windows.h first.
#include <windowsx.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "accessible_names.h"
#include "color_ref.h"
#include "dpi.h"
#include "window_errors.h"
#include "window_texts.h"

// The window procedures: what each message does, the dialog keys, painting
// and the terms gate's scroll test.

namespace orbent::win32 {

namespace {

// The terms gate's place among RichEdit1's subclasses.
constexpr UINT_PTR kTermsGateId = 1;

bool IsMouseButtonDown(UINT message) {
  return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN ||
         message == WM_MBUTTONDOWN || message == WM_XBUTTONDOWN;
}

// Bit 30 of a key message's lParam: the key was already down, so this
// WM_KEYDOWN is the keyboard's auto-repeat.
bool IsAutoRepeat(const MSG& msg) { return (msg.lParam & (LPARAM{1} << 30)) != 0; }

}  // namespace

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
  // The homepage without the mouse, from anywhere in the window; once
  // however long the key is held.
  static_assert(ui::kHomepageKeyName == "F1");
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_F1 &&
      (msg.hwnd == Form1.get() || IsChild(Form1.get(), msg.hwnd))) {
    if (!IsAutoRepeat(msg)) RunHandler([this] { Shape1MouseDown(); });
    return true;
  }
  // The captions have no mnemonics, so characters go straight to the
  // control. (Wine's search for a mnemonic never ends over nested control
  // parents such as the notebook's pages.)
  if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) return false;
  return IsDialogMessageW(Form1.get(), &msg) != FALSE;
}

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
    case kHomepageMessage:
      RunHandler([this] { Shape1MouseDown(); });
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
      // Another program may send it while the job runs; the controller says
      // whether it is taken.
      if (!controller_.MayClose()) return 0;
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
    SetBkColor(dc, ColorRefOf(ui::kStandInNoticeColor));
    SetTextColor(dc, ColorRefOf(ui::kStandInNoticeTextColor));
    SetDCBrushColor(dc, ColorRefOf(ui::kStandInNoticeColor));
    return static_cast<HBRUSH>(GetStockObject(DC_BRUSH));
  }
  // Everything on the panel, the read-only Edit1 included, takes its colour.
  SetBkColor(dc, ColorRefOf(ui::kPanelColor));
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetDCBrushColor(dc, ColorRefOf(ui::kPanelColor));
  return static_cast<HBRUSH>(GetStockObject(DC_BRUSH));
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
    const BitmapDc picture(dc, background_.get());
    if (picture.get() != nullptr) {
      RECT client;
      GetClientRect(window, &client);
      BitBlt(dc, 0, 0, client.right, client.bottom, picture.get(), left, top, SRCCOPY);
    }
  }
  if (framed) {
    // Shape1: a frame one pixel wide at 96 DPI, over the picture.
    RECT frame;
    GetClientRect(window, &frame);
    const int pen = std::max(1, Scale(1, dpi_));
    SetDCBrushColor(dc, ColorRefOf(ui::kHotspotFrameColor));
    HBRUSH brush = static_cast<HBRUSH>(GetStockObject(DC_BRUSH));
    for (int i = 0; i < pen; ++i) {
      FrameRect(dc, &frame, brush);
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

LRESULT CALLBACK TForm1::TermsGateProc(HWND pane, UINT message, WPARAM wparam,
                                       LPARAM lparam, UINT_PTR, DWORD_PTR form) noexcept {
  // The subclass goes with its window; the message still goes on below it.
  if (message == WM_NCDESTROY) RemoveWindowSubclass(pane, TermsGateProc, kTermsGateId);
  return reinterpret_cast<TForm1*>(form)->RichEdit1WndProc(pane, message, wparam, lparam);
}

void TForm1::InstallTermsGate() {
  // The terms gate goes in front of the pane's own window procedure and the
  // subclasses every pane has (the keys, the screen reader's name).
  if (!SetWindowSubclass(RichEdit1, TermsGateProc, kTermsGateId,
                         reinterpret_cast<DWORD_PTR>(this))) {
    throw std::runtime_error(WithErrorCode(
        std::string(ui::kWindowPartFailedText) + ": RichEdit1", GetLastError()));
  }
  TermsScrollInfo.cbSize = sizeof TermsScrollInfo;
  TermsScrollInfo.fMask = SIF_ALL;
}

LRESULT TForm1::RichEdit1WndProc(HWND pane, UINT message, WPARAM wparam, LPARAM lparam) {
  ++terms_pane_unsettled_;
  const LRESULT result = DefSubclassProc(pane, message, wparam, lparam);
  --terms_pane_unsettled_;
  if (!controller_.TermsGateWaiting()) return result;
  // The pane is looked at once it has finished with what it was sent. What
  // it sends itself on the way shows places the user never sees: Wine's
  // rich edit, on Page Down, repaints its scroll bar while scrolled to the
  // end, then settles higher, its last line half hidden. So does a pane
  // that the window is scaling: grown, its text not yet.
  if (terms_pane_unsettled_ > 0) return result;
  // A pane going away without FormClose (log-off) is asked nothing more.
  if (message == WM_DESTROY || message == WM_NCDESTROY) return result;
  GetScrollInfo(pane, SB_VERT, &TermsScrollInfo);
  controller_.TermsPaneChanged({static_cast<int>(TermsScrollInfo.nPage) <=
                                    TermsScrollInfo.nMax - TermsScrollInfo.nMin,
                                LastTermsLineInView(pane)});
  return result;
}

bool TForm1::LastTermsLineInView(HWND pane) const {
  // Asked below the gate, which would otherwise hear its own questions: the
  // gate calls this from its subclass procedure only, where
  // DefSubclassProc reaches the procedures under it.
  const auto ask = [pane](UINT message, WPARAM wparam, LPARAM lparam) {
    return DefSubclassProc(pane, message, wparam, lparam);
  };
  const auto line_top = [&ask](LRESULT line) {
    POINTL at{};
    ask(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&at), ask(EM_LINEINDEX, line, 0));
    return at.y;
  };
  // Lines as the pane wraps them; a line break after the last one leaves an
  // empty line, which shows no text.
  LRESULT last = ask(EM_GETLINECOUNT, 0, 0) - 1;
  while (last > 0 && ask(EM_LINELENGTH, ask(EM_LINEINDEX, last, 0), 0) == 0) --last;
  RECT view{};
  ask(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&view));
  const LONG top = line_top(last);
  if (top < view.top) return false;
  if (last == 0) return true;
  // The lines are of one font, each as tall as the step from the one above.
  const LONG bottom = top + (top - line_top(last - 1));
  return bottom <= view.bottom;
}

}  // namespace orbent::win32
