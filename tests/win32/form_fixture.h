#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Unit1.h"
#include "fake_win_services.h"

// One window as the program shows it, shown and active, with a fake for the
// boxes, the dialog and the browser. Messages reach it through the same
// delivery as in the program's loop.
struct FormFixture {
  FakeWinServices services;
  std::unique_ptr<orbent::win32::TForm1> form;

  // `stand_in_patch`: whether the window is that of a build carrying the
  // stand-in patch. Its Patch runs `job`, the built-in patch's unless a test
  // gives its own (patch_file_job.h).
  explicit FormFixture(bool stand_in_patch = false,
                       orbent::ui::WindowController::PatchJob job = orbent::RunPatchJob);
  explicit FormFixture(orbent::ui::WindowController::PatchJob job)
      : FormFixture(false, std::move(job)) {}

  // The control named `name` in the layout tables; fails the test if none.
  HWND Control(std::string_view name) const;
  bool Enabled(std::string_view name) const {
    return IsWindowEnabled(Control(name)) != FALSE;
  }
  std::wstring Text(std::string_view name) const;

  // Delivers whatever is queued, as the program's message loop would.
  void Pump() const;
  // A click on a button as the user makes it: pressed and released.
  void Click(std::string_view button) const;
  // Presses and releases `key` on the focused control, with Ctrl and/or
  // Shift held, through the message loop's dialog keys.
  void PressKey(WORD key, bool ctrl = false, bool shift = false) const;
  // Holds `key` down on the focused control while the keyboard repeats it
  // `repeats` times, then releases it.
  void HoldKey(WORD key, int repeats) const;

  // The terms pane's vertical scroll bar as Windows reports it.
  SCROLLINFO TermsScroll() const;
  // Scrolls the terms to their end as the user would before agreeing.
  void ScrollTermsToEnd() const;
  // Walks to page `page` as a user does: 0 the terms (left locked), 1 the
  // notice (terms scrolled, Agree), 2 the patch page (and OK).
  void GoToPage(int page) const;
};

// An HDROP as the shell hands it over, listing `paths`; the window that
// receives it in WM_DROPFILES frees it.
HDROP MakeDrop(const std::vector<std::wstring>& paths);

// The program's UTF-8 texts as Windows has them.
std::wstring W(std::string_view utf8);
