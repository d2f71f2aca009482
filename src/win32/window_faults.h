#pragma once

#include <string_view>

namespace orbent::win32 {

// Lets a test make one step of making the window fail the way the system
// call behind it can fail, so that the window's way out of that failure is
// tested. The steps: "Form1" (the window), a control's name from the tables
// or a page's caption (the notebook's page), "font" and "background".
using WindowFaultHook = bool (*)(std::string_view step);

// `hook` answers, for each step, whether it fails; nullptr (the default)
// fails none.
void SetWindowFaultHookForTesting(WindowFaultHook hook);

// Whether the test wants `step` to fail.
bool WindowStepFails(std::string_view step);

}  // namespace orbent::win32
