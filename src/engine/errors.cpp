/*
 * Turns file actions and fault kinds into the Korean text of the engine's exceptions. An IoError
 * joins two fragments, what could not be done to which path and why, so neither fragment ends in a
 * full stop. FaultFromErrno sorts system error numbers into the fault kinds that have their own
 * wording, and the rest keep their number in the text.
 */
#include "orbent/errors.h"

#include <cerrno>

namespace orbent {

// Every text of a failure the user can meet, in one place for every build.

std::string DescribeAction(FileAction action, const std::string& path) {
  const std::string quoted = "\"" + path + "\"";
  // Without a default case, a compiler can warn when a new action has no text. The return after
  // the switch serves only a value outside the cases.
  switch (action) {
    case FileAction::kOpen:
      return quoted + " 파일을 열 수 없습니다";
    case FileAction::kRead:
      return quoted + " 파일을 읽을 수 없습니다";
    case FileAction::kWrite:
      return quoted + " 파일에 쓸 수 없습니다";
    case FileAction::kCreate:
      return quoted + " 파일을 만들 수 없습니다";
    case FileAction::kCreateIn:
      return quoted + " 폴더에 파일을 만들 수 없습니다";
    case FileAction::kReplace:
      return quoted + " 파일을 바꿀 수 없습니다";
    case FileAction::kCreateTemporaryIn:
      return quoted + " 폴더에 임시 폴더를 만들 수 없습니다";
    case FileAction::kCheckAgainstOutput:
      return quoted + " 파일이 새로 쓸 파일과 같은 파일인지 확인할 수 없습니다";
    case FileAction::kVerifyIn:
      return quoted + " 폴더에 쓴 패치된 파일을 다시 읽어 확인하지 못했습니다";
  }
  return quoted;
}

// The code and system text are used for kSystem alone; every other kind has a fixed wording and
// ignores them.
std::string DescribeFault(FileFault fault, int system_code,
                          const std::string& system_text) {
  switch (fault) {
    case FileFault::kNotFound:
      return "파일이나 폴더가 없습니다";
    case FileFault::kInvalidName:
      return "이름이 올바르지 않거나 너무 깁니다";
    case FileFault::kTooManyOpenFiles:
      return "열린 파일이 너무 많습니다";
    case FileFault::kAccessDenied:
      return "접근이 거부되었습니다";
    case FileFault::kDiskFull:
      return "디스크 공간이 부족합니다";
    case FileFault::kOutOfMemory:
      return OutOfMemoryText();
    case FileFault::kReadBeyondEnd:
      return "파일의 크기가 읽는 도중에 바뀌었습니다";
    case FileFault::kNotRegularFile:
      return "일반 파일이 아닙니다";
    case FileFault::kNotDirectory:
      return "폴더가 아닙니다";
    case FileFault::kInUse:
      return "다른 프로그램이 파일을 사용하고 있습니다";
    case FileFault::kPseudoFileSystem:
      return "장치나 프로세스를 보여 주는 가상 파일 시스템의 폴더입니다 "
             "(롬파일이 실제로 있는 폴더의 경로로 지정해 주십시오)";
    case FileFault::kNamesNotComparable:
      return "파일 이름을 유니코드 규칙으로 비교하지 못했습니다";
    case FileFault::kReadBackDiffers:
      return "디스크가 쓴 것과 다른 바이트를 돌려주었습니다. 디스크(SD 카드 등)에 "
             "문제가 있을 수 있어 패치된 파일은 남기지 않았습니다. 원본 롬파일을 다른 "
             "디스크로 복사해 다시 패치해 주십시오";
    case FileFault::kSystem:
      break;
  }
  // Code 5 with the text "Input/output error" gives "입출력 오류 5 (Input/output error)"; with no
  // system text the brackets are left out.
  std::string text = "입출력 오류 " + std::to_string(system_code);
  if (!system_text.empty()) text += " (" + system_text + ")";
  return text;
}

FileFault FaultFromErrno(int error_number) {
  switch (error_number) {
    case ENOENT:
      return FileFault::kNotFound;
    // ENOTDIR means that a part of the path used as a folder is not one, so the path itself is
    // reported as wrong.
    case ENAMETOOLONG:
    case ENOTDIR:
    case EILSEQ:
      return FileFault::kInvalidName;
    case EMFILE:
    case ENFILE:
      return FileFault::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    // Raised on writing to a program that is running; to the user this is one more refused access.
    case ETXTBSY:
      return FileFault::kAccessDenied;
    case ENOSPC:
#ifdef EDQUOT  // not in Windows' C library
    case EDQUOT:
#endif
    // Used up quotas and files over the size limit share the disk-full wording with ENOSPC.
    case EFBIG:
      return FileFault::kDiskFull;
    case ENOMEM:
      return FileFault::kOutOfMemory;
    // The caller has to pass the number on to IoError as well, or the text for kSystem shows the
    // wrong code.
    default:
      return FileFault::kSystem;
  }
}

std::string OutOfMemoryText() { return "메모리가 부족합니다"; }

// The whole sentence is built here for what(), while action, path, fault and code are also kept so
// that a caller can act on them without parsing it. The system text survives only inside the
// message.
IoError::IoError(FileAction action, const std::string& path, FileFault fault,
                 int system_code, const std::string& system_text)
    : PatchError(DescribeAction(action, path) + ": " +
                 DescribeFault(fault, system_code, system_text)),
      action_(action),
      path_(path),
      fault_(fault),
      system_code_(system_code) {}

PatchFormatError::PatchFormatError(const std::string& patch_name,
                                   const std::string& fault)
    : PatchError("\"" + patch_name + "\" 패치 파일을 사용할 수 없습니다: " + fault) {}

ResourceError::ResourceError(const std::string& resource_name)
    : PatchError("프로그램에 " + resource_name + " 리소스가 없습니다") {}

}  // namespace orbent
