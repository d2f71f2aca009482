// The engine's file layer on Linux and other POSIX systems.

#include <fcntl.h>
#include <linux/magic.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "cleanup_registry_posix.h"
#include "fault_injection.h"
#include "job_lock_posix.h"
#include "large_buffer.h"
#include "name_hash.h"
#include "orbent/errors.h"
#include "path_walk_posix.h"
#include "platform_files.h"
#include "posix_fd.h"

namespace orbent {

namespace {

constexpr char kSeparator = '/';
constexpr unsigned kAnyWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

using platform::FailIfInjected;
using platform::Fd;
using platform::InjectedFault;
using platform::RegisterCleanup;
using platform::UnregisterCleanup;

// A real failure reads exactly as an injected one.
[[noreturn]] void ThrowErrno(FileAction action, const std::string& path,
                             int error_number) {
  platform::ThrowInjected(action, path, error_number);
}

platform::FileIdentity IdentityFromStat(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

size_t PreadFully(int fd, uint64_t offset, std::span<uint8_t> out, FileAction action,
                  const std::string& path) {
  size_t done = 0;
  while (done < out.size()) {
    ssize_t n = ::pread(fd, out.data() + done, out.size() - done,
                        static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowErrno(action, path, errno);
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

void PwriteFully(int fd, uint64_t offset, std::span<const uint8_t> bytes,
                 const std::string& path) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                         static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowErrno(FileAction::kWrite, path, errno);
    if (n == 0) throw IoError(FileAction::kWrite, path, FileFault::kDiskFull);
    done += static_cast<size_t>(n);
  }
}

// The staging file's name where it needs one: hidden, of a length of its
// own whatever the destination's (so any name the disk takes can be
// staged), and marking its destination by a hash of the name. It carries the
// process id, so that jobs in other processes each have their own; the
// file's lock tells a live job's from one that a job which died left
// (job_lock_posix.h).
constexpr std::string_view kStagingPrefix = ".orbent-";
constexpr std::string_view kStagingSuffix = ".part";

std::string HiddenNameFor(const std::string& base) {
  return std::string(kStagingPrefix) + platform::NameHash<char>(base) + "." +
         std::to_string(::getpid()) + std::string(kStagingSuffix);
}

bool IsDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// True for the name HiddenNameFor gives `base` in any process, and for the
// longer one that earlier versions gave it (".<base>.<pid>.part").
bool IsHiddenNameFor(std::string_view name, const std::string& base) {
  if (!name.ends_with(kStagingSuffix)) return false;
  name.remove_suffix(kStagingSuffix.size());
  for (const std::string& prefix :
       {std::string(kStagingPrefix) + platform::NameHash<char>(base) + ".",
        "." + base + "."}) {
    if (name.starts_with(prefix) && IsDigits(name.substr(prefix.size()))) return true;
  }
  return false;
}

// Links the unnamed file `fd` into `dirfd` as `name`. /proc lets anyone do
// it; AT_EMPTY_PATH is the way where /proc is missing.
int LinkUnnamedFile(int fd, int dirfd, const std::string& name) {
  std::string proc_path = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, proc_path.c_str(), dirfd, name.c_str(), AT_SYMLINK_FOLLOW) ==
      0) {
    return 0;
  }
  if (errno != ENOENT) return -1;
  return ::linkat(fd, "", dirfd, name.c_str(), AT_EMPTY_PATH);
}

// The type that /proc/self/mountinfo gives the mount holding `st`, or "".
std::string MountTypeOf(const struct stat& st) {
  const std::string device =
      std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
  std::ifstream mounts("/proc/self/mountinfo");
  for (std::string line; std::getline(mounts, line);) {
    // "id parent major:minor root mount-point options [optional...] - type ..."
    std::istringstream fields(line);
    std::string id, parent, numbers, field;
    fields >> id >> parent >> numbers;
    if (numbers != device) continue;
    while (fields >> field && field != "-") {
    }
    std::string type;
    fields >> type;
    return type;
  }
  return {};
}

// Whether the folder or file `fd` belongs to a file system that shows the
// kernel's objects instead of storing files: /proc (where /proc/self/fd/N
// and /dev/stdin lead), /sys, /dev and their kin. Root may create files in
// some of them, and what the user meant was the file a link there points to.
bool IsPseudoFileSystem(int fd) {
  struct statfs fs;
  if (::fstatfs(fd, &fs) != 0) return false;  // the next call will say why
  switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case BPF_FS_MAGIC:
      return true;
    case TMPFS_MAGIC: {
      // devtmpfs reports itself as tmpfs, which also holds real files (/tmp);
      // only the mount table tells them apart.
      struct stat st;
      return ::fstat(fd, &st) == 0 && MountTypeOf(st) == "devtmpfs";
    }
    default:
      return false;
  }
}

}  // namespace

std::string DirectoryPart(const std::string& path) {
  size_t slash = path.rfind(kSeparator);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string GetTempDirectory() {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string dir = (tmpdir != nullptr && *tmpdir != '\0') ? tmpdir : "/tmp";
  if (dir.back() != kSeparator) dir += kSeparator;
  return dir;
}

namespace platform {

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// --- ReadOnlyFile ----------------------------------------------------------

ReadOnlyFile::~ReadOnlyFile() {
  if (handle_ != kNoHandle) ::close(static_cast<int>(handle_));
}

ReadOnlyFile ReadOnlyFile::Open(const std::string& path) {
  FailIfInjected("open", FileAction::kOpen, path);
  // From its folder, so that no length of path is too long.
  const std::string directory = DirectoryPart(path);
  const std::string name_in_folder = path.substr(directory.size());
  const char* name = name_in_folder.empty() ? "." : name_in_folder.c_str();
  Fd folder(platform::OpenDirectoryPath(directory));
  if (folder.get() < 0) ThrowErrno(FileAction::kOpen, path, errno);
  // Look before opening, so a device is never opened at all; open without
  // waiting, so a FIFO swapped in meanwhile cannot hang us; then make sure of
  // what was opened.
  struct stat st;
  if (::fstatat(folder.get(), name, &st, 0) != 0)
    ThrowErrno(FileAction::kOpen, path, errno);
  if (!S_ISREG(st.st_mode))
    throw IoError(FileAction::kOpen, path, FileFault::kNotRegularFile);
  int raw;
  do {
    raw = ::openat(folder.get(), name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (raw < 0 && errno == EINTR);
  if (raw < 0) ThrowErrno(FileAction::kOpen, path, errno);
  Fd fd(raw);
  if (::fstat(raw, &st) != 0) ThrowErrno(FileAction::kOpen, path, errno);
  if (!S_ISREG(st.st_mode))
    throw IoError(FileAction::kOpen, path, FileFault::kNotRegularFile);
  int flags = ::fcntl(raw, F_GETFL);
  if (flags < 0 || ::fcntl(raw, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ThrowErrno(FileAction::kOpen, path, errno);
  }
  return ReadOnlyFile(path, fd.Release(), static_cast<uint64_t>(st.st_size),
                      IdentityFromStat(st));
}

size_t ReadOnlyFile::ReadAt(uint64_t offset, std::span<uint8_t> out) const {
  FailIfInjected("read", FileAction::kRead, path_);
  return PreadFully(static_cast<int>(handle_), offset, out, FileAction::kRead, path_);
}

bool ReadOnlyFile::OnPseudoFileSystem() const {
  return IsPseudoFileSystem(static_cast<int>(handle_));
}

// --- AtomicFile ------------------------------------------------------------

struct AtomicFile::State {
  Fd dir;
  Fd file;
  std::string shown_directory;  // for errors about the directory
  std::string base_name;        // the destination's name inside `dir`
  std::string hidden_name;      // non-empty while the file has a hidden name
  int cleanup_slot = -1;
  std::optional<mode_t> kept_mode;  // a replaced file's permission bits
  bool flushed = false;             // on the disk as it stands (ReadBack)
  bool committed = false;

  void RemoveHiddenName() {
    if (!hidden_name.empty()) ::unlinkat(dir.get(), hidden_name.c_str(), 0);
    hidden_name.clear();
    UnregisterCleanup(cleanup_slot);
  }

  // Creates `name` afresh and holds its lock. One left with our process id
  // by a job that died is removed first; a live job's stays: EEXIST.
  int CreateHidden(const std::string& name) {
    cleanup_slot = RegisterCleanup(dir.get(), name, 0);
    int error = EEXIST;
    for (int attempt = 0; attempt < 3; ++attempt) {
      int fd = ::openat(dir.get(), name.c_str(),
                        O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd >= 0 && platform::HoldJobLock(fd, dir.get(), name)) {
        hidden_name = name;
        return fd;
      }
      if (fd >= 0) {
        ::close(fd);  // taken for abandoned before it was locked: made anew
        continue;
      }
      error = errno;
      if (error != EEXIST) break;
      platform::RemoveFileIfAbandoned(dir.get(), name);
    }
    UnregisterCleanup(cleanup_slot);
    errno = error;
    return -1;
  }
};

AtomicFile::AtomicFile(std::string destination)
    : destination_(std::move(destination)), state_(std::make_unique<State>()) {
  // A file-size limit must fail a write, not end the process.
  platform::InstallSignalCleanup();
  State& s = *state_;
  std::string directory = DirectoryPart(destination_);
  s.shown_directory = directory.empty() ? std::string("./") : directory;
  s.base_name = destination_.substr(directory.size());
  {
    // Opened for listing (the reclaim of leftovers needs it) where we may.
    Fd found(platform::OpenDirectoryPath(directory));
    if (found.get() < 0) ThrowErrno(FileAction::kCreateIn, s.shown_directory, errno);
    int dirfd = ::openat(found.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0 && errno == EACCES) dirfd = found.Release();
    if (dirfd < 0) ThrowErrno(FileAction::kCreateIn, s.shown_directory, errno);
    s.dir.Reset(dirfd);
    if (IsPseudoFileSystem(dirfd)) {
      throw IoError(FileAction::kCreateIn, s.shown_directory,
                    FileFault::kPseudoFileSystem);
    }

    struct stat st;
    if (::fstatat(dirfd, s.base_name.c_str(), &st, 0) == 0) {
      if (!S_ISREG(st.st_mode)) {
        throw IoError(FileAction::kReplace, destination_, FileFault::kAccessDenied);
      }
      // Root may write anything; a file without write bits is still meant to
      // be read-only, so honour the bits as well as the access check.
      if ((st.st_mode & kAnyWriteBits) == 0 ||
          ::faccessat(dirfd, s.base_name.c_str(), W_OK, 0) != 0) {
        ThrowErrno(FileAction::kWrite, destination_, EACCES);
      }
      s.kept_mode = st.st_mode & 0777;
    } else if (errno != ENOENT) {
      ThrowErrno(FileAction::kWrite, destination_, errno);
    }

    if (int fault = InjectedFault("create", destination_)) {
      ThrowErrno(FileAction::kCreateIn, s.shown_directory, fault);
    }
    // What jobs that died left here under a hidden name goes first.
    for (const std::string& name : platform::NamesIn(dirfd, [&](std::string_view name) {
           return IsHiddenNameFor(name, s.base_name);
         })) {
      platform::RemoveFileIfAbandoned(dirfd, name);
    }
    // An unnamed file vanishes by itself whatever ends the process; only
    // file systems without them get a hidden name.
    int unnamed_fault = InjectedFault("create-unnamed", destination_);
    int fd = unnamed_fault != 0
                 ? (errno = unnamed_fault, -1)
                 : ::openat(dirfd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd >= 0) {
      // Held from now on, for when the file gets a hidden name in Commit.
      platform::HoldLock(fd);
    } else if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
      fd = s.CreateHidden(HiddenNameFor(s.base_name));
    }
    if (fd < 0) ThrowErrno(FileAction::kCreateIn, s.shown_directory, errno);
    s.file.Reset(fd);
  }
}

AtomicFile::~AtomicFile() {
  if (!state_->committed) state_->RemoveHiddenName();
}

const std::string& AtomicFile::folder() const { return state_->shown_directory; }

void AtomicFile::WriteAt(uint64_t offset, std::span<const uint8_t> bytes) {
  FailIfInjected("write", FileAction::kWrite, destination_);
  state_->flushed = false;
  const int fd = state_->file.get();
  // A piece at a time, each sent on to the disk at once: the disk writes
  // the first while the next is copied, and the flush at the end waits for
  // less. Only a hint; a file system without it writes all at the flush.
  constexpr size_t kPiece = size_t{2} << 20;
  while (!bytes.empty()) {
    const std::span<const uint8_t> piece = bytes.first(std::min(bytes.size(), kPiece));
    PwriteFully(fd, offset, piece, destination_);
    ::sync_file_range(fd, static_cast<off_t>(offset), static_cast<off_t>(piece.size()),
                      SYNC_FILE_RANGE_WRITE);
    offset += piece.size();
    bytes = bytes.subspan(piece.size());
  }
}

void AtomicFile::ReadBack(const ReadBackTaker& take) {
  State& s = *state_;
  const int fd = s.file.get();
  auto fail = [&](int error) {
    ThrowErrno(FileAction::kVerifyIn, s.shown_directory, error);
  };
  FailIfInjected("sync", FileAction::kWrite, destination_);
  if (::fsync(fd) != 0) ThrowErrno(FileAction::kWrite, destination_, errno);
  s.flushed = true;
  // Straight from the disk where the file system takes reads that bypass
  // the cache (O_DIRECT, into memory aligned for it): no page of the cache
  // is made or copied, so the proof costs less than an ordinary read. Where
  // it does not, the file's pages are dropped (once flushed, all are clean,
  // and a clean page goes at this hint) and read again from the disk; a file
  // system that ignores the hint too is read from the cache, the best it
  // allows.
  const int flags = ::fcntl(fd, F_GETFL);
  bool direct = flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_DIRECT) == 0;
  auto read_cached = [&] {
    if (direct) ::fcntl(fd, F_SETFL, flags);
    direct = false;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  };
  if (!direct) read_cached();
  // Whole huge pages, so aligned for any disk's blocks.
  LargeBuffer buffer(LargeBuffer::kHugePageSize);
  for (uint64_t offset = 0;;) {
    if (int fault = InjectedFault("read-back", destination_)) fail(fault);
    ssize_t got = ::pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    // Some file systems take the flag and refuse the read (tests make them:
    // "read-back-uncached").
    if (direct && offset == 0 &&
        ((got < 0 && errno == EINVAL) ||
         InjectedFault("read-back-uncached", destination_))) {
      read_cached();
      continue;
    }
    if (got < 0) fail(errno);
    if (got == 0) break;
    std::span<uint8_t> chunk(buffer.data(), static_cast<size_t>(got));
    platform::FilterReadBack(offset, chunk);
    take(chunk);
    offset += static_cast<uint64_t>(got);
  }
  if (direct) ::fcntl(fd, F_SETFL, flags);
}

void AtomicFile::Commit() {
  State& s = *state_;
  if (s.committed) throw std::logic_error("AtomicFile committed twice");
  int fd = s.file.get();
  if (s.kept_mode) {
    if (::fchmod(fd, *s.kept_mode) != 0)
      ThrowErrno(FileAction::kWrite, destination_, errno);
    s.flushed = false;  // the new mode has to reach the disk too
  }
  // A file read back has been flushed already: a second flush would cost
  // a card's driver a round of its own for nothing.
  if (!s.flushed) {
    FailIfInjected("sync", FileAction::kWrite, destination_);
    if (::fsync(fd) != 0) ThrowErrno(FileAction::kWrite, destination_, errno);
  }
  FailIfInjected("commit", FileAction::kReplace, destination_);

  int dirfd = s.dir.get();
  if (s.hidden_name.empty()) {
    // A new name can be given to the unnamed file directly. A file to be
    // replaced cannot be linked over, so the file gets a hidden name first
    // and is renamed onto it; only these two calls apart is it ever named.
    if (LinkUnnamedFile(fd, dirfd, s.base_name) == 0) {
      s.committed = true;
    } else if (errno != EEXIST) {
      ThrowErrno(FileAction::kReplace, destination_, errno);
    } else {
      std::string hidden = HiddenNameFor(s.base_name);
      s.cleanup_slot = RegisterCleanup(dirfd, hidden, 0);
      // One with our process id, from a job that died.
      platform::RemoveFileIfAbandoned(dirfd, hidden);
      if (LinkUnnamedFile(fd, dirfd, hidden) != 0) {
        int error = errno;
        UnregisterCleanup(s.cleanup_slot);
        ThrowErrno(FileAction::kReplace, destination_, error);
      }
      s.hidden_name = hidden;
    }
  }
  if (!s.committed) {
    if (::renameat(dirfd, s.hidden_name.c_str(), dirfd, s.base_name.c_str()) != 0) {
      ThrowErrno(FileAction::kReplace, destination_, errno);
    }
    s.hidden_name.clear();
    UnregisterCleanup(s.cleanup_slot);
    s.committed = true;
  }
  s.file.Reset();
  // The new directory entry has to reach the disk too. Some file systems
  // refuse fsync on a directory; the rename stands all the same.
  ::fsync(dirfd);
}

// --- WriteNewFile ------------------------------------------------------------

void WriteNewFile(const std::string& path, std::span<const uint8_t> bytes) {
  FailIfInjected("create", FileAction::kCreate, path);
  int raw =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (raw < 0) ThrowErrno(FileAction::kCreate, path, errno);
  Fd fd(raw);
  try {
    // The umask may have taken the owner's own bits away; this file is ours.
    if (::fchmod(raw, 0600) != 0) ThrowErrno(FileAction::kCreate, path, errno);
    FailIfInjected("write", FileAction::kWrite, path);
    PwriteFully(raw, 0, bytes, path);
    fd.Reset();
  } catch (const IoError&) {
    ::unlink(path.c_str());
    throw;
  }
}

}  // namespace platform
}  // namespace orbent
