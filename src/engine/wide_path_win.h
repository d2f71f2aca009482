#pragma once

// The engine's UTF-8 paths as the wide (UTF-16) calls of Windows take them,
// and wide texts back as UTF-8 for messages. Private to the Windows file
// layer.

#include <string>

#include "orbent/errors.h"

namespace orbent::platform {

// `path` as the wide calls take it: UTF-16, absolute, with the long-path
// prefix \\?\, which lifts the 260-character limit. A device name ("NUL",
// "CON", "\\.\pipe\x") comes back as the system's device path, which the
// callers then refuse as not a file. Throws IoError naming `path` with
// `action` for an empty path, a name that is not UTF-8 or holds a NUL, and
// when the system cannot make the path absolute.
std::wstring WidePath(const std::string& path, FileAction action);

// The directory of a wide path from WidePath, ending with the separator.
std::wstring WideDirectoryOf(const std::wstring& wide_path);

// A wide text for a message, even one that is not valid UTF-16 (a lone
// surrogate shows as U+FFFD). Never throws but std::bad_alloc.
std::string ShownText(const std::wstring& wide);

}  // namespace orbent::platform
