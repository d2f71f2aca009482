#pragma once

// The few file-system services the engine needs, private to it. Each
// platform's file layer implements them: platform_files_posix.cpp and the
// other *_posix files, platform_files_win.cpp and the other *_win files; the
// embedded patch has a per-platform file of its own. Every function that
// fails throws IoError naming the file and the reason.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orbent/patch_store.h"

namespace orbent {

// The directory part of `path`: everything up to and including the last
// separator, or "" when there is none (a file in the current directory).
std::string DirectoryPart(const std::string& path);

// The user's temporary directory as the system reports it ($TMPDIR, else
// /tmp; on Windows GetTempPathW), always ending with a path separator.
std::string GetTempDirectory();

namespace platform {

// Tests install a hook to make file operations fail on purpose. It is called
// before each operation with the operation's name ("open", "read", "create",
// "write", "sync", "read-back", "commit"; "create-unnamed" where a file
// without a name is tried first, and "read-back-uncached" at the first read
// past the system's cache, a fault taken for the file system's refusal, so a
// test can take the other road) and the path the user knows
// the file by (for a file being made, its destination); a non-zero result
// makes the operation fail with that system error number. An empty hook
// removes it.
using FaultHook = std::function<int(std::string_view operation, const std::string& path)>;
void SetFaultHookForTesting(FaultHook hook);

// Tests install a filter to change what AtomicFile::ReadBack reads from the
// disk, as a failing card would (a byte flipped); `offset` is where `bytes`
// were read from. An empty filter removes it.
using ReadBackFilter = std::function<void(uint64_t offset, std::span<uint8_t> bytes)>;
void SetReadBackFilterForTesting(ReadBackFilter filter);
// What each file layer calls on every chunk it reads back.
void FilterReadBack(uint64_t offset, std::span<uint8_t> bytes);

// Which file a path leads to, whatever the links and names on the way.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};

// True when a regular file is at `path` (following links). Never throws.
bool IsRegularFile(const std::string& path);

// The two calls below guard the user's files, so they never take a failure
// for an answer: what they cannot tell (a failed call, a name the system
// cannot take, a loop of links) throws IoError naming `path` and the reason.
// Neither is bound by the system's limit on a path's length. Tests make them
// fail through the hook's operation "check" (and the name rule that compares
// their names through "compare", output_clash.cpp).

// The identity of the file at `path` (following links), or nothing when
// there is no file there.
std::optional<FileIdentity> IdentityOf(const std::string& path);

// The absolute path of `path` as names, from the root's first down to the
// file's own: every link on the way followed, and a link at the end too
// when `follow_last`. The last name need not exist.
std::vector<std::string> ResolvedNames(const std::string& path, bool follow_last);

// A regular file opened for reading only. Opening never waits: a FIFO, a
// device or a directory is refused without being read.
class ReadOnlyFile {
 public:
  // Throws IoError (FileAction::kOpen) with the system's reason, or with
  // FileFault::kNotRegularFile.
  static ReadOnlyFile Open(const std::string& path);
  ReadOnlyFile(ReadOnlyFile&& other) noexcept
      : path_(std::move(other.path_)),
        handle_(std::exchange(other.handle_, kNoHandle)),
        size_(other.size_),
        identity_(other.identity_) {}
  ReadOnlyFile& operator=(ReadOnlyFile&&) = delete;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ~ReadOnlyFile();

  const std::string& path() const { return path_; }
  uint64_t size() const { return size_; }
  FileIdentity identity() const { return identity_; }

  // Reads up to out.size() bytes at `offset`; returns how many were read,
  // fewer only at the end of the file.
  size_t ReadAt(uint64_t offset, std::span<uint8_t> out) const;

  // True when the file belongs to a file system that shows the kernel's
  // objects (/proc, /sys): its size says nothing of what a read gives.
  bool OnPseudoFileSystem() const;

 private:
  // A closed file: POSIX's -1, and Windows' INVALID_HANDLE_VALUE as a number.
  static constexpr intptr_t kNoHandle = -1;

  ReadOnlyFile(std::string path, intptr_t handle, uint64_t size, FileIdentity identity)
      : path_(std::move(path)), handle_(handle), size_(size), identity_(identity) {}
  std::string path_;
  intptr_t handle_;
  uint64_t size_;
  FileIdentity identity_;
};

// Makes the file at one destination all or nothing: the content goes into a
// new file in the destination's directory that has no name there (or a
// hidden one, where the file system cannot do without), and only Commit puts
// it at the destination, complete and flushed to disk. Until then the
// destination keeps whatever it held, and a file never committed is removed,
// also when a signal ends the process (process_setup.h). A hidden one that
// SIGKILL, a crash or a power cut left is removed by the next AtomicFile for
// the same destination (POSIX: job_lock_posix.h).
//
// The destination is fixed for the object's life, so nothing can be
// committed anywhere else. Errors name the destination: the staging file
// means nothing to the user.
class AtomicFile {
 public:
  // Throws IoError when the destination's directory cannot take a new file,
  // or when a file already at the destination may not be replaced: a
  // directory or other non-regular file, or a regular file without write
  // permission (root included), are "File access denied".
  explicit AtomicFile(std::string destination);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  const std::string& destination() const { return destination_; }
  // The destination's folder as errors name it ("./" or ".\\" for the
  // current one).
  const std::string& folder() const;

  void WriteAt(uint64_t offset, std::span<const uint8_t> bytes);

  // Flushes the content to disk and reads it back from there, not from the
  // system's cache where the system allows it (Linux drops the file's clean
  // pages first; Windows reads through a handle without buffering), handing
  // it to `take` in order, in chunks, to the end of the file. Before
  // Commit. Failures throw IoError (FileAction::kVerifyIn, the folder).
  using ReadBackTaker = std::function<void(std::span<const uint8_t> bytes)>;
  void ReadBack(const ReadBackTaker& take);

  // Flushes the content to disk and puts the file at the destination,
  // replacing what is there: a replaced file's permission bits are kept, a
  // new file gets the default ones of the user's umask. Once only.
  void Commit();

 private:
  struct State;
  std::string destination_;
  std::unique_ptr<State> state_;
};

// Throws IoError (FileAction::kReplace, FileFault::kInUse) when another
// program holds the file at `destination` open, so that it could not be
// replaced now; nothing there is no error. A job calls it before any work.
// Only Windows keeps an open file from being replaced: elsewhere it does
// nothing.
#ifdef _WIN32
void RequireNotInUse(const std::string& destination);
#else
inline void RequireNotInUse(const std::string&) {}
#endif

// Creates `path` as a new file (an existing file or link there is an error,
// never followed), readable and writable by the owner only, and writes
// `bytes` to it. A partly written file is removed before the error is thrown.
void WriteNewFile(const std::string& path, std::span<const uint8_t> bytes);

// The file that a job's private directory holds from its making to its
// removal, with this text and nothing else: only this program writes it, and
// a live job holds it locked. A leftover directory without it is not this
// program's to remove.
inline constexpr std::string_view kJobMarkerName = "orbent-patcher.job";
inline constexpr std::string_view kJobMarkerText =
    "Orbent Patcher: a patch job's folder\n";

// A private directory (owner only, unique name) under the temporary
// directory. It and the files named through FilePath are removed when the
// object goes away, on Remove, and when a signal ends the process. One that
// SIGKILL, a crash or a power cut left, with the patch file in it, is removed
// when the next one is made in the same temporary directory (POSIX:
// job_lock_posix.h). Throws IoError naming the temporary directory, with
// FileFault::kNotDirectory when it is a file.
class PrivateTempDirectory {
 public:
  PrivateTempDirectory();
  ~PrivateTempDirectory();
  PrivateTempDirectory(const PrivateTempDirectory&) = delete;
  PrivateTempDirectory& operator=(const PrivateTempDirectory&) = delete;

  // The path of a file `name` inside the directory, to be removed with it.
  std::string FilePath(std::string_view name);
  void Remove() noexcept;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
}  // namespace orbent
