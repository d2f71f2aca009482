#pragma once

// Windows only: the engine's fixed words for the system's error codes.

#include <cstdint>
#include <string>

#include "orbent/errors.h"

namespace orbent {

// The fault for a GetLastError() code: the same few the other systems use,
// kInUse for sharing conflicts, kSystem for the rest.
FileFault FaultFromWindowsError(uint32_t code);

// The system's own sentence for `code`, in its display language, without the
// line break and full stop it ends with; shown with kSystem faults.
std::string WindowsErrorText(uint32_t code);

// Throws the IoError for the system's error `code` while doing `action` on
// `path`: its fault, its number and the system's sentence.
[[noreturn]] void ThrowWindowsError(FileAction action, const std::string& path,
                                    uint32_t code);

// The same for the calling thread's last error (GetLastError()).
[[noreturn]] void ThrowLastError(FileAction action, const std::string& path);

}  // namespace orbent
