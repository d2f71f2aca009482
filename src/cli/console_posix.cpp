#include <signal.h>
#include <unistd.h>

#include "console.h"
#include "orbent/process_setup.h"

int main(int argc, char** argv) {
  orbent::PrepareProcess();
  // A reader that goes away (`| head`) is no failure of the job: the write
  // then fails with EPIPE, which the message sink ignores.
  ::signal(SIGPIPE, SIG_IGN);
  return orbent::cli::RunOrbentPatch(std::vector<std::string>(argv, argv + argc));
}

namespace orbent::cli {

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

bool WriteText(std::FILE* stream, std::string_view text) {
  bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  return std::fflush(stream) == 0 && written;
}

}  // namespace orbent::cli
