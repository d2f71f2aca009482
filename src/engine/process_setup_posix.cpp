// The process's setup on POSIX systems (process_setup.h): the standard
// streams first, then the signal handlers that remove a job's files.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "cleanup_registry_posix.h"
#include "orbent/process_setup.h"

namespace orbent {
namespace {

// Opens /dev/null on each closed standard descriptor. Where there is no
// /dev/null, a directory opened for reading keeps the number taken: any
// write to it fails, which is better than landing in the user's file.
void FillStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int opened = ::open("/dev/null", O_RDWR | O_NOCTTY);
    if (opened < 0) opened = ::open("/", O_RDONLY | O_DIRECTORY);
    // The lowest free number is `fd` itself, the lower ones being open by now.
    if (opened > fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

}  // namespace

void PrepareProcess() {
  // Before anything else opens a file.
  FillStandardStreams();
  platform::InstallSignalCleanup();
}

}  // namespace orbent
