#pragma once

// A file descriptor owned by one object. Private to the POSIX file layer.

#include <unistd.h>

#include <utility>

namespace orbent::platform {

// Closes its descriptor when it goes away. Closing ignores the result: on
// the paths where it matters the file has been flushed and checked before,
// and on the error paths the operation has already failed.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

}  // namespace orbent::platform
