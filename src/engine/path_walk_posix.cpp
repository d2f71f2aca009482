// Paths of any length on POSIX systems, and the two questions that guard the
// user's files: which file a path leads to, and by which names.

#include "path_walk_posix.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <memory>

#include "fault_injection.h"
#include "platform_files.h"
#include "posix_fd.h"

namespace orbent::platform {
namespace {

constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
// As many links as Linux follows in one path before it says ELOOP.
constexpr int kMaxLinks = 40;

[[noreturn]] void Fail(const std::string& path, int error_number) {
  ThrowInjected(FileAction::kOpen, path, error_number);
}

// The names of `path` in order, without the empty ones and ".".
std::deque<std::string> Names(const std::string& path) {
  std::deque<std::string> names;
  size_t begin = 0;
  while (begin <= path.size()) {
    size_t end = path.find('/', begin);
    if (end == std::string::npos) end = path.size();
    std::string name = path.substr(begin, end - begin);
    if (!name.empty() && name != ".") names.push_back(std::move(name));
    begin = end + 1;
  }
  return names;
}

// The current folder's names from the root. glibc finds them also past
// PATH_MAX, walking up by itself where the kernel gives up.
std::vector<std::string> CurrentFolderNames(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> current(::getcwd(nullptr, 0), &std::free);
  // A current folder outside the root that the process sees has no names.
  if (!current || current.get()[0] != '/') Fail(path, current ? ENOENT : errno);
  std::deque<std::string> names = Names(current.get());
  return {names.begin(), names.end()};
}

std::string LinkTarget(int dirfd, const std::string& name, const std::string& path) {
  std::string target(256, '\0');
  for (;;) {
    ssize_t length = ::readlinkat(dirfd, name.c_str(), target.data(), target.size());
    if (length < 0) Fail(path, errno);
    if (static_cast<size_t>(length) < target.size()) {
      target.resize(static_cast<size_t>(length));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

}  // namespace

int OpenDirectoryPath(const std::string& path) {
  if (path.size() < PATH_MAX)
    return ::open(path.empty() ? "." : path.c_str(), kFolderFlags);
  Fd folder;
  int dirfd = AT_FDCWD;
  size_t begin = 0;
  while (path.size() - begin >= PATH_MAX) {
    // The longest piece that ends at a separator and fits.
    size_t cut = path.rfind('/', begin + PATH_MAX - 2);
    if (cut == std::string::npos || cut < begin) {
      errno = ENAMETOOLONG;  // one name longer than any the system takes
      return -1;
    }
    int next = ::openat(dirfd, path.substr(begin, cut + 1 - begin).c_str(), kFolderFlags);
    if (next < 0) return -1;
    folder.Reset(next);
    dirfd = next;
    begin = cut + 1;
  }
  std::string rest = path.substr(begin);
  return ::openat(dirfd, rest.empty() ? "." : rest.c_str(), kFolderFlags);
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  FailIfInjected("check", FileAction::kOpen, path);
  std::string directory = DirectoryPart(path);
  std::string name = path.substr(directory.size());
  Fd folder(OpenDirectoryPath(directory));
  struct stat st;
  if (folder.get() < 0 ||
      ::fstatat(folder.get(), name.empty() ? "." : name.c_str(), &st, 0) != 0) {
    // Nothing there, or a link that leads nowhere: no file to be.
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    Fail(path, errno);
  }
  return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

std::vector<std::string> ResolvedNames(const std::string& path, bool follow_last) {
  FailIfInjected("check", FileAction::kOpen, path);
  std::vector<std::string> names;
  Fd folder;  // the folder that `names` lead to
  auto start_at = [&](bool root) {
    names = root ? std::vector<std::string>() : CurrentFolderNames(path);
    folder.Reset(::open(root ? "/" : ".", kFolderFlags));
    if (folder.get() < 0) Fail(path, errno);
  };
  start_at(path.starts_with('/'));
  std::deque<std::string> pending = Names(path);
  int links = 0;
  while (!pending.empty()) {
    std::string name = std::move(pending.front());
    pending.pop_front();
    if (name == "..") {
      // The names so far hold no link, so the folder above is the last
      // name's; at the root, ".." is the root.
      int parent = ::openat(folder.get(), "..", kFolderFlags);
      if (parent < 0) Fail(path, errno);
      folder.Reset(parent);
      if (!names.empty()) names.pop_back();
      continue;
    }
    const bool last = pending.empty();
    struct stat st;
    if (::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (last && errno == ENOENT) {  // a file yet to be made
        names.push_back(std::move(name));
        break;
      }
      Fail(path, errno);
    }
    if (S_ISLNK(st.st_mode) && (!last || follow_last)) {
      if (++links > kMaxLinks) Fail(path, ELOOP);
      std::string target = LinkTarget(folder.get(), name, path);
      std::deque<std::string> target_names = Names(target);
      pending.insert(pending.begin(), target_names.begin(), target_names.end());
      if (target.starts_with('/')) start_at(true);
      continue;
    }
    if (!last) {
      int next = ::openat(folder.get(), name.c_str(), kFolderFlags | O_NOFOLLOW);
      if (next < 0) Fail(path, errno);
      folder.Reset(next);
    }
    names.push_back(std::move(name));
  }
  return names;
}

}  // namespace orbent::platform
