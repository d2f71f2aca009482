// Choosing the ROM: the file dialog as the user sees it, a confirmed,
// cancelled or replaced choice, a file dropped on the window, and one the
// program is started with.

#include <gtest/gtest.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "form_fixture.h"
#include "test_support.h"
#include "wide_text.h"
#include "window_texts.h"

namespace {

const std::wstring kFirst = L"C:\\롬\\first.gba";
const std::wstring kSecond = L"D:\\다른 폴더\\아주 긴 이름의 롬파일.gba";

TEST(Win32Browse, TheDialogAsksForAGbaRomAndTakesAMissingFile) {
  FormFixture f;
  f.GoToPage(2);
  f.Click("Button4");
  ASSERT_EQ(f.services.dialogs.size(), 1u);
  const FakeWinServices::DialogRun& run = f.services.dialogs.front();
  EXPECT_EQ(run.title, L"GBA 롬파일 열기");
  EXPECT_EQ(run.filter, L"GBA 롬파일 (*.gba)|*.gba");
  EXPECT_EQ(run.filled_in, L"");
  EXPECT_TRUE(run.flags & OFN_HIDEREADONLY);
  EXPECT_TRUE(run.flags & OFN_ENABLESIZING);
  EXPECT_FALSE(run.flags & OFN_FILEMUSTEXIST);
  EXPECT_FALSE(run.flags & OFN_PATHMUSTEXIST);
  EXPECT_FALSE(run.flags & OFN_ALLOWMULTISELECT);
  // Room for the longest path Windows allows, not 260 characters.
  EXPECT_EQ(run.buffer_chars, 32768u);
}

TEST(Win32Browse, AConfirmedFileIsShownWithItsNameInViewAndEnablesPatch) {
  FormFixture f;
  f.GoToPage(2);
  f.services.file_answers.push_back(kSecond);
  f.Click("Button4");
  EXPECT_EQ(f.Text("Edit1"), kSecond);
  DWORD start = 0, end = 0;
  SendMessageW(f.Control("Edit1"), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
               reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, kSecond.size());
  EXPECT_EQ(end, kSecond.size());
  EXPECT_TRUE(f.Enabled("Button5"));
}

TEST(Win32Browse, CancellingChangesNothing) {
  FormFixture f;
  f.GoToPage(2);
  f.Click("Button4");  // no answer: cancelled
  EXPECT_EQ(f.Text("Edit1"), L"");
  EXPECT_FALSE(f.Enabled("Button5"));

  f.services.file_answers.push_back(kFirst);
  f.Click("Button4");
  f.services.file_answers.push_back(std::nullopt);
  f.Click("Button4");
  EXPECT_EQ(f.Text("Edit1"), kFirst);
  EXPECT_TRUE(f.Enabled("Button5"));
}

TEST(Win32Browse, AnotherChoiceReplacesThePathAndTheDialogOpensAtTheLastOne) {
  FormFixture f;
  f.GoToPage(2);
  f.services.file_answers = {kFirst, kSecond};
  f.Click("Button4");
  f.Click("Button4");
  ASSERT_EQ(f.services.dialogs.size(), 2u);
  EXPECT_EQ(f.services.dialogs[1].filled_in, kFirst);
  EXPECT_EQ(f.Text("Edit1"), kSecond);
  EXPECT_TRUE(f.Enabled("Button5"));
}

TEST(Win32Browse, Edit1CannotBeTypedInto) {
  FormFixture f;
  f.GoToPage(2);
  f.PressKey(VK_TAB);
  ASSERT_EQ(GetFocus(), f.Control("Edit1"));
  SendMessageW(f.Control("Edit1"), WM_CHAR, L'x', 1);
  SendMessageW(f.Control("Edit1"), WM_PASTE, 0, 0);
  EXPECT_EQ(f.Text("Edit1"), L"");
}

TEST(Win32Drop, OnlyThePatchPageTakesADroppedRom) {
  for (int page = 0; page < 3; ++page) {
    FormFixture f;
    f.GoToPage(page);
    const bool takes = page == 2;
    const LONG_PTR ex_style = GetWindowLongPtrW(f.form->hwnd(), GWL_EXSTYLE);
    EXPECT_EQ((ex_style & WS_EX_ACCEPTFILES) != 0, takes) << "page " << page;
    SendMessageW(f.form->hwnd(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(MakeDrop({kFirst})), 0);
    EXPECT_EQ(f.Text("Edit1"), takes ? kFirst : L"") << "page " << page;
    EXPECT_EQ(f.Enabled("Button5"), takes) << "page " << page;
    EXPECT_EQ(f.form->ActivePage(), orbent::ui::Pages()[page].caption) << "page " << page;
  }
}

TEST(Win32Drop, TwoFilesOrAFolderAreNotARom) {
  orbent::testing::ScratchDir scratch;
  const std::wstring folder = orbent::Wide(scratch.path());
  FormFixture f;
  f.GoToPage(2);
  for (const std::vector<std::wstring>& paths :
       {std::vector<std::wstring>{kFirst, kSecond}, std::vector<std::wstring>{folder}}) {
    SendMessageW(f.form->hwnd(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(paths)),
                 0);
    EXPECT_EQ(f.Text("Edit1"), L"");
    EXPECT_FALSE(f.Enabled("Button5"));
  }
}

// A file dropped on the program's icon in Explorer, or opened with it, is the
// program's first argument: taken as a drop would be, once the terms and the
// notice are behind.
TEST(Win32Drop, ARomGivenAtStartWaitsForThePatchPage) {
  orbent::testing::ScratchDir scratch;
  const std::wstring folder = orbent::Wide(scratch.path());  // ends with '\\'
  struct Case {
    const char* name;
    std::wstring given;
    bool relative;       // given while the current folder is `folder`
    std::wstring shown;  // "" for not taken
  };
  const Case cases[] = {
      {"a ROM", kFirst, false, kFirst},
      {"a ROM by a path relative to the starting folder", L"롬.gba", true,
       folder + L"롬.gba"},
      {"a folder", folder, false, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormFixture f;
    wchar_t started_in[MAX_PATH];
    ASSERT_NE(GetCurrentDirectoryW(MAX_PATH, started_in), 0u);
    if (c.relative) {
      ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));
    }
    f.form->TakeRomGivenAtStart(c.given);
    ASSERT_TRUE(SetCurrentDirectoryW(started_in));
    for (int page = 0; page < 2; ++page) {
      f.GoToPage(page);
      EXPECT_EQ(f.Text("Edit1"), L"") << "page " << page;
      EXPECT_FALSE(f.Enabled("Button5")) << "page " << page;
    }
    f.Click("Button3");
    EXPECT_EQ(f.form->ActivePage(), orbent::ui::Pages()[2].caption);
    EXPECT_EQ(f.Text("Edit1"), c.shown);
    EXPECT_EQ(f.Enabled("Button5"), !c.shown.empty());
    EXPECT_TRUE(f.services.messages.empty());
  }
}

// A name with a lone surrogate, which Windows allows and UTF-8 cannot carry,
// in the folder and in the file name; and as it shows.
const std::wstring kLoneSurrogates = std::wstring(L"C:\\롬") + wchar_t{0xD800} + L"\\a" +
                                     wchar_t{0xDC00} + L"b" + wchar_t{0xDBFF} + L".gba";
const std::wstring kLoneSurrogatesShown = L"C:\\롬\uFFFD\\a\uFFFDb\uFFFD.gba";

enum class Way { kDialog, kDrop };

void Choose(FormFixture& f, Way way, const std::wstring& path) {
  if (way == Way::kDialog) {
    f.services.file_answers.push_back(path);
    f.Click("Button4");
  } else {
    SendMessageW(f.form->hwnd(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({path})),
                 0);
    f.Pump();
  }
}

// Shown with U+FFFD, refused with a message, Patch left disabled: the
// engine must be given the file the user chose or none, and the shown name
// could be another file's. The error box stays shut: nothing failed.
TEST(Win32Browse, ANameWithALoneSurrogateIsShownAndRefused) {
  for (const Way way : {Way::kDialog, Way::kDrop}) {
    SCOPED_TRACE(way == Way::kDialog ? "dialog" : "drop");
    FormFixture f;
    f.GoToPage(2);
    Choose(f, way, kFirst);
    ASSERT_TRUE(f.Enabled("Button5"));

    Choose(f, way, kLoneSurrogates);
    EXPECT_EQ(f.Text("Edit1"), kLoneSurrogatesShown);
    EXPECT_FALSE(f.Enabled("Button5"));  // nor is the earlier choice patched
    ASSERT_EQ(f.services.messages.size(), 1u);
    EXPECT_EQ(f.services.messages.front(), W(orbent::ui::kUnusableNameMessage));
    EXPECT_TRUE(f.services.errors.empty());
    EXPECT_TRUE(f.form->IsOpen());

    // The dialog opens at the name exactly as chosen, and another choice is
    // taken as ever.
    f.services.file_answers.push_back(kSecond);
    f.Click("Button4");
    EXPECT_EQ(f.services.dialogs.back().filled_in, kLoneSurrogates);
    EXPECT_EQ(f.Text("Edit1"), kSecond);
    EXPECT_TRUE(f.Enabled("Button5"));
  }
}

}  // namespace
