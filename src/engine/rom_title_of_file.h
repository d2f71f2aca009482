#pragma once

// The cartridge title of a ROM already open. Private to the engine.

#include <string>

#include "platform_files.h"

namespace orbent {

// Like ReadRomTitleOrThrow, on the file as opened.
std::string ReadRomTitle(const platform::ReadOnlyFile& file);

}  // namespace orbent
