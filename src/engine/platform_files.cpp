/*
 * Reads, creates and replaces files through POSIX calls. Most failures become an IoError with the
 * action, the path and the reason, while GetFileKind and TryReadAt put a failure in their return
 * value. A StagedFile gathers new content under a temporary name through CopyFrom or Write, and
 * CommitTo then renames it onto the destination; until that rename succeeds, Discard, also run by
 * the destructor, deletes the temporary file. One process-wide fault hook is asked before many of
 * the operations, so a test can force an error there.
 */
#include "platform_files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include "errors.h"

namespace orbent {
namespace {

constexpr unsigned kAnyWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr size_t kCopyChunk = 1 << 20;

// A function-local static is built on first use, so the hook is ready even if another static
// object's constructor reaches it first.
platform::FaultHook& Hook() {
  static platform::FaultHook hook;
  return hook;
}

// Returns the error a test wants this operation to fail with, or 0.
int InjectedFault(std::string_view operation, const std::string& path) {
  return Hook() ? Hook()(operation, path) : 0;
}

[[noreturn]] void ThrowErrno(const char* action, const std::string& path,
                             int error_number) {
  throw IoError(action, path, DescribeSystemError(error_number));
}

// Owns a descriptor; closing on the error path ignores the result because the
// operation has already failed.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes and reports the result: on some file systems a failed write shows
  // up only here.
  int Close() {
    // The member is cleared before the close, so the destructor can't close the same number again,
    // when it may already belong to another file.
    int fd = fd_;
    fd_ = -1;
    return ::close(fd);
  }

 private:
  int fd_;
};

int OpenForReading(const std::string& path) {
  if (int fault = InjectedFault("open", path)) ThrowErrno("Cannot open", path, fault);
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) ThrowErrno("Cannot open", path, errno);
  return fd;
}

// A read-only open succeeds on a directory, so this is where one is refused, before its size is
// taken for a content length.
off_t SizeOf(int fd, const std::string& path) {
  struct stat st;
  if (::fstat(fd, &st) != 0) ThrowErrno("Cannot read", path, errno);
  if (S_ISDIR(st.st_mode)) ThrowErrno("Cannot read", path, EISDIR);
  return st.st_size;
}

// Reads exactly out.size() bytes from the current position.
void ReadExactly(int fd, std::span<uint8_t> out, const std::string& path) {
  if (int fault = InjectedFault("read", path)) ThrowErrno("Cannot read", path, fault);
  size_t done = 0;
  while (done < out.size()) {
    ssize_t n = ::read(fd, out.data() + done, out.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("Cannot read", path, errno);
    }
    // Callers ask for no more than the size they measured, so an early end means that the file
    // shrank in the meantime.
    if (n == 0) throw IoError("Cannot read", path, kReadBeyondEnd);
    done += static_cast<size_t>(n);
  }
}

// One write may take only part of the bytes, so the loop resumes after the part taken. Zero bytes
// taken is reported as a full disk, as retrying could loop forever.
void WriteAll(int fd, std::span<const uint8_t> bytes, const std::string& path) {
  if (int fault = InjectedFault("write", path)) ThrowErrno("Cannot write", path, fault);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("Cannot write", path, errno);
    }
    if (n == 0) throw IoError("Cannot write", path, kDiskFull);
    done += static_cast<size_t>(n);
  }
}

std::string BaseNameOf(const std::string& path) {
  size_t slash = path.rfind(kPathSeparator);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Makes a rename durable: the directory entry itself has to reach the disk.
void SyncDirectory(const std::string& directory) {
  std::string dir = directory.empty() ? std::string(".") : directory;
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // Not all file systems let a directory be opened.
  Fd guard(fd);
  ::fsync(fd);  // Some file systems refuse fsync on directories; the rename stands.
}

std::string RandomSuffix() {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device device;
  std::string suffix;
  // The array's size counts the closing NUL, so one is subtracted: 26 letters and 10 digits give
  // indexes 0 to 35.
  for (int i = 0; i < 8; ++i) suffix += kChars[device() % (sizeof(kChars) - 1)];
  return suffix;
}

}  // namespace

// Keeps the separator, so that this part followed by BaseNameOf gives the path again: "a/b.txt"
// splits into "a/" and "b.txt", and "b.txt" into "" and "b.txt".
std::string DirectoryPart(const std::string& path) {
  size_t slash = path.rfind(kPathSeparator);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string GetTempDirectory() {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string dir = (tmpdir != nullptr && *tmpdir != '\0') ? tmpdir : "/tmp";
  // An empty TMPDIR has already been replaced by /tmp, so there is a last character to look at.
  if (dir.back() != kPathSeparator) dir += kPathSeparator;
  return dir;
}

namespace platform {

void SetFaultHookForTesting(FaultHook hook) { Hook() = std::move(hook); }

// Links are followed, so a link to a regular file is kRegular and a dangling one is kMissing, as
// is a path that stat can't examine.
FileKind GetFileKind(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return FileKind::kMissing;
  if (S_ISREG(st.st_mode)) return FileKind::kRegular;
  if (S_ISDIR(st.st_mode)) return FileKind::kDirectory;
  return FileKind::kOther;
}

unsigned RequireWritableFile(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) ThrowErrno("Cannot open", path, errno);
  if (S_ISDIR(st.st_mode)) ThrowErrno("Cannot write", path, EISDIR);
  // Root may write anything; a file without write bits is still meant to be
  // read-only, so honour the bits as well as the access check.
  if ((st.st_mode & kAnyWriteBits) == 0 || ::access(path.c_str(), W_OK) != 0) {
    ThrowErrno("Cannot write", path, EACCES);
  }
  // The mask drops the file type and keeps the permission, set-id and sticky bits: 0100644 becomes
  // 0644.
  return st.st_mode & 07777;
}

// Makes one pread, so the count may be less than out.size(), and is 0 when the offset is at or
// past the end of a regular file.
std::optional<size_t> TryReadAt(const std::string& path, uint64_t offset,
                                std::span<uint8_t> out) {
  if (InjectedFault("open", path) != 0) return std::nullopt;
  int raw = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (raw < 0) return std::nullopt;
  Fd fd(raw);
  ssize_t got;
  do {
    got = ::pread(fd.get(), out.data(), out.size(), static_cast<off_t>(offset));
  } while (got < 0 && errno == EINTR);
  if (got < 0) return std::nullopt;
  return static_cast<size_t>(got);
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  Fd fd(OpenForReading(path));
  std::vector<uint8_t> bytes(static_cast<size_t>(SizeOf(fd.get(), path)));
  ReadExactly(fd.get(), bytes, path);
  return bytes;
}

size_t ReadFilePrefix(const std::string& path, std::span<uint8_t> out) {
  Fd fd(OpenForReading(path));
  size_t size = static_cast<size_t>(SizeOf(fd.get(), path));
  size_t wanted = std::min(size, out.size());
  ReadExactly(fd.get(), out.first(wanted), path);
  return wanted;
}

void WriteNewFile(const std::string& path, std::span<const uint8_t> bytes,
                  unsigned permissions) {
  if (int fault = InjectedFault("create", path)) ThrowErrno("Cannot create", path, fault);
  int raw = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                   static_cast<mode_t>(permissions));
  if (raw < 0) ThrowErrno("Cannot create", path, errno);
  Fd fd(raw);
  // The try begins only after O_EXCL has proved the file new, so the unlink below can't delete one
  // that was there before.
  try {
    WriteAll(fd.get(), bytes, path);
    if (fd.Close() != 0) ThrowErrno("Cannot write", path, errno);
  } catch (const IoError&) {
    ::unlink(path.c_str());
    throw;
  }
}

StagedFile::StagedFile(const std::string& destination) : destination_(destination) {
  // A hidden name beside the destination, so the final rename stays within
  // one file system and the half-made file does not look like a result.
  std::string directory = DirectoryPart(destination);
  std::string shown_directory = directory.empty() ? std::string("./") : directory;
  // For "out/game.bin" the candidates look like "out/.game.bin.k3x9a0qz.part".
  std::string prefix = directory + "." + BaseNameOf(destination) + ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = prefix + RandomSuffix() + ".part";
    if (int fault = InjectedFault("create", candidate)) {
      ThrowErrno("Cannot create a file in", shown_directory, fault);
    }
    fd_ = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                 0666);
    if (fd_ >= 0) {
      path_ = candidate;
      return;
    }
    // A taken name or an interrupted call is worth another attempt with a fresh suffix; other
    // errors would only repeat, so they end the loop.
    if (errno != EEXIST && errno != EINTR) {
      ThrowErrno("Cannot create a file in", shown_directory, errno);
    }
  }
  ThrowErrno("Cannot create a file in", shown_directory, EEXIST);
}

StagedFile::~StagedFile() { Discard(); }

void StagedFile::Discard() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // After a commit the temporary name no longer belongs to this object, so it is left alone.
  if (!committed_ && !path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}

void StagedFile::CopyFrom(const std::string& source) {
  Fd in(OpenForReading(source));
  if (int fault = InjectedFault("read", source)) ThrowErrno("Cannot read", source, fault);
  if (int fault = InjectedFault("write", path_))
    ThrowErrno("Cannot write", destination_, fault);
  off_t size = SizeOf(in.get(), source);
  off_t copied = 0;
  // Let the kernel copy (or share blocks) where it can; fall back to plain
  // reads and writes where the file systems don't support it.
  while (copied < size) {
    // Null offsets make the kernel advance both descriptors' own positions, so the fallback loop
    // below carries on exactly where this one stopped.
    ssize_t n = ::copy_file_range(in.get(), nullptr, fd_, nullptr,
                                  static_cast<size_t>(size - copied), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 &&
        (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
      break;
    }
    if (n < 0) ThrowErrno("Cannot write", destination_, errno);
    if (n == 0) throw IoError("Cannot read", source, kReadBeyondEnd);
    copied += n;
  }
  if (copied < size) {
    std::vector<uint8_t> chunk(kCopyChunk);
    while (copied < size) {
      // A remainder of 2.5 MiB goes in pieces of 1, 1 and 0.5 MiB, so memory use doesn't grow with
      // the file.
      size_t want = static_cast<size_t>(std::min<off_t>(size - copied, kCopyChunk));
      ReadExactly(in.get(), std::span(chunk).first(want), source);
      WriteAll(fd_, std::span(chunk).first(want), destination_);
      copied += static_cast<off_t>(want);
    }
  }
}

void StagedFile::Write(std::span<const uint8_t> bytes, unsigned permissions) {
  // Replaces whatever CopyFrom or an earlier Write left. Truncating doesn't move the file
  // position, so without the seek the new bytes would land after a gap of zeros.
  if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) {
    ThrowErrno("Cannot write", destination_, errno);
  }
  WriteAll(fd_, bytes, destination_);
  // fchmod sets the bits exactly, where the umask could narrow those given at creation. It comes
  // before the fsync so that the flush covers the mode too.
  if (::fchmod(fd_, static_cast<mode_t>(permissions)) != 0) {
    ThrowErrno("Cannot write", destination_, errno);
  }
  if (int fault = InjectedFault("sync", path_))
    ThrowErrno("Cannot write", destination_, fault);
  if (::fsync(fd_) != 0) ThrowErrno("Cannot write", destination_, errno);
}

// Closing comes first, so a write error reported only at close stops the rename and the
// destination keeps its old content. On any failure committed_ stays false and Discard removes the
// temporary file. The descriptor is gone afterwards, so no CopyFrom or Write may follow.
void StagedFile::CommitTo(const std::string& destination) {
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) ThrowErrno("Cannot write", destination_, errno);
  if (int fault = InjectedFault("rename", destination)) {
    ThrowErrno("Cannot replace", destination, fault);
  }
  if (::rename(path_.c_str(), destination.c_str()) != 0) {
    ThrowErrno("Cannot replace", destination, errno);
  }
  committed_ = true;
  SyncDirectory(DirectoryPart(destination));
}

PrivateTempDirectory::PrivateTempDirectory() {
  std::string base = GetTempDirectory();
  std::string pattern = base + "orbent-patcher-XXXXXX";
  // mkdtemp overwrites the six X characters in place and creates the directory for its owner only,
  // so the pattern then holds the real name.
  if (::mkdtemp(pattern.data()) == nullptr) {
    ThrowErrno("Cannot create a temporary directory in", base, errno);
  }
  path_ = pattern + kPathSeparator;
}

PrivateTempDirectory::~PrivateTempDirectory() { Remove(); }

void PrivateTempDirectory::Remove() noexcept {
  // An empty path marks a directory already removed, so the destructor does nothing after an
  // explicit Remove.
  if (path_.empty()) return;
  std::error_code ignored;  // Nothing more can be done about a leftover here.
  std::filesystem::remove_all(path_, ignored);
  path_.clear();
}

}  // namespace platform
}  // namespace orbent
