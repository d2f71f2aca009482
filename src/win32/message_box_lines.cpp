/*
 * Breaks message text into lines by pixel width. MessageFontDc supplies a DC with the font,
 * WidthOf measures a run on it, and ui::BreakMessageLines gets that measure together with a limit
 * in pixels. The DC has to outlive that call.
 */
#include "message_box_lines.h"

#include <windows.h>

#include "message_lines.h"

namespace orbent::win32 {

namespace {

constexpr int kLineCharacters = 40;

// A screen DC with the system's message font selected, for as long as it
// lives.
class MessageFontDc {
 public:
  MessageFontDc() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
      return;
    font_ = CreateFontIndirectW(&metrics.lfMessageFont);
    dc_ = GetDC(nullptr);
    if (font_ != nullptr && dc_ != nullptr) old_ = SelectObject(dc_, font_);
  }
  ~MessageFontDc() {
    // The font must leave the DC before DeleteObject, as GDI does not delete a font that is still
    // selected.
    if (old_ != nullptr) SelectObject(dc_, old_);
    if (dc_ != nullptr) ReleaseDC(nullptr, dc_);
    if (font_ != nullptr) DeleteObject(font_);
  }
  MessageFontDc(const MessageFontDc&) = delete;
  MessageFontDc& operator=(const MessageFontDc&) = delete;

  HDC dc() const { return old_ != nullptr ? dc_ : nullptr; }

 private:
  HFONT font_ = nullptr;
  HDC dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

int WidthOf(HDC dc, std::wstring_view run) {
  SIZE size{};
  GetTextExtentPoint32W(dc, run.data(), static_cast<int>(run.size()), &size);
  return size.cx;
}

}  // namespace

std::wstring MessageBoxLines(std::wstring_view text) {
  const MessageFontDc font;
  HDC dc = font.dc();
  if (dc == nullptr) return std::wstring(text);
  // The average character as dialogs reckon it, from the Latin letters.
  constexpr std::wstring_view kLetters =
      L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  // 52 letters over 26 give twice the average, then halved with rounding: 390 pixels give 15, then
  // 8, and a limit of 320.
  const int average = (WidthOf(dc, kLetters) / 26 + 1) / 2;
  return ui::BreakMessageLines(
      text, kLineCharacters * average,
      [dc](std::wstring_view run) { return WidthOf(dc, run); },
      std::wstring_view(L"\r\n"));
}

}  // namespace orbent::win32
