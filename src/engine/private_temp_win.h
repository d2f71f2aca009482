#pragma once

// The private temporary directories that jobs use at this moment, for the
// parts of the Windows file layer that must find them: WriteNewFile, which
// keeps a file named through one open for the directory's life, and the
// console's control handler, which removes them all. Private to the Windows
// file layer; private_temp_win.cpp makes and removes them.

#include <mutex>
#include <string>
#include <vector>

#include "win_handle.h"

namespace orbent::platform {

// A private directory in use. Listed while it exists; LiveMutex() guards the
// list and the members of every listed directory.
struct LiveDirectory {
  std::string path;   // as the user would write it, ends with the separator
  std::wstring wide;  // the same for the wide calls
  Handle marker;
  std::vector<std::wstring> names;  // the files named through FilePath
  std::vector<Handle> kept;         // files that go with their handle
  bool removed = false;

  // With LiveMutex() held. Only what the job made goes: a file that anyone
  // else put in the directory stays, and the directory with it. Once only;
  // later calls do nothing.
  void RemoveLocked() noexcept;
};

std::mutex& LiveMutex();

// The directories in use. With LiveMutex() held.
std::vector<LiveDirectory*>& LiveDirectories();

// The directory that named `wide` through FilePath, if it is still there.
// With LiveMutex() held.
LiveDirectory* NamingDirectory(const std::wstring& wide);

}  // namespace orbent::platform
