#pragma once

#include <string>
#include <string_view>

namespace orbent::win32 {

// The program's texts are UTF-8; Windows' wide calls take UTF-16. Both throw
// std::runtime_error on text that is not valid in its encoding, which for
// the program's own texts is a mistake in the build and for a path a name
// the engine could not open.
std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view utf16);

}  // namespace orbent::win32
