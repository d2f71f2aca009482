// Orbent Patcher's main module on Windows: starts COM for the UI thread,
// creates the window and runs the message loop until the window closes.

#include <windows.h>
// Needs windows.h first.
#include <ole2.h>

#include <exception>
#include <string>
#include <string_view>

#include "Unit1.h"
#include "message_loop.h"
#include "orbent/process_setup.h"
#include "system_gui_services.h"
#include "wide_text.h"
#include "window_errors.h"
#include "window_texts.h"

namespace {

// The first argument after the program's own name, or "".
std::wstring FirstArgument() {
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (args == nullptr) return {};
  std::wstring first = count > 1 ? args[1] : L"";
  LocalFree(args);
  return first;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show_command) {
  orbent::PrepareProcess();
  orbent::win32::SystemGuiServices services;
  // A single-threaded apartment for the window's thread, with OLE's drag and
  // drop and clipboard, which the shell's dialogs and the rich edit use.
  if (FAILED(OleInitialize(nullptr))) {
    orbent::win32::ShowErrorBox(services, nullptr, orbent::ui::kComFailedText);
    return 1;
  }
  int exit_code = 1;
  try {
    orbent::win32::TForm1 form1(services);
#ifdef ORBENT_SCREENSHOT_BUILD
    // The build for tools/take_windows_screenshots.sh opens at the page it
    // is told, to photograph the later pages. The program users get has no
    // way past the terms but reading them.
    wchar_t page[64];
    const DWORD page_length =
        GetEnvironmentVariableW(L"ORBENT_PATCHER_SCREENSHOT_PAGE", page, 64);
    if (page_length > 0 && page_length < 64) {
      form1.ShowPage(orbent::Utf8ForDisplay(std::wstring_view(page, page_length)));
    }
#endif
    // A file dropped on the program's icon, or opened with it, comes as the
    // first argument.
    form1.TakeRomGivenAtStart(FirstArgument());
    ShowWindow(form1.hwnd(), show_command);
    UpdateWindow(form1.hwnd());
    exit_code = orbent::win32::RunMessageLoop(form1);
  } catch (const std::exception& error) {
    // The window could not be made, and has gone: nothing is left to keep
    // open.
    orbent::win32::ShowErrorBox(services, nullptr, error);
  } catch (...) {
    orbent::win32::ShowUnknownErrorBox(services, nullptr);
  }
  OleUninitialize();
  return exit_code;
}
