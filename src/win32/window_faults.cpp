/*
 * Keeps one process-wide hook that decides whether a step fails; without it none does.
 */
#include "window_faults.h"

namespace orbent::win32 {

namespace {

constinit WindowFaultHook g_hook = nullptr;

}  // namespace

void SetWindowFaultHookForTesting(WindowFaultHook hook) { g_hook = hook; }

bool WindowStepFails(std::string_view step) { return g_hook != nullptr && g_hook(step); }

}  // namespace orbent::win32
