/*
 * Tells abandoned files from live ones by combining flock with a comparison of what a name leads
 * to and what a descriptor holds. A maker locks, then checks the name; a remover opens, tries the
 * lock, then checks the name before unlinking. No state is kept here: the lock lasts as long as
 * the open descriptor.
 */
#include "job_lock_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "posix_fd.h"

namespace orbent::platform {
namespace {

// Inode numbers repeat across file systems, so the device must match too.
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

void HoldLock(int fd) {
  // Waits out a job that is removing it for abandoned.
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

bool HoldJobLock(int fd, int dirfd, const std::string& name) {
  HoldLock(fd);
  return StillNamed(dirfd, name, fd);
}

int LockIfAbandoned(int dirfd, const std::string& name, bool directory) {
  struct stat named;
  if (::fstatat(dirfd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      (directory ? !S_ISDIR(named.st_mode) : !S_ISREG(named.st_mode)) ||
      named.st_uid != ::geteuid()) {
    return -1;
  }
  // Without waiting: the name may have become a FIFO meanwhile.
  int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  if (directory) flags |= O_DIRECTORY;
  Fd opened(::openat(dirfd, name.c_str(), flags));
  struct stat st;
  // Matching `named` carries the type and owner checks over to what was really opened.
  if (opened.get() < 0 || ::fstat(opened.get(), &st) != 0 || !SameFile(st, named)) {
    return -1;
  }
  if (::flock(opened.get(), LOCK_EX | LOCK_NB) != 0)
    return -1;  // alive, or no locks here
  // Closing the descriptor here would drop the lock, so the caller takes it over.
  return opened.Release();
}

bool StillNamed(int dirfd, const std::string& name, int fd) {
  struct stat opened;
  struct stat named;
  return ::fstat(fd, &opened) == 0 &&
         ::fstatat(dirfd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         SameFile(opened, named);
}

void RemoveFileIfAbandoned(int dirfd, const std::string& name) {
  Fd abandoned(LockIfAbandoned(dirfd, name, false));
  // Unlinking goes by name, which may have passed to another file before the lock was taken.
  if (abandoned.get() >= 0 && StillNamed(dirfd, name, abandoned.get())) {
    ::unlinkat(dirfd, name.c_str(), 0);
  }
}

std::vector<std::string> NamesIn(int dirfd,
                                 const std::function<bool(std::string_view)>& wanted) {
  std::vector<std::string> names;
  // A fresh open has its own read position, which a duplicate of `dirfd` would share.
  int listing_fd = ::openat(dirfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing_fd < 0) return names;  // a directory we may write in but not list
  DIR* listing = ::fdopendir(listing_fd);
  if (listing == nullptr) {
    ::close(listing_fd);
    return names;
  }
  while (const dirent* entry = ::readdir(listing)) {
    if (wanted(entry->d_name)) names.emplace_back(entry->d_name);
  }
  ::closedir(listing);
  return names;
}

}  // namespace orbent::platform
