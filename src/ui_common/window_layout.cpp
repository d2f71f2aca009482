#include "window_layout.h"

#include "build_info.h"

#include <array>
#include <stdexcept>
#include <string>

#include "page_flow.h"
#include "pane_texts.h"

namespace orbent::ui {

namespace {

using enum ControlKind;

constexpr std::array kWindowControls = {
    ControlSpec{"Image1", kPicture, {0, 0, 640, 384}, "", true, kNoTabStop},
    // The hotspot over the credit line in the picture's bottom-right corner.
    ControlSpec{"Shape1", kShape, {480, 352, 160, 32}, "", true, kNoTabStop},
    ControlSpec{"Notebook1", kNotebook, {20, 88, 273, 205}, "", true, 0},
};

constexpr Rect kGroupBoxBounds{0, 0, 273, 205};

constexpr std::array kTermsControls = {
    // Agree and Disagree stay locked until the terms have been read to the end.
    ControlSpec{"Button1", kButton, {112, 172, 73, 25}, "동의함", false, 0},
    ControlSpec{"Button2", kButton, {190, 172, 73, 25}, "동의안함", false, 1},
    ControlSpec{"RichEdit1", kTextPane, {8, 16, 257, 149}, kTermsText, true, 2},
};

constexpr std::array kNoticeControls = {
    ControlSpec{"Button3", kButton, {190, 172, 73, 25}, "확인", true, 1},
    ControlSpec{"RichEdit2", kTextPane, {8, 16, 257, 149}, kNoticeText, true, 0},
};

constexpr std::array kPatchControls = {
    ControlSpec{"RichEdit3", kTextPane, {8, 16, 257, 125}, kReleaseText, true, 0},
    ControlSpec{"Label1", kLabel, {8, 152, 36, 12}, "롬파일", true, kNoTabStop},
    ControlSpec{"Edit1", kEdit, {48, 148, 149, 20}, "", true, 1},
    ControlSpec{"Button4", kButton, {204, 148, 61, 21}, "찾아보기", true, 2},
    // Patch waits for a chosen ROM.
    ControlSpec{"Button5", kButton, {204, 176, 61, 21}, "패치", false, 3},
    ControlSpec{"ProgressBar1", kProgressBar, {8, 176, 189, 21}, "", true, kNoTabStop},
};

constexpr std::array kPages = {
    PageSpec{kTermsPage,
             {"GroupBox1", kGroupBox, kGroupBoxBounds, kTermsPage, true, kNoTabStop},
             kTermsControls},
    PageSpec{kNoticePage,
             {"GroupBox2", kGroupBox, kGroupBoxBounds, "가온마당 한글화 팀원 대모집",
              true, kNoTabStop},
             kNoticeControls},
    PageSpec{kPatchPage,
             {"GroupBox3", kGroupBox, kGroupBoxBounds, kPatchPage, true, kNoTabStop},
             kPatchControls},
};

// Across the top of the picture, clear of the notebook and the credit line.
constexpr ControlSpec kStandInNotice{
    "Label2",
    kLabel,
    {0, 0, 640, 20},
    orbent::kStandInNotice,
    true,
    kNoTabStop};

}  // namespace

std::span<const ControlSpec> WindowControls() { return kWindowControls; }

std::span<const PageSpec> Pages() { return kPages; }

const ControlSpec& StandInNotice() { return kStandInNotice; }

const ControlSpec& FindControl(std::string_view name) {
  for (const ControlSpec& c : kWindowControls) {
    if (c.name == name) return c;
  }
  if (kStandInNotice.name == name) return kStandInNotice;
  for (const PageSpec& page : kPages) {
    if (page.group_box.name == name) return page.group_box;
    for (const ControlSpec& c : page.controls) {
      if (c.name == name) return c;
    }
  }
  throw std::out_of_range("no control named " + std::string(name));
}

}  // namespace orbent::ui
