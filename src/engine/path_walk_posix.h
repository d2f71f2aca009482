#pragma once

// Opening folders by paths of any length. Private to the POSIX file layer.

#include <string>

namespace orbent::platform {

// Opens the folder at `path` ("" is the current one) for use with the *at
// calls, following links. A path past the system's limit (PATH_MAX) is
// opened a piece at a time, each piece relative to the folder before it.
// Returns the descriptor, or -1 with errno set.
int OpenDirectoryPath(const std::string& path);

}  // namespace orbent::platform
