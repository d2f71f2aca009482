/*
 * Holds the window's controls as constant tables and hands out views of them. Each page pairs a
 * group box with a span over one of the control arrays, so those arrays must stand before kPages
 * and live as long as the program. The accessors return spans and references into this static
 * data, which callers may keep.
 */
#include "window_layout.h"

#include <array>
#include <stdexcept>
#include <string>

#include "orbent/build_info.h"
#include "page_flow.h"
#include "pane_texts.h"

namespace orbent::ui {

namespace {

using enum ControlKind;

constexpr std::array kWindowControls = {
    ControlEntry{"Image1", kPicture, {0, 0, 640, 384}, "", true, kNoTabStop},
    // The hotspot over the credit line in the picture's bottom-right corner.
    ControlEntry{"Shape1", kShape, {480, 352, 160, 32}, "", true, kNoTabStop},
    ControlEntry{"Notebook1", kNotebook, {20, 88, 273, 205}, "", true, 0},
};

// The size repeats Notebook1's 273 x 205, as a group box fills its page; change both together.
constexpr Rect kGroupBoxBounds{0, 0, 273, 205};

// Bounds count from the group box: Button1 at (112, 172) lies at (132, 260) in the window, after
// Notebook1's (20, 88).
constexpr std::array kTermsControls = {
    // Agree and Disagree stay locked until the terms have been read to the end.
    ControlEntry{"Button1", kButton, {112, 172, 73, 25}, "동의함", false, 0},
    ControlEntry{"Button2", kButton, {190, 172, 73, 25}, "동의안함", false, 1},
    ControlEntry{"RichEdit1", kTextPane, {8, 16, 257, 149}, kTermsText, true, 2},
};

// Focus follows tab_order, not row order: RichEdit2 stands second but comes first.
constexpr std::array kNoticeControls = {
    ControlEntry{"Button3", kButton, {190, 172, 73, 25}, "확인", true, 1},
    ControlEntry{"RichEdit2", kTextPane, {8, 16, 257, 149}, kNoticeText, true, 0},
};

constexpr std::array kPatchControls = {
    ControlEntry{"RichEdit3", kTextPane, {8, 16, 257, 125}, kReleaseText, true, 0},
    ControlEntry{"Label1", kLabel, {8, 152, 36, 12}, "롬파일", true, kNoTabStop},
    ControlEntry{"Edit1", kEdit, {48, 148, 149, 20}, "", true, 1},
    ControlEntry{"Button4", kButton, {204, 148, 61, 21}, "찾아보기", true, 2},
    // Patch waits for a chosen ROM.
    ControlEntry{"Button5", kButton, {204, 176, 61, 21}, "패치", false, 3},
    ControlEntry{"ProgressBar1", kProgressBar, {8, 176, 189, 21}, "", true, kNoTabStop},
};

// The caption is what ShowPage is given, the group box's text is the title the user sees; they
// differ only for the notice.
constexpr std::array kPages = {
    PageEntry{kTermsPage,
              {"GroupBox1", kGroupBox, kGroupBoxBounds, kTermsPage, true, kNoTabStop},
              kTermsControls},
    PageEntry{kNoticePage,
              {"GroupBox2", kGroupBox, kGroupBoxBounds, "가온마당 한글화 팀원 대모집",
               true, kNoTabStop},
              kNoticeControls},
    PageEntry{kPatchPage,
              {"GroupBox3", kGroupBox, kGroupBoxBounds, kPatchPage, true, kNoTabStop},
              kPatchControls},
};

// Across the top of the picture, clear of the notebook and the credit line.
constexpr ControlEntry kStandInNotice{
    "Label2", kLabel, {0, 0, 640, 20}, orbent::kStandInNotice, true, kNoTabStop};

}  // namespace

std::span<const ControlEntry> WindowControls() { return kWindowControls; }

std::span<const PageEntry> Pages() { return kPages; }

const ControlEntry& StandInNotice() { return kStandInNotice; }

// Names match exactly, letter case included, and a name used twice would give the first match.
const ControlEntry& FindControl(std::string_view name) {
  // c must stay a reference, since a returned copy would dangle.
  for (const ControlEntry& c : kWindowControls) {
    if (c.name == name) return c;
  }
  // Found in every build, whether or not the window shows it.
  if (kStandInNotice.name == name) return kStandInNotice;
  for (const PageEntry& page : kPages) {
    if (page.group_box.name == name) return page.group_box;
    for (const ControlEntry& c : page.controls) {
      if (c.name == name) return c;
    }
  }
  throw std::out_of_range("no control named " + std::string(name));
}

}  // namespace orbent::ui
