#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "orbent/process_setup.h"

namespace orbent {
namespace {

// A program that a launcher starts detached, or with STARTF_USESTDHANDLES and
// no handles, has no standard streams: the C run-time's descriptors 0-2 then
// lead nowhere and every write to them fails, which would turn a finished job
// into a failed one. Each missing stream gets the NUL device instead, as
// Linux gives a closed descriptor /dev/null: what is written goes nowhere,
// and succeeds. The Win32 handle and the run-time's descriptor are filled
// apart, as either can be missing without the other.
void FillStandardStreams() {
  constexpr DWORD kStandard[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (int fd = 0; fd < 3; ++fd) {
    HANDLE handle = ::GetStdHandle(kStandard[fd]);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
      HANDLE nul = ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (nul != INVALID_HANDLE_VALUE) ::SetStdHandle(kStandard[fd], nul);
    }
    // The run-time marks a descriptor it found no handle for as open on an
    // invalid one (-1, or -2 for "no console"), so it is replaced, not reused.
    intptr_t crt_handle = ::_get_osfhandle(fd);
    if (crt_handle == -1 || crt_handle == -2) {
      int nul = ::_open("NUL", _O_RDWR | _O_BINARY);
      if (nul >= 0 && nul != fd) {
        ::_dup2(nul, fd);
        ::_close(nul);
      }
    }
  }
}

}  // namespace

// No signals to take on Windows: Ctrl+C, Ctrl+Break and a closed console
// reach the program through a console control handler, which runs on a
// thread of its own and may take locks, so the file layer
// (platform_files_win.cpp) installs it by itself on its first job. Nor can a
// file of a job take a standard stream's place: the standard handles are
// apart from the handles of the files the engine opens.
void PrepareProcess() { FillStandardStreams(); }

}  // namespace orbent
