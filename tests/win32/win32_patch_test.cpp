// Patch runs the real patch job and acts on its outcome: Finished closes the
// window, WrongRom keeps it, a failure shows the error box and keeps it. A
// ROM that is not the recorded dump is patched only once the user says so.
// What comes while it runs is refused.

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "form_fixture.h"
#include "orbent/dump_record.h"
#include "orbent/patch_job.h"
#include "page_flow.h"
#include "patch_file_job.h"
#include "test_support.h"
#include "wide_text.h"
#include "window_cases.h"
#include "window_texts.h"
#include "window_view.h"

namespace {

namespace ot = orbent::testing;

constexpr std::size_t kRomSize = 8 * 1024 * 1024;

// A scratch folder with a Korean name that is also the engine's temporary
// directory, so the extracted patch never meets another test's.
struct Scratch {
  ot::ScratchDir dir;
  std::string folder = dir / "패치 폴더";
  ot::TmpDirOverride tmp{dir.path()};
  Scratch() { CreateDirectoryW(orbent::Wide(folder).c_str(), nullptr); }
  std::string Path(const std::string& name) const {
    return folder + ot::kSeparator + name;
  }
};

void ChooseAndPatch(FormFixture& f, const std::string& rom) {
  f.GoToPage(2);
  f.services.file_answers.push_back(orbent::Wide(rom));
  f.Click("Button4");
  f.Click("Button5");
}

// The path the engine is given is the one chosen, not the one Edit1 shows:
// a name that holds U+FFFD itself is a valid name like any other.
TEST(Win32Patch, TheRightRomIsPatchedAsEverywhereAndTheWindowCloses) {
  for (const char* name : {"원본 롬.gba", "롬\uFFFD.gba"}) {
    SCOPED_TRACE(name);
    Scratch scratch;
    const std::string rom = scratch.Path(name);
    const ot::Bytes original = ot::MakeRom("MARLOCKVESTA", kRomSize);
    ot::WriteFile(rom, original);
    FormFixture f;

    ChooseAndPatch(f, rom);

    const std::string output = scratch.Path(std::string(orbent::PatchedRomFileName));
    EXPECT_TRUE(f.services.errors.empty());
    ASSERT_EQ(f.services.messages.size(), 1u);
    // "패치 성공", a Windows line break, the output's path.
    EXPECT_EQ(f.services.messages.front(), W("패치 성공\r\n" + output));
    const ot::Bytes patch = ot::ReadFile(ORBENT_EMBEDDED_PATCH_FILE);
    EXPECT_EQ(ot::ReadFile(output), ot::ApplyByHand(patch, original));
    EXPECT_EQ(ot::ReadFile(rom), original);  // the ROM is only read
    // The bar full when the box said so, its maximum the patch's size.
    const auto patch_size = static_cast<LRESULT>(patch.size());
    EXPECT_EQ(f.services.bars_at_messages,
              (std::vector<std::pair<LRESULT, LRESULT>>{{patch_size, patch_size}}));
    EXPECT_FALSE(f.form->IsOpen());
  }
}

TEST(Win32Patch, AWrongRomKeepsTheWindowForAnotherChoice) {
  for (const orbent::testing::WrongRom& c : orbent::testing::kWrongRoms) {
    Scratch scratch;
    const std::string rom = scratch.Path("rom.gba");
    if (c.title != nullptr) ot::WriteFile(rom, ot::MakeRom(c.title, kRomSize));
    FormFixture f;

    ChooseAndPatch(f, rom);
    ASSERT_EQ(f.services.messages.size(), 1u) << c.name;
    EXPECT_EQ(f.services.messages.front(), W(orbent::kWrongRomMessage)) << c.name;
    EXPECT_TRUE(f.form->IsOpen()) << c.name;
    EXPECT_EQ(f.form->ActivePage(), orbent::ui::kPatchPage) << c.name;
    EXPECT_TRUE(f.Enabled("Button5")) << c.name;
    EXPECT_FALSE(ot::Exists(scratch.Path(std::string(orbent::PatchedRomFileName))))
        << c.name;
  }
}

// The question box shows the finding and the question, with Windows line
// breaks; after no the window stays on the patch page with Patch enabled,
// and nothing is written or said.
TEST(Win32Patch, ARomThatIsNotTheRecordedDumpIsPatchedOnlyAfterYes) {
  const std::optional<orbent::DumpRecord> record = orbent::EmbeddedDumpRecord();
  if (!record) GTEST_SKIP() << "this build records no dump: it asks nothing of a ROM";
  // No dump of the game is 4 KiB long.
  const ot::Bytes bytes = ot::MakeRom("MARLOCKVESTA", 4096);
  const std::string question =
      orbent::DifferentDumpFinding(orbent::FiguresOf(bytes), record->original) + "\n\n" +
      std::string(orbent::ui::kPatchAnywayQuestion);
  for (const bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "answered yes" : "answered no");
    Scratch scratch;
    const std::string rom = scratch.Path("rom.gba");
    ot::WriteFile(rom, bytes);
    FormFixture f;
    f.services.answers_yes = yes;

    ChooseAndPatch(f, rom);

    EXPECT_EQ(f.services.questions,
              std::vector<std::wstring>{orbent::WideWithWindowsLineBreaks(question)});
    EXPECT_TRUE(f.services.errors.empty());
    EXPECT_EQ(ot::Exists(scratch.Path(std::string(orbent::PatchedRomFileName))), yes);
    EXPECT_EQ(f.form->IsOpen(), !yes);
    if (!yes) {
      EXPECT_TRUE(f.services.messages.empty());
      EXPECT_EQ(f.form->ActivePage(), orbent::ui::kPatchPage);
      EXPECT_TRUE(f.Enabled("Button5"));
    }
  }
}

TEST(Win32Patch, AFailingJobShowsTheErrorBoxAndKeepsTheWindow) {
  Scratch scratch;
  const std::string rom = scratch.Path("rom.gba");
  ot::WriteFile(rom, ot::MakeRom("MARLOCKVESTA", kRomSize));
  // A folder where the output goes: the job cannot write it.
  CreateDirectoryW(
      orbent::Wide(scratch.Path(std::string(orbent::PatchedRomFileName))).c_str(),
      nullptr);
  FormFixture f;

  ChooseAndPatch(f, rom);

  ASSERT_EQ(f.services.errors.size(), 1u);
  const std::wstring& error = f.services.errors.front();
  EXPECT_TRUE(error.ends_with(L"접근이 거부되었습니다."))
      << orbent::Utf8ForDisplay(error);
  EXPECT_FALSE(error.ends_with(L"..")) << orbent::Utf8ForDisplay(error);
  EXPECT_TRUE(f.form->IsOpen());
  EXPECT_TRUE(f.Enabled("Button5"));
  EXPECT_EQ(f.Text("Edit1"), orbent::Wide(rom));
}

// What the window does while the job holds its thread, seen from the
// progress bar and the label beside it.
struct WhileTheJobRuns {
  static inline FormFixture* form = nullptr;
  static inline int positions = 0;              // PBM_SETPOS reaching the bar
  static inline std::vector<LPARAM> bar_at;     // the bar's position at each one
  static inline bool open_after_close = false;  // the window after WM_CLOSE
  // The messages the user had seen when Label1 was painted; -1: never.
  static inline int messages_at_label_paint = -1;

  static LRESULT CALLBACK Bar(HWND bar, UINT message, WPARAM wparam, LPARAM lparam,
                              UINT_PTR, DWORD_PTR) {
    if (message == PBM_SETPOS) {
      bar_at.push_back(static_cast<LPARAM>(wparam));
      if (positions++ == 0) {
        // Something else on the window to paint, and a close from outside.
        InvalidateRect(form->Control("Label1"), nullptr, TRUE);
        SendMessageW(form->form->hwnd(), WM_CLOSE, 0, 0);
        open_after_close = form->form->IsOpen();
      }
    }
    return DefSubclassProc(bar, message, wparam, lparam);
  }
  static LRESULT CALLBACK Label(HWND label, UINT message, WPARAM wparam, LPARAM lparam,
                                UINT_PTR, DWORD_PTR) {
    if (message == WM_PAINT && positions > 0 && messages_at_label_paint < 0) {
      messages_at_label_paint = static_cast<int>(form->services.messages.size());
    }
    return DefSubclassProc(label, message, wparam, lparam);
  }
};

TEST(Win32Patch, WhileTheJobRunsTheBarMovesByPercentsAndTheWindowPaintsButStays) {
  Scratch scratch;
  const std::string rom = scratch.Path("rom.gba");
  ot::WriteFile(rom, ot::MakeRom("MARLOCKVESTA", kRomSize));
  // A patch of the test's own, whatever the build carries: a thousand
  // records through an image grown to 12 MiB, so the job reports positions
  // all the way.
  const std::string patch_path = scratch.Path("spread.cpf");
  const ot::Bytes patch = ot::MakeSpreadCpf(12 << 20, 1000);
  ot::WriteFile(patch_path, patch);
  FormFixture f(ot::PatchFileJob(patch_path));
  f.GoToPage(2);
  f.services.file_answers.push_back(orbent::Wide(rom));
  f.Click("Button4");
  WhileTheJobRuns::form = &f;
  SetWindowSubclass(f.Control("ProgressBar1"), WhileTheJobRuns::Bar, 0, 0);
  SetWindowSubclass(f.Control("Label1"), WhileTheJobRuns::Label, 0, 0);

  f.Click("Button5");

  ASSERT_EQ(f.services.messages.size(), 1u);
  const auto& at = WhileTheJobRuns::bar_at;
  // The engine reports each of the patch's thousand records; the bar hears
  // of each whole percent once, and is full when the box shows.
  EXPECT_LE(WhileTheJobRuns::positions, 102);
  EXPECT_GE(WhileTheJobRuns::positions, 20);
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end()));
  const auto patch_size = static_cast<LPARAM>(patch.size());
  ASSERT_FALSE(at.empty());
  EXPECT_EQ(at.back(), patch_size);
  EXPECT_EQ(f.services.bars_at_messages,
            (std::vector<std::pair<LRESULT, LRESULT>>{{patch_size, patch_size}}));
  EXPECT_EQ(WhileTheJobRuns::messages_at_label_paint, 0)
      << "Label1 was not painted before the job ended";
  EXPECT_TRUE(WhileTheJobRuns::open_after_close);
  EXPECT_FALSE(f.form->IsOpen());  // the finished job closed it
  EXPECT_EQ(ot::ReadFile(scratch.Path(std::string(orbent::PatchedRomFileName))).size(),
            12u << 20);
}

// A request sent to the window at the bar's first position, while the job
// holds the thread: what another program, a drag from the shell or a screen
// reader's press can deliver before the job has ended.
struct RequestWhileTheJobRuns {
  static inline std::function<void()> send;
  static inline int sent = 0;

  static LRESULT CALLBACK Bar(HWND bar, UINT message, WPARAM wparam, LPARAM lparam,
                              UINT_PTR, DWORD_PTR) {
    if (message == PBM_SETPOS && sent++ == 0) send();
    return DefSubclassProc(bar, message, wparam, lparam);
  }
};

// Each goes to the controller, which refuses it: no dialog, the job's own
// ROM in Edit1 and in its output, the other ROM's folder untouched, and the
// window closed by the finished job only.
TEST(Win32Patch, RequestsThatComeWhileTheJobRunsAreRefused) {
  struct Request {
    const char* name;
    std::function<void(FormFixture&, const std::string& other)> send;
  };
  const Request requests[] = {
      {"a drop of another ROM",
       [](FormFixture& f, const std::string& other) {
         SendMessageW(f.form->hwnd(), WM_DROPFILES,
                      reinterpret_cast<WPARAM>(MakeDrop({orbent::Wide(other)})), 0);
       }},
      // What a screen reader's press of Browse sends the button.
      {"Browse pressed by a screen reader",
       [](FormFixture& f, const std::string&) {
         SendMessageW(f.Control("Button4"), BM_CLICK, 0, 0);
       }},
      {"a close from another program",
       [](FormFixture& f, const std::string&) {
         SendMessageW(f.form->hwnd(), WM_CLOSE, 0, 0);
         EXPECT_TRUE(f.form->IsOpen());
       }},
  };
  for (const Request& request : requests) {
    SCOPED_TRACE(request.name);
    Scratch scratch;
    const std::string rom = scratch.Path("rom.gba");
    ot::WriteFile(rom, ot::MakeRom("MARLOCKVESTA", kRomSize));
    const std::string other_folder = scratch.Path("다른 폴더");
    CreateDirectoryW(orbent::Wide(other_folder).c_str(), nullptr);
    const std::string other = other_folder + ot::kSeparator + "rom.gba";
    ot::WriteFile(other, ot::MakeRom("MARLOCKVESTA", kRomSize));
    FormFixture f;
    f.GoToPage(2);
    f.services.file_answers.push_back(orbent::Wide(rom));
    f.Click("Button4");
    f.services.file_answers.push_back(orbent::Wide(other));  // for a Browse meanwhile
    RequestWhileTheJobRuns::sent = 0;
    std::wstring edit_after_request;
    RequestWhileTheJobRuns::send = [&] {
      request.send(f, other);
      edit_after_request = f.Text("Edit1");
    };
    SetWindowSubclass(f.Control("ProgressBar1"), RequestWhileTheJobRuns::Bar, 0, 0);

    f.Click("Button5");

    EXPECT_GT(RequestWhileTheJobRuns::sent, 0);
    const std::string output = scratch.Path(std::string(orbent::PatchedRomFileName));
    EXPECT_EQ(f.services.messages,
              std::vector<std::wstring>{W("패치 성공\r\n" + output)});
    EXPECT_TRUE(f.services.errors.empty());
    EXPECT_EQ(f.services.dialogs.size(), 1u);  // the Browse before the job
    EXPECT_FALSE(f.form->IsOpen());            // the finished job closed it
    EXPECT_EQ(edit_after_request, orbent::Wide(rom));
    EXPECT_TRUE(ot::Exists(output));
    EXPECT_EQ(ot::ListDir(other_folder), std::vector<std::string>{"rom.gba"});
  }
  RequestWhileTheJobRuns::send = nullptr;
}

TEST(Win32Patch, TheProgressBarHoldsPositionsBeyond65535) {
  FormFixture f;
  HWND bar = f.Control("ProgressBar1");
  // What the patch job reports reaches ProgressBar1 through the window's view.
  orbent::ui::WindowView& view = *f.form;
  view.SetProgressMax(4'322'727);
  view.SetProgressPosition(70'000);
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 70'000);
  PBRANGE range{};
  SendMessageW(bar, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
  EXPECT_EQ(range.iLow, 0);
  EXPECT_EQ(range.iHigh, 4'322'727);
}

}  // namespace
