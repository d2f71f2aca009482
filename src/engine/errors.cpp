#include "errors.h"

#include <cerrno>
#include <cstring>

namespace orbent {

IoError::IoError(const std::string& action, const std::string& path,
                 const std::string& reason)
    : PatchError(action + " \"" + path + "\": " + reason),
      action_(action),
      path_(path),
      reason_(reason) {}

PatchFormatError::PatchFormatError(const std::string& patch_name,
                                   const std::string& fault)
    : PatchError("The patch \"" + patch_name + "\" cannot be used: " + fault) {}

ResourceError::ResourceError(const std::string& resource_name)
    : PatchError("Resource " + resource_name + " not found") {}

std::string DescribeSystemError(int error_number) {
  switch (error_number) {
    case ENOENT:
      return "File not found";
    case ENAMETOOLONG:
    case ENOTDIR:
    case EILSEQ:
      return "Invalid filename";
    case EMFILE:
    case ENFILE:
      return "Too many open files";
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return "File access denied";
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    case ENOMEM:
      return "Out of memory";
    default:
      return "I/O error " + std::to_string(error_number) + " (" +
             std::strerror(error_number) + ")";
  }
}

}  // namespace orbent
