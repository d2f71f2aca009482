#include "rom_title.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace orbent {

std::string ReadRomTitle(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char field[kRomTitleLength];
  ssize_t got;
  do {
    got = ::pread(fd, field, sizeof field, kRomTitleOffset);
  } while (got < 0 && errno == EINTR);
  ::close(fd);
  std::string title;
  for (ssize_t i = 0; i < got && field[i] != '\0'; ++i) title += field[i];
  return title;
}

}  // namespace orbent
