// A window that fails to be made leaves nothing behind: no window, whose
// user data would point at an object that never was while the error box's
// loop delivers its messages, and no GDI object. A step that fails later,
// in a handler, leaves the window as it was.

#include <gtest/gtest.h>
#include <windows.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "Unit1.h"
#include "fake_win_services.h"
#include "form_fixture.h"
#include "gui_resources.h"
#include "page_flow.h"
#include "window_faults.h"

namespace {

// The step a test makes fail, for the one hook.
std::string_view g_failing_step;

bool FailingStep(std::string_view step) { return step == g_failing_step; }

// Makes `step` fail for one scope.
class FailStep {
 public:
  explicit FailStep(std::string_view step) {
    g_failing_step = step;
    orbent::win32::SetWindowFaultHookForTesting(FailingStep);
  }
  ~FailStep() {
    orbent::win32::SetWindowFaultHookForTesting(nullptr);
    g_failing_step = {};
  }
};

struct StepCase {
  const char* step;
  bool stand_in_patch;  // Label2 is made only then, last of all
  const char* text;     // how the error's text begins
};

constexpr StepCase kSteps[] = {
    {"Form1", false, "창을 만들 수 없습니다: Form1 (오류 코드 "},
    {"Image1", false, "창을 만들 수 없습니다: Image1 (오류 코드 "},
    {"패치", false, "창을 만들 수 없습니다: 패치 (오류 코드 "},  // the last page
    {"Button5", false, "창을 만들 수 없습니다: Button5 (오류 코드 "},
    {"Label2", true, "창을 만들 수 없습니다: Label2 (오류 코드 "},
    {"font", false, "창의 글꼴을 만들 수 없습니다"},
    {"background", false, "배경 그림을 표시할 수 없습니다: 메모리가 부족합니다"},
};

TEST(Win32Lifetime, AWindowThatFailsToBeMadeLeavesNothingBehind) {
  {
    // What a process makes once, the window classes and the controls'
    // caches, is made before counting.
    FakeWinServices services;
    orbent::win32::TForm1 first(services, /*stand_in_patch=*/true);
  }
  for (const StepCase& c : kSteps) {
    SCOPED_TRACE(c.step);
    const int gdi = LiveGdiObjects();
    const int user = LiveUserObjects();
    FakeWinServices services;
    {
      FailStep fail(c.step);
      try {
        orbent::win32::TForm1 form(services, c.stand_in_patch);
        ADD_FAILURE() << "the window was made";
      } catch (const std::runtime_error& error) {
        EXPECT_TRUE(std::string_view(error.what()).starts_with(c.text)) << error.what();
      }
    }
    EXPECT_EQ(LiveUserObjects(), user);
    EXPECT_EQ(LiveGdiObjects(), gdi);
    // What the program's error box would deliver next; a window left over
    // would take it with a pointer to the object that is gone.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    EXPECT_TRUE(services.errors.empty());
  }
  // And the next window is made as ever.
  FormFixture f;
  EXPECT_TRUE(f.form->IsOpen());
  EXPECT_EQ(f.form->ActivePage(), orbent::ui::kTermsPage);
}

// Moving to a monitor of another DPI makes a new font and picture before it
// changes anything: when either fails, the error box says why, the window
// keeps its DPI, size and font, and what was made for the move is freed.
TEST(Win32Lifetime, AMoveToAnotherDpiThatFailsKeepsTheWindowAsItWas) {
  FormFixture f;
  const int dpi = f.form->Dpi();
  RECT client_before;
  GetClientRect(f.form->hwnd(), &client_before);
  const auto font_before = SendMessageW(f.Control("Button1"), WM_GETFONT, 0, 0);
  const int gdi = LiveGdiObjects();

  for (const char* step : {"font", "background"}) {
    FailStep fail(step);
    RECT suggested{0, 0, 1000, 700};
    SendMessageW(f.form->hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi * 3 / 2, dpi * 3 / 2),
                 reinterpret_cast<LPARAM>(&suggested));
    f.Pump();
  }

  ASSERT_EQ(f.services.errors.size(), 2u);
  EXPECT_EQ(f.services.errors[0], L"창의 글꼴을 만들 수 없습니다.");
  EXPECT_EQ(f.services.errors[1],
            L"배경 그림을 표시할 수 없습니다: 메모리가 부족합니다.");
  EXPECT_TRUE(f.form->IsOpen());
  EXPECT_EQ(f.form->Dpi(), dpi);
  RECT client;
  GetClientRect(f.form->hwnd(), &client);
  EXPECT_EQ(client.right, client_before.right);
  EXPECT_EQ(client.bottom, client_before.bottom);
  EXPECT_EQ(SendMessageW(f.Control("Button1"), WM_GETFONT, 0, 0), font_before);
  EXPECT_EQ(LiveGdiObjects(), gdi);
}

}  // namespace
