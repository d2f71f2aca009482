// The toolkit-free window module: the error box's full stop, the hotspot's
// strict bounds, pages found by caption, where a drop is taken, the control
// tables every window builds from, the names a screen reader speaks and the
// message boxes' line breaks.

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "accessible_names.h"
#include "background_pictures.h"
#include "error_box_text.h"
#include "hotspot.h"
#include "message_lines.h"
#include "page_flow.h"
#include "window_cases.h"
#include "window_layout.h"
#include "window_texts.h"

namespace orbent::ui {
namespace {

TEST(ErrorBoxTextTest, EndsAsSentenceWhenLastCharacterSortsAfterFullStop) {
  constexpr struct {
    const char* name;
    std::string_view message;
    std::string_view shown;
  } kCases[] = {
      {"platform phrase", "File access denied", "File access denied."},
      {"full stop already", "Disk full.", "Disk full."},
      {"'-' sorts before '.'", "a-", "a-"},
      {"'/' sorts after '.'", "dir/", "dir/."},
      {"digit", "I/O error 5", "I/O error 5."},
      {"closing parenthesis", "Read failed (disk)", "Read failed (disk)"},
      {"exclamation mark", "Stop!", "Stop!"},
      {"trailing space", "Oops ", "Oops "},
      {"closing quote", "Cannot open \"a\"", "Cannot open \"a\""},
      {"Korean", "패치 실패", "패치 실패."},
      {"Korean full stop", "파일이 존재하지 않습니다.", "파일이 존재하지 않습니다."},
      {"empty", "", ""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ErrorBoxText(c.message), c.shown) << c.name;
  }
}

TEST(HotspotTest, ShowsStrictlyInsideOnAllFourSides) {
  const Rect frame = FindControl("Shape1").bounds;
  for (const testing::HotspotMove& c : testing::kHotspotMoves) {
    EXPECT_EQ(HotspotShows(frame, c.x, c.y), c.shown) << c.name;
  }
  // Beyond the window, where no toolkit sends the pointer: the frame's right
  // and bottom edges are the window's.
  constexpr struct {
    const char* name;
    int x, y;
  } kBeyond[] = {
      {"right edge", 640, 368}, {"bottom edge", 560, 384}, {"negative", -1, -1}};
  for (const auto& c : kBeyond) {
    EXPECT_FALSE(HotspotShows(frame, c.x, c.y)) << c.name;
  }
}

TEST(BackgroundPicturesTest, EachScaleDrawsAPictureMadeForItOrOnlyScaledDown) {
  constexpr struct {
    const char* name;
    int scale_percent;
    int picture_percent;
  } kCases[] = {
      {"below 100%", 75, 100},   {"100%", 100, 100}, {"125%", 125, 150},
      {"150%", 150, 150},        {"175%", 175, 200}, {"200%", 200, 200},
      {"beyond 200%", 300, 200},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(BackgroundPictureFor(c.scale_percent).scale_percent, c.picture_percent)
        << c.name;
  }
  std::set<std::string_view> files, resources;
  for (const BackgroundPicture& picture : BackgroundPictures()) {
    files.insert(picture.file);
    resources.insert(picture.resource);
  }
  EXPECT_EQ(files.size(), BackgroundPictures().size());
  EXPECT_EQ(resources.size(), BackgroundPictures().size());
}

TEST(PageFlowTest, FindsFirstPageByCaptionIgnoringCase) {
  constexpr std::array<std::string_view, 5> kCaptions = {"Alpha", "beta", "ALPHA", "패치",
                                                         "Gamma"};
  constexpr struct {
    const char* name;
    std::string_view caption;
    int index;  // -1: none
  } kCases[] = {
      {"exact", "beta", 1},         {"other letter case", "BETA", 1},
      {"first of two", "alpha", 0}, {"Korean", "패치", 3},
      {"unknown", "delta", -1},     {"empty", "", -1},
      {"prefix only", "alp", -1},
  };
  for (const auto& c : kCases) {
    const auto found = FindPage(kCaptions, c.caption);
    EXPECT_EQ(found ? static_cast<int>(*found) : -1, c.index) << c.name;
  }
}

// Mistakes a table edit could make that no window would report: two controls
// of one name, a control outside its group box or the window, two controls
// sharing a place in the tab order.
TEST(WindowLayoutTest, ControlsAreUniqueInsideTheirParentsAndInTabOrder) {
  std::set<std::string_view> names;
  const auto inside = [](const Rect& r, int width, int height) {
    return r.left >= 0 && r.top >= 0 && r.left + r.width <= width &&
           r.top + r.height <= height;
  };
  for (const ControlEntry& c : WindowControls()) {
    EXPECT_TRUE(names.insert(c.name).second) << c.name;
    EXPECT_TRUE(inside(c.bounds, kClientWidth, kClientHeight)) << c.name;
  }
  EXPECT_TRUE(names.insert(StandInNotice().name).second);
  EXPECT_TRUE(inside(StandInNotice().bounds, kClientWidth, kClientHeight));
  const Rect notebook = FindControl("Notebook1").bounds;
  for (const PageEntry& page : Pages()) {
    EXPECT_TRUE(names.insert(page.group_box.name).second) << page.group_box.name;
    EXPECT_EQ(page.group_box.bounds.width, notebook.width) << page.caption;
    EXPECT_EQ(page.group_box.bounds.height, notebook.height) << page.caption;
    std::set<int> tab_orders;
    for (const ControlEntry& c : page.controls) {
      EXPECT_TRUE(names.insert(c.name).second) << c.name;
      EXPECT_TRUE(inside(c.bounds, notebook.width, notebook.height)) << c.name;
      if (c.tab_order != kNoTabStop) {
        EXPECT_TRUE(tab_orders.insert(c.tab_order).second) << c.name;
      }
    }
  }
  EXPECT_THROW(FindControl("Button6"), std::out_of_range);
}

// What a screen reader hears: every control has a name, and no two that can
// show at once share one, but for a label and the field it names.
TEST(AccessibleNamesTest, EveryControlHasADistinctName) {
  const auto check_distinct = [](std::span<const ControlEntry> controls,
                                 std::string_view where) {
    SCOPED_TRACE(std::string(where));
    std::set<std::string_view> spoken;
    for (const ControlEntry& c : controls) {
      SCOPED_TRACE(std::string(c.name));
      const std::string_view name = AccessibleName(c.name);
      EXPECT_FALSE(name.empty());
      const std::string_view labelled = LabelledControl(c.name);
      if (!labelled.empty()) {
        EXPECT_EQ(c.kind, ControlKind::kLabel);
        EXPECT_EQ(name, c.text);
        EXPECT_EQ(AccessibleName(labelled), name);
        continue;  // the field it names carries the name
      }
      EXPECT_TRUE(spoken.insert(name).second) << "shared name " << name;
    }
  };
  std::vector<ControlEntry> window(WindowControls().begin(), WindowControls().end());
  window.push_back(StandInNotice());
  check_distinct(window, "window");
  for (const PageEntry& page : Pages()) {
    std::vector<ControlEntry> shown = window;
    shown.push_back(page.group_box);
    shown.insert(shown.end(), page.controls.begin(), page.controls.end());
    check_distinct(shown, page.caption);
    // The window's title names the frame around them all.
    for (const ControlEntry& c : shown) {
      EXPECT_NE(AccessibleName(c.name), kApplicationTitle) << c.name;
    }
  }
  EXPECT_THROW(AccessibleName("Button6"), std::out_of_range);
  EXPECT_EQ(LabelledControl("Button1"), "");
}

// A unit of width per code point: enough to see where the lines break.
int CodePoints(std::string_view run) {
  int n = 0;
  for (const char c : run) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

TEST(MessageLinesTest, BreaksOnlyBetweenWordsOrAfterPathSeparators) {
  constexpr struct {
    const char* name;
    std::string_view text;
    int width;
    std::string_view shown;
  } kCases[] = {
      {"fits", "패치 실패", 10, "패치 실패"},
      {"exactly fits", "패치 실패", 5, "패치 실패"},
      {"between words", "패치 실패 다시 시도", 5, "패치 실패\n다시 시도"},
      {"never inside a word", "파일에 쓸 수 없습니다", 4, "파일에\n쓸 수\n없습니다"},
      {"word wider than a line stays whole", "없습니다 x", 3, "없습니다\nx"},
      {"own breaks stay", "패치 성공\n모라비네 (K) [v0.9].gba", 8,
       "패치 성공\n모라비네 (K)\n[v0.9].gba"},
      {"empty line kept", "a\n\nb", 3, "a\n\nb"},
      {"long path after separators", "/home/사용자/게임/롬파일 모음/모라비네.gba", 12,
       "/home/사용자/\n게임/롬파일\n모음/모라비네.gba"},
      {"path continues the line", "열기: C:\\게임\\롬\\모라비네.gba 실패", 12,
       "열기: C:\\게임\\롬\\\n모라비네.gba 실패"},
      {"separator part still too wide", "/a/아주아주긴파일이름.gba", 6,
       "/a/\n아주아주긴파일이름.gba"},
      {"spaces kept inside a line", "a  b", 9, "a  b"},
      {"empty", "", 5, ""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(BreakMessageLines(c.text, c.width, CodePoints, std::string_view("\n")),
              c.shown)
        << c.name;
  }
}

TEST(MessageLinesTest, WindowsTextKeepsItsLineEndings) {
  const auto units = [](std::wstring_view run) { return static_cast<int>(run.size()); };
  EXPECT_EQ(BreakMessageLines(std::wstring_view(L"패치 성공\r\n가 나 다 라"), 5, units,
                              std::wstring_view(L"\r\n")),
            L"패치 성공\r\n가 나 다\r\n라");
}

}  // namespace
}  // namespace orbent::ui
