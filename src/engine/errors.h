#pragma once

#include <stdexcept>
#include <string>

namespace orbent {

// Base of every failure the engine raises. what() is a complete sentence for
// the user: what failed, on which file, and why.
class PatchError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file operation failed. The text reads `<action> "<path>": <reason>`, where
// reason is one of the short platform words (see DescribeSystemError).
class IoError : public PatchError {
 public:
  IoError(const std::string& action, const std::string& path, const std::string& reason);
  const std::string& action() const { return action_; }
  const std::string& path() const { return path_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string action_;
  std::string path_;
  std::string reason_;
};

// A patch file that breaks the CPF format's rules. Nothing has been written
// when it is raised.
class PatchFormatError : public PatchError {
 public:
  PatchFormatError(const std::string& patch_name, const std::string& fault);
};

// The executable carries no resource of the asked type and name.
class ResourceError : public PatchError {
 public:
  explicit ResourceError(const std::string& resource_name);
};

// The user's words for a system error number: "File access denied",
// "File not found", "Disk full", … and the system's own text otherwise.
std::string DescribeSystemError(int error_number);

// Reason used when a read ends before the expected number of bytes.
inline constexpr const char* kReadBeyondEnd = "Read beyond end of file";
// Reason used when a write stores fewer bytes than asked.
inline constexpr const char* kDiskFull = "Disk full";
// Reason used for a FIFO, device or directory where a file is needed.
inline constexpr const char* kNotRegularFile = "not a regular file";

}  // namespace orbent
