// Text at the Windows boundary: what the window shows never throws for what
// it holds, and the error box shows something even when memory runs out.

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "error_box_text.h"
#include "fake_win_services.h"
#include "wide_text.h"
#include "window_errors.h"
#include "window_texts.h"

namespace {

using orbent::Utf8ForDisplay;
using orbent::WideForDisplay;

// One row: bytes that may not be UTF-8, and the UTF-16 the window shows for them.
struct ToWideCase {
  const char* name;
  std::string utf8;
  std::wstring shown;
};

TEST(Win32Text, TextToShowHasUFFFDWhereItIsNotUtf8) {
  // "a\xFF" and "b" are separate literals because a hex escape takes every hex digit after it, so
  // a joined "\xFFb" would be one escape. ED 95 opens a three-byte sequence that never gets its
  // third byte; the two bytes together give one U+FFFD, not one each.
  const ToWideCase cases[] = {
      {"empty", "", L""},
      {"Korean", "패치 성공", L"패치 성공"},
      {"a stray byte",
       "a\xFF"
       "b",
       L"a\uFFFDb"},
      {"a sequence cut short at the end", "a\xED\x95", L"a\uFFFD"},
      {"a lone continuation byte",
       "\x80"
       "가",
       L"\uFFFD가"},
  };
  for (const ToWideCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::wstring> shown = WideForDisplay(c.utf8);
    // Stops the test here on an empty result, since the next line dereferences it.
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(*shown, c.shown);
  }
}

// Windows does not check that file names are well-formed UTF-16, so name_from_windows may hold
// unpaired surrogates.
struct ToUtf8Case {
  const char* name;
  std::wstring name_from_windows;
  std::string shown;
};

TEST(Win32Text, ANameToShowHasUFFFDForEachLoneSurrogate) {
  const ToUtf8Case cases[] = {
      {"Korean", L"롬파일.gba", "롬파일.gba"},
      {"a lone high surrogate", std::wstring(L"a") + wchar_t{0xD800} + L"b", "a\uFFFDb"},
      {"a lone low surrogate at the end", std::wstring(L"a") + wchar_t{0xDC00},
       "a\uFFFD"},
      {"a pair in the wrong order",
       std::wstring(1, wchar_t{0xDE00}) + wchar_t{0xD83D} + L".gba", "\uFFFD\uFFFD.gba"},
      {"a pair is a character", L"\U0001F600.gba", "\U0001F600.gba"},
      {"U+FFFD itself", L"\uFFFD", "\uFFFD"},
  };
  for (const ToUtf8Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8ForDisplay(c.name_from_windows), c.shown);
  }
}

TEST(Win32Text, TheProgramsOwnTextMustBeUtf8) {
  EXPECT_EQ(orbent::Wide("동의함"), L"동의함");
  // Unlike WideForDisplay, Wide replaces nothing: a bad byte in the program's own text throws.
  EXPECT_THROW(orbent::Wide("\xFF"), std::logic_error);
}

TEST(Win32ErrorBox, ShowsTheErrorsTextWhateverItHolds) {
  FakeWinServices services;
  orbent::win32::ShowErrorBox(services, nullptr, std::runtime_error("bad \xFF byte"));
  orbent::win32::ShowErrorBox(services, nullptr,
                              std::string_view("\"롬.gba\" 파일을 열 수 없습니다"));
  ASSERT_EQ(services.errors.size(), 2u);
  // The texts passed in end without a full stop; the box adds it, for an exception and for a plain
  // string alike.
  EXPECT_EQ(services.errors[0], L"bad \uFFFD byte.");
  EXPECT_EQ(services.errors[1], L"\"롬.gba\" 파일을 열 수 없습니다.");
}

// Out of memory the box has its text ready: the one ErrorBoxText gives.
TEST(Win32ErrorBox, RunningOutOfMemoryAndFailuresWithoutAMessageAreShown) {
  FakeWinServices services;
  orbent::win32::ShowErrorBox(services, nullptr, std::bad_alloc());
  orbent::win32::ShowUnknownErrorBox(services, nullptr);
  ASSERT_EQ(services.errors.size(), 2u);
  EXPECT_EQ(services.errors[0], L"메모리가 부족합니다.");
  // Ties the ready-made constant to the text built from the exception, so changing only one of
  // them fails here.
  EXPECT_EQ(std::wstring(orbent::ui::kOutOfMemoryBoxText),
            orbent::Wide(orbent::ui::ErrorBoxText(std::bad_alloc())));
  EXPECT_EQ(services.errors[1], L"알 수 없는 오류가 발생했습니다.");
}

}  // namespace
