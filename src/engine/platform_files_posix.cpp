// The engine's file layer on Linux and other POSIX systems.

#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "errors.h"
#include "fault_injection.h"
#include "patch_store.h"
#include "platform_files.h"

namespace orbent {

const char* const kLineBreak = "\n";

namespace {

constexpr char kSeparator = '/';
constexpr unsigned kAnyWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

using platform::FailIfInjected;
using platform::InjectedFault;

// A real failure reads exactly as an injected one.
[[noreturn]] void ThrowErrno(FileAction action, const std::string& path, int error_number) {
  platform::ThrowInjected(action, path, error_number);
}

// --- Removal of the job's files when the process is interrupted -----------
//
// The signal handler may only use async-signal-safe calls, so what it removes
// is kept in fixed slots: a directory descriptor and a name relative to it.
// A slot is filled before its file is made and marked used last.

struct CleanupSlot {
  volatile sig_atomic_t used;
  int dirfd;
  int flags;  // 0 for a file, AT_REMOVEDIR for a directory
  char name[PATH_MAX];
};

constexpr int kCleanupSlots = 8;
CleanupSlot g_cleanup[kCleanupSlots];

extern "C" void RemoveJobFilesAndDie(int signal_number) {
  // Later slots hold the files inside the directories of earlier ones.
  for (int i = kCleanupSlots - 1; i >= 0; --i) {
    if (g_cleanup[i].used) ::unlinkat(g_cleanup[i].dirfd, g_cleanup[i].name, g_cleanup[i].flags);
  }
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);  // delivered as the handler returns: the usual ending
}

// Interrupting signals clean up before they end the process; a file-size
// limit shows as a failed write ("Disk full") instead of killing it.
void PrepareProcess() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
      struct sigaction current {};
      ::sigaction(signal_number, nullptr, &current);
      // A signal the parent made us ignore (nohup) stays ignored, and a
      // handler someone else installed stays theirs.
      if (current.sa_handler != SIG_DFL) continue;
      struct sigaction ours {};
      ours.sa_handler = RemoveJobFilesAndDie;
      sigfillset(&ours.sa_mask);
      ::sigaction(signal_number, &ours, nullptr);
    }
    struct sigaction file_size {};
    ::sigaction(SIGXFSZ, nullptr, &file_size);
    if (file_size.sa_handler == SIG_DFL) ::signal(SIGXFSZ, SIG_IGN);
  });
}

// Returns the slot, or -1 when there is none free or the name is too long;
// the file is then still removed on every ordinary path, just not on an
// interruption.
int RegisterCleanup(int dirfd, const std::string& name, int flags) {
  PrepareProcess();
  if (name.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kCleanupSlots; ++i) {
    if (g_cleanup[i].used) continue;
    g_cleanup[i].dirfd = dirfd;
    g_cleanup[i].flags = flags;
    std::memcpy(g_cleanup[i].name, name.c_str(), name.size() + 1);
    g_cleanup[i].used = 1;
    return i;
  }
  return -1;
}

void UnregisterCleanup(int& slot) {
  if (slot >= 0) g_cleanup[slot].used = 0;
  slot = -1;
}

// Holds the interrupting signals back for one scope, for steps where a name
// only becomes known once the file is made (mkdtemp): a signal in between
// would find nothing registered to remove.
class InterruptsHeld {
 public:
  InterruptsHeld() {
    PrepareProcess();
    sigset_t held;
    sigemptyset(&held);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&held, signal_number);
    ::sigprocmask(SIG_BLOCK, &held, &saved_);
  }
  ~InterruptsHeld() { ::sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;

 private:
  sigset_t saved_;
};

// ---------------------------------------------------------------------------

// Owns a descriptor; closing on the error path ignores the result because the
// operation has already failed.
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

std::string HiddenNameFor(const std::string& base) {
  return "." + base + "." + std::to_string(::getpid()) + ".part";
}

// Links the unnamed file `fd` into `dirfd` as `name`. /proc lets anyone do
// it; AT_EMPTY_PATH is the way where /proc is missing.
int LinkUnnamedFile(int fd, int dirfd, const std::string& name) {
  std::string proc_path = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, proc_path.c_str(), dirfd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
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

// Whether the folder `dirfd` belongs to a file system that shows the
// kernel's objects instead of storing files: /proc (where /proc/self/fd/N
// and /dev/stdin lead), /sys, /dev and their kin. Root may create files in
// some of them, and what the user meant was the file a link there points to.
bool IsPseudoFileSystem(int dirfd) {
  struct statfs fs;
  if (::fstatfs(dirfd, &fs) != 0) return false;  // the next call will say why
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
      return ::fstat(dirfd, &st) == 0 && MountTypeOf(st) == "devtmpfs";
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

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return IdentityFromStat(st);
}

std::optional<std::string> ResolvedPath(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                      &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

// --- ReadOnlyFile ----------------------------------------------------------

ReadOnlyFile::ReadOnlyFile(std::string path, intptr_t handle, uint64_t size,
                           FileIdentity identity)
    : path_(std::move(path)), handle_(handle), size_(size), identity_(identity) {}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : path_(std::move(other.path_)),
      handle_(other.handle_),
      size_(other.size_),
      identity_(other.identity_) {
  other.handle_ = -1;
}

ReadOnlyFile::~ReadOnlyFile() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

ReadOnlyFile ReadOnlyFile::Open(const std::string& path) {
  FailIfInjected("open", FileAction::kOpen, path);
  // Look before opening, so a device is never opened at all; open without
  // waiting, so a FIFO swapped in meanwhile cannot hang us; then make sure of
  // what was opened.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) ThrowErrno(FileAction::kOpen, path, errno);
  if (!S_ISREG(st.st_mode)) throw IoError(FileAction::kOpen, path, FileFault::kNotRegularFile);
  int raw;
  do {
    raw = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (raw < 0 && errno == EINTR);
  if (raw < 0) ThrowErrno(FileAction::kOpen, path, errno);
  Fd fd(raw);
  if (::fstat(raw, &st) != 0) ThrowErrno(FileAction::kOpen, path, errno);
  if (!S_ISREG(st.st_mode)) throw IoError(FileAction::kOpen, path, FileFault::kNotRegularFile);
  int flags = ::fcntl(raw, F_GETFL);
  if (flags < 0 || ::fcntl(raw, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ThrowErrno(FileAction::kOpen, path, errno);
  }
  return ReadOnlyFile(path, fd.Release(), static_cast<uint64_t>(st.st_size),
                      IdentityFromStat(st));
}

std::optional<ReadOnlyFile> ReadOnlyFile::TryOpen(const std::string& path) {
  try {
    return Open(path);
  } catch (const IoError&) {
    return std::nullopt;  // the caller treats every such file alike
  }
}

size_t ReadOnlyFile::ReadAt(uint64_t offset, std::span<uint8_t> out) const {
  FailIfInjected("read", FileAction::kRead, path_);
  return PreadFully(static_cast<int>(handle_), offset, out, FileAction::kRead, path_);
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
  bool committed = false;

  void RemoveHiddenName() {
    if (!hidden_name.empty()) ::unlinkat(dir.get(), hidden_name.c_str(), 0);
    hidden_name.clear();
    UnregisterCleanup(cleanup_slot);
  }

  // Creates `name` afresh (a stale one from an earlier crash is removed).
  int CreateHidden(const std::string& name) {
    cleanup_slot = RegisterCleanup(dir.get(), name, 0);
    for (int attempt = 0; attempt < 2; ++attempt) {
      int fd = ::openat(dir.get(), name.c_str(),
                        O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd >= 0) {
        hidden_name = name;
        return fd;
      }
      if (errno != EEXIST) break;
      ::unlinkat(dir.get(), name.c_str(), 0);
    }
    int error = errno;
    UnregisterCleanup(cleanup_slot);
    errno = error;
    return -1;
  }
};

AtomicFile::AtomicFile(std::string destination)
    : destination_(std::move(destination)), state_(std::make_unique<State>()) {
  PrepareProcess();
  State& s = *state_;
  std::string directory = DirectoryPart(destination_);
  s.shown_directory = directory.empty() ? std::string("./") : directory;
  s.base_name = destination_.substr(directory.size());
  {
    const char* dir_path = directory.empty() ? "." : directory.c_str();
    int dirfd = ::open(dir_path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0 && errno == EACCES) {
      dirfd = ::open(dir_path, O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    if (dirfd < 0) ThrowErrno(FileAction::kCreateIn, s.shown_directory, errno);
    s.dir.Reset(dirfd);
    if (IsPseudoFileSystem(dirfd)) {
      throw IoError(FileAction::kCreateIn, s.shown_directory, FileFault::kPseudoFileSystem);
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
    // An unnamed file vanishes by itself whatever ends the process; only
    // file systems without them get a hidden name.
    int unnamed_fault = InjectedFault("create-unnamed", destination_);
    int fd = unnamed_fault != 0 ? (errno = unnamed_fault, -1)
                                : ::openat(dirfd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
      fd = s.CreateHidden(HiddenNameFor(s.base_name));
    }
    if (fd < 0) ThrowErrno(FileAction::kCreateIn, s.shown_directory, errno);
    s.file.Reset(fd);
  }
}

AtomicFile::~AtomicFile() {
  if (!state_->committed) state_->RemoveHiddenName();
}

void AtomicFile::WriteAt(uint64_t offset, std::span<const uint8_t> bytes) {
  FailIfInjected("write", FileAction::kWrite, destination_);
  PwriteFully(state_->file.get(), offset, bytes, destination_);
}

void AtomicFile::Commit() {
  State& s = *state_;
  if (s.committed) throw std::logic_error("AtomicFile committed twice");
  int fd = s.file.get();
  if (s.kept_mode && ::fchmod(fd, *s.kept_mode) != 0) {
    ThrowErrno(FileAction::kWrite, destination_, errno);
  }
  FailIfInjected("sync", FileAction::kWrite, destination_);
  if (::fsync(fd) != 0) ThrowErrno(FileAction::kWrite, destination_, errno);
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
      ::unlinkat(dirfd, hidden.c_str(), 0);  // a stale one from a crash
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

// --- WriteNewFile, PrivateTempDirectory -------------------------------------

void WriteNewFile(const std::string& path, std::span<const uint8_t> bytes) {
  FailIfInjected("create", FileAction::kCreate, path);
  int raw = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                   0600);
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

struct PrivateTempDirectory::State {
  std::string path;  // ends with the separator
  std::vector<std::string> files;
  std::vector<int> slots;
};

PrivateTempDirectory::PrivateTempDirectory() : state_(std::make_unique<State>()) {
  std::string base = GetTempDirectory();
  std::string pattern = base + "orbent-patcher-XXXXXX";
  if (int fault = InjectedFault("create", pattern)) {
    ThrowErrno(FileAction::kCreateTemporaryIn, base, fault);
  }
  int slot = -1;
  {
    InterruptsHeld held;
    if (::mkdtemp(pattern.data()) == nullptr) {
      ThrowErrno(FileAction::kCreateTemporaryIn, base, errno);
    }
    slot = RegisterCleanup(AT_FDCWD, pattern, AT_REMOVEDIR);
  }
  // mkdtemp's bits are cut by the umask too; the directory must stay ours.
  if (::chmod(pattern.c_str(), 0700) != 0) {
    int error = errno;
    UnregisterCleanup(slot);
    ::rmdir(pattern.c_str());
    ThrowErrno(FileAction::kCreateTemporaryIn, base, error);
  }
  state_->path = pattern + kSeparator;
  state_->slots.push_back(slot);
}

PrivateTempDirectory::~PrivateTempDirectory() { Remove(); }

std::string PrivateTempDirectory::FilePath(std::string_view name) {
  std::string path = state_->path + std::string(name);
  state_->files.push_back(path);
  state_->slots.push_back(RegisterCleanup(AT_FDCWD, path, 0));
  return path;
}

void PrivateTempDirectory::Remove() noexcept {
  State& s = *state_;
  if (s.path.empty()) return;
  for (const std::string& file : s.files) ::unlink(file.c_str());
  std::error_code ignored;  // nothing more can be done about a leftover here
  std::filesystem::remove_all(s.path, ignored);
  for (int& slot : s.slots) UnregisterCleanup(slot);
  s.slots.clear();
  s.files.clear();
  s.path.clear();
}

}  // namespace platform
}  // namespace orbent
