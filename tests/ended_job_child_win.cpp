// A patch job that is ended from outside, for platform_files_win_test: it
// runs the job on the ROM named by its first argument and, when the output
// is first written (the staging file and the private directory with the
// patch file exist then), sets the event named by its second argument.
// Then, as its third argument says, it waits to be ended ("wait") or ends
// itself at once without unwinding anything, as a crash does ("crash").

#include <windows.h>

#include <cstdlib>
#include <string>

#include "orbent/patch_job.h"
#include "orbent/sinks.h"
#include "platform_files.h"
#include "utf16_win.h"

namespace {

// Patches whatever dump the test made, as the tests' own sink does.
class NoMessages : public orbent::MessageSink {
 public:
  void ShowMessage(const std::string&) override {}
  bool AskToPatchAnyway(const std::string&) override { return true; }
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) return 2;
  std::string rom = orbent::Utf16ToUtf8(argv[1]).value_or(std::string());
  std::wstring mode = argv[3];
  HANDLE ready = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);
  if (ready == nullptr) return 3;
  orbent::platform::SetFaultHookForTesting(
      [ready, mode](std::string_view operation, const std::string& path) {
        // The patch file in the private directory is written first.
        if (operation != "write" || !path.ends_with(orbent::PatchedRomFileName)) return 0;
        ::SetEvent(ready);
        if (mode == L"crash") std::_Exit(99);
        ::Sleep(INFINITE);
        return 0;
      });
  orbent::NullProgressSink progress;
  NoMessages messages;
  orbent::RunPatchJobDetailed(rom, progress, messages);
  return 4;  // never reached: the job is ended at its first write
}
