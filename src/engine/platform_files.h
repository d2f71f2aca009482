#pragma once

// The few file-system services the engine needs, in the platform's terms.
// Everything here is POSIX; a Windows or macOS build replaces this file and
// platform_files.cpp only. Every function that fails throws IoError naming
// the file and the reason.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orbent {

inline constexpr char kPathSeparator = '/';
inline constexpr const char* kLineBreak = "\n";

// The directory part of `path`: everything up to and including the last
// separator, or "" when there is none (a file in the current directory).
std::string DirectoryPart(const std::string& path);

// The user's temporary directory: $TMPDIR if set and not empty, else "/tmp",
// always ending with the path separator.
std::string GetTempDirectory();

namespace platform {

enum class FileKind { kMissing, kRegular, kDirectory, kOther };

// Tests install a hook to make file operations fail on purpose. It is called
// before each operation with the operation's name ("open", "read", "create",
// "write", "sync", "rename") and the file's path; a non-zero result makes the
// operation fail with that system error number. An empty hook removes it.
using FaultHook = std::function<int(std::string_view operation, const std::string& path)>;
void SetFaultHookForTesting(FaultHook hook);

// What is at `path`, following links. Never throws.
FileKind GetFileKind(const std::string& path);

// Throws IoError ("File access denied") when the file at `path` may not be
// written: it has no write permission bits at all (read-only, whoever asks,
// root included) or the caller may not write it. Returns its permission bits.
unsigned RequireWritableFile(const std::string& path);

// Reads up to out.size() bytes at `offset` into `out`; returns how many were
// read (fewer at the end of the file), or nothing when the file cannot be
// opened or read. Never throws.
std::optional<size_t> TryReadAt(const std::string& path, uint64_t offset,
                                std::span<uint8_t> out);

// Reads the whole file.
std::vector<uint8_t> ReadWholeFile(const std::string& path);

// Fills `out` from the start of the file, up to out.size() bytes; the rest of
// `out` is left as it is. Returns the number of bytes read.
size_t ReadFilePrefix(const std::string& path, std::span<uint8_t> out);

// Creates `path` as a new file (an existing file or link there is an error,
// never followed) with the given permission bits, and writes `bytes` to it.
// A partly written file is removed before the error is thrown.
void WriteNewFile(const std::string& path, std::span<const uint8_t> bytes,
                  unsigned permissions);

// A file created under a fresh unique name beside some destination, removed
// again unless it is moved onto the destination with CommitTo. Its errors name
// the destination: the hidden name means nothing to the user.
class StagedFile {
 public:
  // Creates the staging file in the directory of `destination`, readable and
  // writable as a new file of the user's would be.
  explicit StagedFile(const std::string& destination);
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  const std::string& path() const { return path_; }

  // Fills the staging file with the content of `source`, which is only read.
  void CopyFrom(const std::string& source);
  // Writes `bytes` as the whole content, flushed to disk, with `permissions`.
  void Write(std::span<const uint8_t> bytes, unsigned permissions);
  // Renames the staging file onto the destination and flushes the directory.
  void CommitTo(const std::string& destination);
  // Removes the staging file now rather than when the object goes away.
  void Discard() noexcept;

 private:
  std::string destination_;
  std::string path_;
  int fd_ = -1;
  bool committed_ = false;
};

// A private directory (mode 0700, unique name) under the temporary directory,
// removed with everything in it when the object goes away or on Remove.
class PrivateTempDirectory {
 public:
  PrivateTempDirectory();
  ~PrivateTempDirectory();
  PrivateTempDirectory(const PrivateTempDirectory&) = delete;
  PrivateTempDirectory& operator=(const PrivateTempDirectory&) = delete;

  // The directory, ending with the path separator.
  const std::string& path() const { return path_; }
  void Remove() noexcept;

 private:
  std::string path_;
};

}  // namespace platform
}  // namespace orbent
