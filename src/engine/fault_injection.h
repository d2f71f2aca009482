#pragma once

// The failures a test injects into the file layer (SetFaultHookForTesting),
// kept in one place for every platform's file layer. Private to the engine.

#include <string>
#include <string_view>

#include "orbent/errors.h"

namespace orbent::platform {

// The error number (an errno value on every system, so the tests that inject
// faults are the same everywhere) a test wants `operation` on `path` to fail
// with, or 0.
int InjectedFault(std::string_view operation, const std::string& path);

// Throws the IoError that the injected error number `fault` stands for.
[[noreturn]] void ThrowInjected(FileAction action, const std::string& path, int fault);

// Throws when a test wants `operation` on `path` to fail.
void FailIfInjected(std::string_view operation, FileAction action,
                    const std::string& path);

}  // namespace orbent::platform
