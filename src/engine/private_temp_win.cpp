// The private temporary directory on Windows, and the removal of those that
// earlier jobs could not remove themselves.

#include "private_temp_win.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "console_cleanup_win.h"
#include "fault_injection.h"
#include "file_calls_win.h"
#include "orbent/errors.h"
#include "owner_only_security_win.h"
#include "platform_files.h"
#include "utf16_win.h"
#include "wide_path_win.h"
#include "win_errors.h"

namespace orbent {
namespace platform {
namespace {

// A directory cannot remove itself when its process dies: the patch file in
// it goes with its handle, the directory and its marker stay. The marker is a
// file of a fixed name and text that the job writes first and holds open,
// sharing neither writing nor deletion, for as long as the directory lives.
// A later run removes such a directory only when it can show that this
// program made it and no job uses it any more: the name has exactly the shape
// this program gives, the marker is there with its text and no one holds it,
// the user owns the directory, and it holds nothing a job does not put there.
// Anything else, and anything it cannot tell (a call that fails, a listing
// that breaks off), is left whole: the temporary directory, or the user's
// profile when %TMP% and %TEMP% are unset, is the user's, and a folder of a
// like name can be anyone's.

constexpr std::wstring_view kDirectoryPrefix = L"orbent-patcher-";
constexpr int kDirectoryRandomDigits = 12;
// The marker's name and text are the same on every system (platform_files.h).
constexpr wchar_t kMarkerName[] = L"orbent-patcher.job";
static_assert(std::wstring_view(kMarkerName).size() == kJobMarkerName.size());
constexpr std::string_view kMarkerText = kJobMarkerText;

// "orbent-patcher-" and the lowercase hexadecimal digits that
// PrivateTempDirectory adds, so many and nothing else.
bool IsOurDirectoryName(const std::wstring& name) {
  if (name.size() != kDirectoryPrefix.size() + kDirectoryRandomDigits ||
      !name.starts_with(kDirectoryPrefix)) {
    return false;
  }
  return std::all_of(name.begin() + kDirectoryPrefix.size(), name.end(), [](wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f');
  });
}

// The names `directory` (ending with a separator) holds, with their
// attributes, or nothing when they cannot all be read.
std::optional<std::vector<std::pair<std::wstring, DWORD>>> AllEntries(
    const std::wstring& directory) {
  std::vector<std::pair<std::wstring, DWORD>> entries;
  WIN32_FIND_DATAW found;
  // A directory that is not a drive's root lists "." at least.
  HANDLE search = ::FindFirstFileExW((directory + L"*").c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  do {
    std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") entries.emplace_back(name, found.dwFileAttributes);
  } while (::FindNextFileW(search, &found));
  bool complete = ::GetLastError() == ERROR_NO_MORE_FILES;
  ::FindClose(search);
  if (!complete) return std::nullopt;
  return entries;
}

// Whether the file open at `handle` is a plain file holding the marker's
// text and nothing else.
bool HoldsMarkerText(HANDLE handle, const std::wstring& shown) {
  BY_HANDLE_FILE_INFORMATION info;
  if (::GetFileType(handle) != FILE_TYPE_DISK ||
      !::GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes &
       (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
      Combine(info.nFileSizeHigh, info.nFileSizeLow) != kMarkerText.size()) {
    return false;
  }
  std::vector<uint8_t> text(kMarkerText.size());
  try {
    if (ReadFully(handle, 0, text, ShownText(shown)) != text.size()) return false;
  } catch (const IoError&) {
    return false;
  }
  return std::equal(text.begin(), text.end(), kMarkerText.begin());
}

// Writes the marker's text into the new file open at `handle`; false, with
// the system's error, when it could not all be written.
bool WriteMarkerText(HANDLE handle) {
  DWORD wrote = 0;
  if (!::WriteFile(handle, kMarkerText.data(), static_cast<DWORD>(kMarkerText.size()),
                   &wrote, nullptr)) {
    return false;
  }
  if (wrote == kMarkerText.size()) return true;
  ::SetLastError(ERROR_DISK_FULL);
  return false;
}

// Removes the directory `name` in `base` (ending with a separator) if a job
// of this program left it, as the section's comment says; otherwise leaves
// it and what it holds as they are.
void ReclaimIfAbandoned(const std::wstring& base, const std::wstring& name) {
  const std::wstring directory = base + name + L'\\';
  const std::wstring patch_name = *Utf8ToUtf16(PatchTempFileName);
  // No sharing: a live job holds its marker, and this fails then. Links are
  // not followed.
  Handle marker(::CreateFileW((directory + kMarkerName).c_str(), GENERIC_READ | DELETE, 0,
                              nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                              nullptr));
  if (!marker.valid() || !HoldsMarkerText(marker.get(), directory + kMarkerName)) return;
  // Held for the checks, sharing everything: listing the directory opens it
  // again.
  Handle folder(::CreateFileW(
      (base + name).c_str(), READ_CONTROL,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!folder.valid() || !::GetFileInformationByHandle(folder.get(), &info) ||
      !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
      !IsOwnedByCurrentUser(folder.get())) {
    return;
  }
  std::optional<std::vector<std::pair<std::wstring, DWORD>>> entries =
      AllEntries(directory);
  if (!entries) return;
  bool holds_patch = false;
  for (const auto& [entry, attributes] : *entries) {
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) return;
    if (entry == patch_name) {
      holds_patch = true;
    } else if (entry != kMarkerName) {
      return;
    }
  }
  // The marker goes last: while the patch file stays, so does the proof.
  if (holds_patch) {
    DeleteFileWhatever(directory + patch_name);
    if (::GetFileAttributesW((directory + patch_name).c_str()) !=
        INVALID_FILE_ATTRIBUTES) {
      return;
    }
  }
  if (!SetDeleteDisposition(marker.get(), true)) return;
  marker.Reset();
  folder.Reset();
  // Fails, and the directory stays, if anything came in meanwhile.
  ::RemoveDirectoryW(directory.c_str());
}

void RemoveStaleDirectories(const std::wstring& base) {
  for (const auto& [name, attributes] :
       Entries(base + std::wstring(kDirectoryPrefix) + L"*")) {
    // A link or junction is never followed: its target is not ours.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        !(attributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsOurDirectoryName(name)) {
      ReclaimIfAbandoned(base, name);
    }
  }
}

std::wstring RandomHex(int digits) {
  static constexpr wchar_t kHex[] = L"0123456789abcdef";
  std::random_device device;
  std::wstring text;
  for (int i = 0; i < digits; ++i) text += kHex[device() % 16];
  return text;
}

// The temporary directory, checked: GetTempPathW reports no fault of its
// own and hands back whatever %TMP% says, a device or a file included.
struct TempBase {
  std::string shown;  // ends with the separator
  std::wstring wide;  // the same for the wide calls
};

// The variable GetTempPathW took the path from, for a message when the
// path it made of it means nothing to the user (a device's).
std::string TempVariableValue() {
  for (const wchar_t* name : {L"TMP", L"TEMP", L"USERPROFILE"}) {
    std::wstring value(32767, L'\0');
    DWORD length = ::GetEnvironmentVariableW(name, value.data(), 32767);
    if (length > 0 && length < 32767) return ShownText(value.substr(0, length));
  }
  return "%TMP%";
}

std::optional<std::wstring> TempPathFromSystem() {
  DWORD needed = ::GetTempPathW(0, nullptr);
  if (needed == 0) return std::nullopt;
  std::wstring wide(needed, L'\0');
  DWORD length = ::GetTempPathW(needed, wide.data());
  if (length == 0 || length >= needed) return std::nullopt;
  wide.resize(length);
  if (wide.back() != L'\\') wide += L'\\';
  return wide;
}

TempBase UsableTempBase() {
  constexpr FileAction kAction = FileAction::kCreateTemporaryIn;
  std::optional<std::wstring> system_path = TempPathFromSystem();
  if (!system_path) {
    DWORD error = ::GetLastError();
    ThrowWindowsError(kAction, TempVariableValue(),
                      error != 0 ? error : ERROR_PATH_NOT_FOUND);
  }
  // A device (TMP=NUL, TMP=CON) comes back in the device namespace, where
  // Windows and Wine spell it differently; the variable says what it is.
  bool device_path = system_path->starts_with(L"\\\\.\\");
  std::string shown = device_path ? TempVariableValue() : ShownText(*system_path);
  if (!Utf16ToUtf8(*system_path)) {
    ThrowWindowsError(kAction, shown, ERROR_NO_UNICODE_TRANSLATION);
  }
  std::wstring wide = device_path ? *system_path : WidePath(shown, kAction);
  if (wide.back() != L'\\') wide += L'\\';
  // Opened without the final separator, which a file's name cannot have;
  // a drive's root keeps it, as without it the name is the volume's.
  std::wstring opened = wide;
  if (opened.size() > 1 && opened[opened.size() - 2] != L':') opened.pop_back();
  Handle handle(OpenForAttributes(opened));
  if (!handle.valid()) {
    if (device_path) throw IoError(kAction, shown, FileFault::kNotDirectory);
    ThrowLastError(kAction, shown);
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (::GetFileType(handle.get()) != FILE_TYPE_DISK ||
      !::GetFileInformationByHandle(handle.get(), &info) ||
      !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    throw IoError(kAction, shown, FileFault::kNotDirectory);
  }
  return {shown, wide};
}

}  // namespace

void LiveDirectory::RemoveLocked() noexcept {
  if (removed) return;
  removed = true;
  kept.clear();
  for (const std::wstring& name : names) DeleteFileWhatever(name);
  if (marker.valid()) SetDeleteDisposition(marker.get(), true);
  marker.Reset();
  ::RemoveDirectoryW(wide.c_str());
}

std::mutex& LiveMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<LiveDirectory*>& LiveDirectories() {
  static std::vector<LiveDirectory*> directories;
  return directories;
}

LiveDirectory* NamingDirectory(const std::wstring& wide) {
  for (LiveDirectory* directory : LiveDirectories()) {
    if (!directory->removed && std::find(directory->names.begin(), directory->names.end(),
                                         wide) != directory->names.end()) {
      return directory;
    }
  }
  return nullptr;
}

struct PrivateTempDirectory::State {
  LiveDirectory directory;
};

PrivateTempDirectory::PrivateTempDirectory() : state_(std::make_unique<State>()) {
  constexpr FileAction kAction = FileAction::kCreateTemporaryIn;
  constexpr int kAttempts = 16;
  TempBase base = UsableTempBase();
  if (int fault = InjectedFault("create", base.shown + "orbent-patcher-XXXXXX")) {
    ThrowInjected(kAction, base.shown, fault);
  }
  InstallConsoleCleanup();
  RemoveStaleDirectories(base.wide);
  OwnerOnlySecurity security(kAction, base.shown);
  LiveDirectory& d = state_->directory;
  // Made new, never opened if something is already there: no one can have
  // slipped a link or a junction in its place.
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::wstring name =
        std::wstring(kDirectoryPrefix) + RandomHex(kDirectoryRandomDigits);
    std::wstring wide = base.wide + name + L'\\';
    if (!::CreateDirectoryW(wide.c_str(), security.get())) {
      if (::GetLastError() != ERROR_ALREADY_EXISTS) ThrowLastError(kAction, base.shown);
      continue;
    }
    // The directory is new, so the marker is too; it is held with write
    // access and shared only for reading until the directory goes, so no
    // other run can take it, even before its text is complete. A run that
    // finds the directory before the marker is there leaves it alone.
    Handle marker(::CreateFileW(
        (wide + kMarkerName).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
        CREATE_NEW, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    DWORD error = ERROR_SUCCESS;
    if (!marker.valid()) {
      error = ::GetLastError();
    } else if (!WriteMarkerText(marker.get())) {
      error = ::GetLastError();
      SetDeleteDisposition(marker.get(), true);
      marker.Reset();
    }
    if (!marker.valid()) {
      ::RemoveDirectoryW(wide.c_str());
      ThrowWindowsError(kAction, base.shown, error);
    }
    d.path = base.shown + *Utf16ToUtf8(name) + '\\';
    d.wide = wide;
    d.marker.Reset(marker.Release());
    std::lock_guard guard(LiveMutex());
    LiveDirectories().push_back(&d);
    return;
  }
  ThrowWindowsError(kAction, base.shown, ERROR_ALREADY_EXISTS);
}

PrivateTempDirectory::~PrivateTempDirectory() { Remove(); }

std::string PrivateTempDirectory::FilePath(std::string_view name) {
  LiveDirectory& d = state_->directory;
  std::string path = d.path + std::string(name);
  std::wstring wide = WidePath(path, FileAction::kCreate);
  std::lock_guard lock(LiveMutex());
  d.names.push_back(std::move(wide));
  return path;
}

void PrivateTempDirectory::Remove() noexcept {
  LiveDirectory& d = state_->directory;
  std::lock_guard lock(LiveMutex());
  if (d.path.empty()) return;
  d.RemoveLocked();
  std::erase(LiveDirectories(), &d);
  d.path.clear();
}

}  // namespace platform

std::string GetTempDirectory() {
  // Unchecked; PrivateTempDirectory says what is wrong with it.
  std::optional<std::wstring> wide = platform::TempPathFromSystem();
  return wide ? Utf16ToUtf8(*wide).value_or(std::string()) : std::string();
}

}  // namespace orbent
