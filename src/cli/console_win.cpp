#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <optional>

#include "console.h"
#include "orbent/process_setup.h"
#include "utf16_win.h"

namespace orbent::cli {
namespace {

HANDLE HandleOf(std::FILE* stream) {
  return reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
}

}  // namespace

bool IsTerminal(std::FILE* stream) {
  DWORD mode;
  return ::GetConsoleMode(HandleOf(stream), &mode) != 0;
}

bool WriteText(std::FILE* stream, std::string_view text) {
  if (!IsTerminal(stream)) {
    bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    return std::fflush(stream) == 0 && written;
  }
  std::optional<std::wstring> wide = Utf8ToUtf16(text);
  if (!wide) return false;
  std::fflush(stream);  // nothing buffered may come after this text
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
  orbent::PrepareProcess();
  // Text goes out byte for byte, "\n" as "\n", the same as on Linux.
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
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
