// Which file a path leads to on Windows: its identity and the names the
// system resolves it to, for the checks that guard the user's files.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fault_injection.h"
#include "file_calls_win.h"
#include "orbent/errors.h"
#include "platform_files.h"
#include "utf16_win.h"
#include "wide_path_win.h"
#include "win_errors.h"
#include "win_handle.h"

namespace orbent::platform {
namespace {

// Whatever is at a path the user gave, opened for its attributes (see
// OpenForAttributes); an invalid handle also when the path cannot name a
// file at all (not UTF-8, too long), which is no file there.
HANDLE OpenPathForAttributes(const std::string& path) {
  try {
    return OpenForAttributes(WidePath(path, FileAction::kOpen));
  } catch (const IoError&) {
    return INVALID_HANDLE_VALUE;
  }
}

// The names of the file or folder at `wide` as the system resolves it, every
// link and junction followed: its volume's serial number, then its path on
// that volume; nothing when there is none. The path comes from the open
// handle, which no length limits (the final path name's call is limited to
// MAX_PATH under Wine).
std::optional<std::vector<std::string>> FinalNames(const std::wstring& wide,
                                                   const std::string& path) {
  Handle handle(OpenForAttributes(wide));
  if (!handle.valid()) {
    DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return std::nullopt;
    ThrowWindowsError(FileAction::kOpen, path, error);
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(handle.get(), &info)) {
    ThrowLastError(FileAction::kOpen, path);
  }
  // Room for the longest path Windows has: 32,767 units.
  std::vector<uint8_t> buffer(sizeof(FILE_NAME_INFO) + 32768 * sizeof(wchar_t));
  auto* name_info = reinterpret_cast<FILE_NAME_INFO*>(buffer.data());
  if (!::GetFileInformationByHandleEx(handle.get(), FileNameInfo, name_info,
                                      static_cast<DWORD>(buffer.size()))) {
    ThrowLastError(FileAction::kOpen, path);
  }
  std::wstring on_volume(name_info->FileName,
                         name_info->FileNameLength / sizeof(wchar_t));
  char volume[32];
  std::snprintf(volume, sizeof volume, "volume %08lx",
                static_cast<unsigned long>(info.dwVolumeSerialNumber));
  std::vector<std::string> names{volume};
  size_t begin = 0;
  while (begin < on_volume.size()) {
    size_t end = std::min(on_volume.find(L'\\', begin), on_volume.size());
    if (end > begin) {
      // A name that is not valid UTF-16 cannot be compared: say so.
      std::optional<std::string> name = Utf16ToUtf8(on_volume.substr(begin, end - begin));
      if (!name) ThrowWindowsError(FileAction::kOpen, path, ERROR_INVALID_NAME);
      names.push_back(std::move(*name));
    }
    begin = end + 1;
  }
  return names;
}

}  // namespace

bool IsRegularFile(const std::string& path) {
  Handle handle(OpenPathForAttributes(path));
  BY_HANDLE_FILE_INFORMATION info;
  return handle.valid() && ::GetFileType(handle.get()) == FILE_TYPE_DISK &&
         ::GetFileInformationByHandle(handle.get(), &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  FailIfInjected("check", FileAction::kOpen, path);
  Handle handle(OpenForAttributes(WidePath(path, FileAction::kOpen)));
  if (!handle.valid()) {
    DWORD error = ::GetLastError();
    // Nothing there, or a link that leads nowhere: no file to be.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
      return std::nullopt;
    ThrowWindowsError(FileAction::kOpen, path, error);
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(handle.get(), &info)) {
    ThrowLastError(FileAction::kOpen, path);
  }
  return IdentityFrom(info);
}

std::vector<std::string> ResolvedNames(const std::string& path, bool follow_last) {
  FailIfInjected("check", FileAction::kOpen, path);
  std::wstring wide = WidePath(path, FileAction::kOpen);
  if (follow_last) {
    if (std::optional<std::vector<std::string>> names = FinalNames(wide, path)) {
      return *names;
    }
  }
  std::wstring directory = WideDirectoryOf(wide);
  std::optional<std::vector<std::string>> names = FinalNames(directory, path);
  if (!names) ThrowWindowsError(FileAction::kOpen, path, ERROR_PATH_NOT_FOUND);
  std::optional<std::string> name = Utf16ToUtf8(wide.substr(directory.size()));
  if (!name) ThrowWindowsError(FileAction::kOpen, path, ERROR_INVALID_NAME);
  if (!name->empty()) names->push_back(std::move(*name));
  return *names;
}

}  // namespace orbent::platform
