#include "window_font.h"

#include <array>
#include <cwchar>
#include <stdexcept>
#include <string>

#include "dpi.h"
#include "wide_text.h"
#include "window_faults.h"
#include "window_texts.h"

namespace orbent::win32 {

namespace {

int CALLBACK NoteFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;  // one is enough
}

bool FontInstalled(const std::wstring& face) {
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  wcsncpy(wanted.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  bool found = false;
  HDC screen = GetDC(nullptr);
  EnumFontFamiliesExW(screen, &wanted, NoteFound, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, screen);
  return found;
}

std::wstring ChooseFace() {
  // Each family under its Korean and its English name: a system lists it
  // under one of them, depending on its language.
  const std::array<std::wstring, 4> candidates = {Wide(ui::kWindowFontFamily), L"Gulim",
                                                  L"맑은 고딕", L"Malgun Gothic"};
  for (const std::wstring& face : candidates) {
    if (FontInstalled(face)) return face;
  }
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  return metrics.lfMessageFont.lfFaceName;
}

}  // namespace

UniqueFont CreateWindowFont(int dpi) {
  static const std::wstring face = ChooseFace();
  LOGFONTW font{};
  font.lfHeight = -Scale(ui::kWindowFontPixelSize, dpi);  // character height
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = HANGEUL_CHARSET;
  font.lfQuality = DEFAULT_QUALITY;
  wcsncpy(font.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  UniqueFont made(WindowStepFails("font") ? nullptr : CreateFontIndirectW(&font));
  if (made == nullptr) {
    // GDI sets no error code for this.
    throw std::runtime_error(std::string(ui::kFontFailedText));
  }
  return made;
}

}  // namespace orbent::win32
