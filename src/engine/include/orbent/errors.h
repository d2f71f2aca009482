#pragma once

#include <stdexcept>
#include <string>

namespace orbent {

// Base of every failure the engine raises. what() is a complete Korean
// sentence for the user (without the closing full stop, which the window's
// error box adds): what failed, on which file, and why.
class PatchError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What was being done to a file when it failed.
enum class FileAction {
  kOpen,
  kRead,
  kWrite,
  kCreate,
  kCreateIn,           // a new file in a directory (the path)
  kReplace,            // putting a finished file in place of the path
  kCreateTemporaryIn,  // the private temporary directory in the path
  // Making sure that the file the job writes is not the path, a file the
  // job only reads (the ROM, a patch): when that cannot be told, nothing is
  // written.
  kCheckAgainstOutput,
  // Reading the finished output back from the disk of the folder (the
  // path) to prove what reached it.
  kVerifyIn,
};

// Why it failed, in the few fixed words the user sees. Each platform maps its
// own error codes onto these; kSystem keeps the system's code and text.
enum class FileFault {
  kNotFound,
  kInvalidName,
  kTooManyOpenFiles,
  kAccessDenied,
  kDiskFull,
  kOutOfMemory,
  kReadBeyondEnd,   // a read got fewer or more bytes than the file's size promised
  kNotRegularFile,  // a FIFO, device or directory where a file is needed
  kNotDirectory,    // a file or device where a folder is needed
  kInUse,           // another program holds the file open and will not share it (Windows)
  // A folder of the kernel's own objects (/proc, /sys, /dev): what looks
  // like a file there is a process, a device or a link into another folder.
  kPseudoFileSystem,
  // Unicode's rules could not compare two file names (the library failed).
  kNamesNotComparable,
  // The disk returned other bytes than were written to it.
  kReadBackDiffers,
  kSystem,
};

// The fault for a C library error number (errno). Both file layers take
// injected test faults as errno values, so one table serves them.
FileFault FaultFromErrno(int error_number);

// A file operation failed. The text reads `<action on "path">: <reason>`.
class IoError : public PatchError {
 public:
  IoError(FileAction action, const std::string& path, FileFault fault,
          int system_code = 0, const std::string& system_text = {});
  FileAction action() const { return action_; }
  const std::string& path() const { return path_; }
  FileFault fault() const { return fault_; }
  int system_code() const { return system_code_; }

 private:
  FileAction action_;
  std::string path_;
  FileFault fault_;
  int system_code_;
};

// A patch file that breaks the CPF format's rules or the program's limits.
// Nothing has been written when it is raised.
class PatchFormatError : public PatchError {
 public:
  PatchFormatError(const std::string& patch_name, const std::string& fault);
};

// The executable carries no resource of the asked type and name.
class ResourceError : public PatchError {
 public:
  explicit ResourceError(const std::string& resource_name);
};

// The user's words for a fault; `system_code` and `system_text` are shown
// for kSystem only.
std::string DescribeFault(FileFault fault, int system_code = 0,
                          const std::string& system_text = {});

// The user's words for an action on `path`.
std::string DescribeAction(FileAction action, const std::string& path);

// "Out of memory", for front ends that catch std::bad_alloc.
std::string OutOfMemoryText();

}  // namespace orbent
