// The toolkit-free window module: the error box's full stop, the hotspot's
// strict bounds, pages found by caption, where a drop is taken, and the
// control tables every window builds from.

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "error_box_text.h"
#include "hotspot.h"
#include "page_flow.h"
#include "window_cases.h"
#include "window_layout.h"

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

}  // namespace
}  // namespace orbent::ui
