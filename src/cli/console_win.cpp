#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "console.h"
#include "orbent/process_setup.h"
#include "utf16_win.h"

namespace orbent::cli {
namespace {

// The system's handle for stdout or stderr. Not the C run-time's stream: a
// run-time that found no handle at its start keeps the stream on none for
// good (_fileno gives -2), while PrepareProcess can still give the system's
// handle the NUL device.
HANDLE HandleOf(std::FILE* stream) {
  return ::GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
}

// errno for a failed write's system error, as the C run-time would set it,
// but EPIPE for a pipe whose reader has gone (ERROR_NO_DATA, or
// ERROR_BROKEN_PIPE), where the run-time says EINVAL: it is Linux's EPIPE, and
// the message writer takes it as such.
int ErrnoFor(DWORD error) {
  switch (error) {
    case ERROR_NO_DATA:
    case ERROR_BROKEN_PIPE:
      return EPIPE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_ACCESS_DENIED:
      return EACCES;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    default:
      return EIO;
  }
}

// Writes the bytes to a file, a pipe or a device; false with errno set when
// they could not all be written.
bool WriteBytes(HANDLE handle, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
    DWORD wrote = 0;
    if (!::WriteFile(handle, bytes.data() + done, chunk, &wrote, nullptr)) {
      errno = ErrnoFor(::GetLastError());
      return false;
    }
    if (wrote == 0) {
      errno = ENOSPC;
      return false;
    }
    done += wrote;
  }
  return true;
}

}  // namespace

bool IsTerminal(std::FILE* stream) {
  DWORD mode;
  return ::GetConsoleMode(HandleOf(stream), &mode) != 0;
}

bool WriteText(std::FILE* stream, std::string_view text) {
  // Everything the program prints comes through here, unbuffered, so the
  // run-time's stream holds nothing that could come out of order.
  if (!IsTerminal(stream)) return WriteBytes(HandleOf(stream), text);
  std::optional<std::wstring> wide = Utf8ToUtf16(text);
  if (!wide) return false;
  HANDLE console = HandleOf(stream);
  size_t done = 0;
  while (done < wide->size()) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(wide->size() - done, 8192));
    DWORD wrote = 0;
    if (!::WriteConsoleW(console, wide->data() + done, chunk, &wrote, nullptr) ||
        wrote == 0) {
      return false;
    }
    done += wrote;
  }
  return true;
}

}  // namespace orbent::cli

// The wide entry point: Windows hands the arguments over as UTF-16, which is
// the only form that holds every file name whatever the code page.
int wmain(int argc, wchar_t** argv) {
  // Every standard stream that is missing gets NUL first.
  orbent::PrepareProcess();
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) {
    std::optional<std::string> arg = orbent::Utf16ToUtf8(argv[i]);
    if (!arg) {
      return orbent::cli::RefuseCommandLine(
          "인자 가운데 올바른 유니코드 텍스트가 아닌 것이 있습니다");
    }
    // "/?" asks a Windows program for its help; no file can have that name.
    // Every other argument that starts with '/' is a path.
    args.push_back(i > 0 && *arg == "/?" ? std::string("--help") : std::move(*arg));
  }
  return orbent::cli::RunOrbentPatch(args);
}
