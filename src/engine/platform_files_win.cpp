// The engine's file layer on Windows. Only the wide (UTF-16) calls are used,
// with the engine's UTF-8 converted at this boundary, so Korean names are
// right whatever code page the system runs with. Paths are made absolute and
// given the \\?\ prefix, which lifts the 260-character limit. Files are
// binary: nothing here translates line ends.

#include <windows.h>
// After <windows.h>, which they need.
#include <aclapi.h>
#include <sddl.h>

// <windows.h> maps FindResource to FindResourceW; patch_store.h declares the
// engine's own function of that name.
#undef FindResource

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <random>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "fault_injection.h"
#include "orbent/errors.h"
#include "orbent/patch_store.h"
#include "platform_files.h"
#include "utf16_win.h"
#include "win_errors.h"

namespace orbent {

namespace {

// ReadFile and WriteFile take a 32-bit count.
constexpr size_t kLargestTransfer = 1u << 30;

using platform::FailIfInjected;
using platform::InjectedFault;
using platform::ThrowInjected;

[[noreturn]] void ThrowWindowsError(FileAction action, const std::string& path,
                                    DWORD code) {
  throw IoError(action, path, FaultFromWindowsError(code), static_cast<int>(code),
                WindowsErrorText(code));
}

[[noreturn]] void ThrowLastError(FileAction action, const std::string& path) {
  ThrowWindowsError(action, path, ::GetLastError());
}

// Owns a handle; closing on the error path ignores the result because the
// operation has already failed.
class Handle {
 public:
  explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  Handle(Handle&& other) noexcept : handle_(other.Release()) {}
  ~Handle() { Reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  void Reset(HANDLE handle = INVALID_HANDLE_VALUE) {
    if (valid()) ::CloseHandle(handle_);
    handle_ = handle;
  }
  HANDLE Release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }

 private:
  HANDLE handle_;
};

bool StartsWith(const std::wstring& text, std::wstring_view prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// `path` as the wide calls take it: UTF-16, absolute, with the long-path
// prefix. A device name ("NUL", "CON", "\\.\pipe\x") comes back as the
// system's device path, which the callers then refuse as not a file.
std::wstring WidePath(const std::string& path, FileAction action) {
  if (path.empty()) ThrowWindowsError(action, path, ERROR_FILE_NOT_FOUND);
  std::optional<std::wstring> wide = Utf8ToUtf16(path);
  if (!wide || wide->find(L'\0') != std::wstring::npos) {
    ThrowWindowsError(action, path, ERROR_INVALID_NAME);
  }
  if (StartsWith(*wide, L"\\\\?\\")) return *wide;
  DWORD needed = ::GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr);
  if (needed == 0) ThrowLastError(action, path);
  std::wstring full(needed, L'\0');
  DWORD length = ::GetFullPathNameW(wide->c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) ThrowLastError(action, path);
  full.resize(length);
  if (StartsWith(full, L"\\\\.\\")) return full;
  if (StartsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// The directory of a wide path from WidePath, ending with the separator.
std::wstring WideDirectoryOf(const std::wstring& wide_path) {
  return wide_path.substr(0, wide_path.find_last_of(L'\\') + 1);
}

uint64_t Combine(DWORD high, DWORD low) { return (uint64_t{high} << 32) | low; }

platform::FileIdentity IdentityFrom(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber, Combine(info.nFileIndexHigh, info.nFileIndexLow)};
}

OVERLAPPED At(uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

size_t ReadFully(HANDLE handle, uint64_t offset, std::span<uint8_t> out,
                 const std::string& path) {
  size_t done = 0;
  while (done < out.size()) {
    OVERLAPPED at = At(offset + done);
    DWORD want = static_cast<DWORD>(std::min(out.size() - done, kLargestTransfer));
    DWORD got = 0;
    if (!::ReadFile(handle, out.data() + done, want, &got, &at)) {
      DWORD error = ::GetLastError();
      if (error == ERROR_HANDLE_EOF) break;
      ThrowWindowsError(FileAction::kRead, path, error);
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

void WriteFully(HANDLE handle, uint64_t offset, std::span<const uint8_t> bytes,
                const std::string& path) {
  size_t done = 0;
  while (done < bytes.size()) {
    OVERLAPPED at = At(offset + done);
    DWORD want = static_cast<DWORD>(std::min(bytes.size() - done, kLargestTransfer));
    DWORD wrote = 0;
    if (!::WriteFile(handle, bytes.data() + done, want, &wrote, &at)) {
      ThrowLastError(FileAction::kWrite, path);
    }
    if (wrote == 0) throw IoError(FileAction::kWrite, path, FileFault::kDiskFull);
    done += wrote;
  }
}

// Opens whatever is at `wide` without asking for any access, which never
// conflicts with another program's sharing, following links.
HANDLE OpenForAttributes(const std::wstring& wide) {
  return ::CreateFileW(wide.c_str(), 0,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The same for a path the user gave; an invalid handle also when the path
// cannot name a file at all (not UTF-8, too long), which is no file there.
HANDLE OpenPathForAttributes(const std::string& path) {
  try {
    return OpenForAttributes(WidePath(path, FileAction::kOpen));
  } catch (const IoError&) {
    return INVALID_HANDLE_VALUE;
  }
}

// The current user's identity as the process token has it (a TOKEN_USER),
// or nothing when it cannot be read.
std::optional<std::vector<uint8_t>> CurrentUser() {
  HANDLE raw_token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw_token)) {
    return std::nullopt;
  }
  Handle token(raw_token);
  DWORD size = 0;
  ::GetTokenInformation(raw_token, TokenUser, nullptr, 0, &size);
  std::vector<uint8_t> buffer(size);
  if (size == 0 ||
      !::GetTokenInformation(raw_token, TokenUser, buffer.data(), size, &size)) {
    return std::nullopt;
  }
  return buffer;
}

PSID SidOf(std::vector<uint8_t>& token_user) {
  return reinterpret_cast<TOKEN_USER*>(token_user.data())->User.Sid;
}

// A security descriptor that lets the current user alone in: protected from
// what the parent directory would hand down, and handed down itself to what
// is made inside. The user is named as the owner too: an administrator's
// files would otherwise belong to the Administrators group, and a later run
// reclaims only what is the user's own.
class OwnerOnlySecurity {
 public:
  // Throws IoError naming `shown_path` when the user's identity cannot be
  // read.
  OwnerOnlySecurity(FileAction action, const std::string& shown_path) {
    std::optional<std::vector<uint8_t>> user = CurrentUser();
    wchar_t* sid = nullptr;
    if (!user || !::ConvertSidToStringSidW(SidOf(*user), &sid)) {
      ThrowLastError(action, shown_path);
    }
    std::wstring sddl =
        L"O:" + std::wstring(sid) + L"D:P(A;OICI;FA;;;" + std::wstring(sid) + L")";
    ::LocalFree(sid);
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(
            sddl.c_str(), SDDL_REVISION_1, &descriptor_, nullptr)) {
      ThrowLastError(action, shown_path);
    }
    attributes_.nLength = sizeof attributes_;
    attributes_.lpSecurityDescriptor = descriptor_;
    attributes_.bInheritHandle = FALSE;
  }
  ~OwnerOnlySecurity() { ::LocalFree(descriptor_); }
  OwnerOnlySecurity(const OwnerOnlySecurity&) = delete;
  OwnerOnlySecurity& operator=(const OwnerOnlySecurity&) = delete;

  SECURITY_ATTRIBUTES* get() { return &attributes_; }

 private:
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
  SECURITY_ATTRIBUTES attributes_{};
};

// Removes a file even when an earlier run left it read-only.
void DeleteFileWhatever(const std::wstring& wide) {
  if (!::DeleteFileW(wide.c_str()) && ::GetLastError() == ERROR_ACCESS_DENIED) {
    ::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(wide.c_str());
  }
}

std::wstring RandomHex(int digits) {
  static constexpr wchar_t kHex[] = L"0123456789abcdef";
  std::random_device device;
  std::wstring text;
  for (int i = 0; i < digits; ++i) text += kHex[device() % 16];
  return text;
}

// A wide text for a message, even one that is not valid UTF-16 (a lone
// surrogate shows as U+FFFD).
std::string ShownText(const std::wstring& wide) {
  if (std::optional<std::string> exact = Utf16ToUtf8(wide)) return *exact;
  int length = static_cast<int>(std::min<size_t>(wide.size(), INT_MAX / 4));
  int needed = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr,
                                     nullptr);
  std::string text(static_cast<size_t>(std::max(needed, 0)), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, text.data(), needed, nullptr,
                        nullptr);
  return text;
}

// --- Files that go away with their handle ----------------------------------
//
// A process can end without running any of its code: Task Manager, log-off,
// TerminateProcess, a crash. Windows then closes its handles, and a file
// whose handle carries the delete disposition (or was opened with
// FILE_FLAG_DELETE_ON_CLOSE) is removed by the system at that moment. So the
// staging file and the temporary patch file can never be left behind.

bool SetDeleteDisposition(HANDLE handle, bool remove) {
  FILE_DISPOSITION_INFO info{};
  info.DeleteFile = remove ? TRUE : FALSE;
  return ::SetFileInformationByHandle(handle, FileDispositionInfo, &info, sizeof info);
}

// Renames the open file to `destination` (a wide path from WidePath),
// replacing a file there. Returns the system's error code, 0 on success.
DWORD RenameOpenFile(HANDLE handle, const std::wstring& destination) {
  size_t name_bytes = destination.size() * sizeof(wchar_t);
  // The name follows the structure, NUL-terminated for the conversion to the
  // system's own form of the path.
  std::vector<uint8_t> buffer(offsetof(FILE_RENAME_INFO, FileName) + name_bytes +
                              sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(name_bytes);
  std::memcpy(info->FileName, destination.data(), name_bytes);
  ::SetLastError(ERROR_SUCCESS);
  if (::SetFileInformationByHandle(handle, FileRenameInfo, info,
                                   static_cast<DWORD>(buffer.size()))) {
    return ERROR_SUCCESS;
  }
  DWORD error = ::GetLastError();
  return error == ERROR_SUCCESS ? ERROR_CALL_NOT_IMPLEMENTED : error;
}

// Opens the file at `wide` for deletion and shares it with no one: this
// fails while anyone else has the file open for anything but its
// attributes, so it is how an earlier run's file is told from a live one,
// and an output held open from one that can be replaced. Links are not
// followed. The handle removes the file when closed if `delete_on_close`.
HANDLE OpenAlone(const std::wstring& wide, DWORD creation, bool delete_on_close) {
  return ::CreateFileW(wide.c_str(), DELETE, 0, nullptr, creation,
                       FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT |
                           (delete_on_close ? FILE_FLAG_DELETE_ON_CLOSE : 0),
                       nullptr);
}

// The names a directory holds, without "." and "..", with their attributes.
std::vector<std::pair<std::wstring, DWORD>> Entries(const std::wstring& pattern) {
  std::vector<std::pair<std::wstring, DWORD>> entries;
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return entries;
  do {
    std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") entries.emplace_back(name, found.dwFileAttributes);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return entries;
}

// The staging file's name. It must fit in a name however long the
// destination's is (NTFS takes 255 UTF-16 units, and a name of that length is
// a valid destination), so it holds a hash of the destination's name rather
// than the name: ".orbent-<16 hex digits>.<process id>.part", at most 40
// units. The hash is of the name in capitals, as Windows finds a name
// whatever its case, so that a later run for the same destination finds the
// staging files an earlier one left, however the user spelled it.
constexpr std::wstring_view kStagingPrefix = L".orbent-";
constexpr std::wstring_view kStagingSuffix = L".part";
constexpr size_t kStagingHashDigits = 16;
// A DWORD in decimal.
constexpr size_t kLongestProcessId = 10;

std::wstring StagingHash(const std::wstring& base_name) {
  std::wstring folded = base_name;
  if (!folded.empty()) {
    ::CharUpperBuffW(folded.data(), static_cast<DWORD>(folded.size()));
  }
  // 64-bit FNV-1a over the UTF-16 units: fixed, so every version of this
  // program names the staging files of a destination alike.
  uint64_t hash = 14695981039346656037ULL;
  for (wchar_t unit : folded) {
    hash = (hash ^ static_cast<uint16_t>(unit)) * 1099511628211ULL;
  }
  static constexpr wchar_t kHex[] = L"0123456789abcdef";
  std::wstring text(kStagingHashDigits, L'0');
  for (size_t i = kStagingHashDigits; i-- > 0; hash >>= 4) text[i] = kHex[hash & 15];
  return text;
}

std::wstring StagingName(const std::wstring& base_name, DWORD process_id) {
  return std::wstring(kStagingPrefix) + StagingHash(base_name) + L"." +
         std::to_wstring(process_id) + std::wstring(kStagingSuffix);
}

// Whether `text` is a process id as StagingName writes it: decimal digits,
// no leading zero, no more than a DWORD holds.
bool IsProcessIdText(std::wstring_view text) {
  if (text.empty() || text.size() > kLongestProcessId || text[0] == L'0') return false;
  if (!std::all_of(text.begin(), text.end(),
                   [](wchar_t c) { return c >= L'0' && c <= L'9'; })) {
    return false;
  }
  return std::stoull(std::wstring(text)) <= 0xFFFFFFFFull;
}

// Whether `name` is exactly `prefix`, a process id and the suffix.
bool IsStagingNameWith(const std::wstring& name, const std::wstring& prefix) {
  if (name.size() <= prefix.size() + kStagingSuffix.size() || !name.starts_with(prefix) ||
      !name.ends_with(kStagingSuffix)) {
    return false;
  }
  return IsProcessIdText(std::wstring_view(name).substr(
      prefix.size(), name.size() - prefix.size() - kStagingSuffix.size()));
}

// Removes the staging files of earlier runs that the machine's crash or
// power loss left beside the destination (the delete disposition does not
// survive those): those of exactly StagingName's shape for this destination,
// and those of earlier versions, `.<name>.<process id>.part`, when open by
// no one. Links, folders and names of any other shape stay.
void RemoveStaleStagingFiles(const std::wstring& directory,
                             const std::wstring& base_name) {
  const std::wstring prefixes[] = {
      std::wstring(kStagingPrefix) + StagingHash(base_name) + L".",
      L"." + base_name + L".",
  };
  for (const std::wstring& prefix : prefixes) {
    // A pattern longer than a name can be finds nothing, as nothing is there.
    for (const auto& [name, attributes] :
         Entries(directory + prefix + L"*" + std::wstring(kStagingSuffix))) {
      if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
          !IsStagingNameWith(name, prefix)) {
        continue;
      }
      Handle stale(OpenAlone(directory + name, OPEN_EXISTING, true));
    }
  }
}

// --- The private temporary directories --------------------------------------
//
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
static_assert(std::wstring_view(kMarkerName).size() == platform::kJobMarkerName.size());
constexpr std::string_view kMarkerText = platform::kJobMarkerText;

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

// Whether the directory open at `handle` belongs to the user this process
// runs as; false when either cannot be read.
bool IsOwnedByCurrentUser(HANDLE handle) {
  std::optional<std::vector<uint8_t>> user = CurrentUser();
  if (!user) return false;
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                        nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  bool same = owner != nullptr && ::IsValidSid(owner) && ::EqualSid(owner, SidOf(*user));
  ::LocalFree(descriptor);
  return same;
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

// A private directory in use. Listed while it exists, for the console's
// control handler and for WriteNewFile; LiveMutex() guards the list and the
// members of every listed directory.
struct LiveDirectory {
  std::string path;   // as the user would write it, ends with the separator
  std::wstring wide;  // the same for the wide calls
  Handle marker;
  std::vector<std::wstring> names;  // the files named through FilePath
  std::vector<Handle> kept;         // files that go with their handle
  bool removed = false;

  // With LiveMutex() held. Only what the job made goes: a file that anyone
  // else put in the directory stays, and the directory with it.
  void RemoveLocked() noexcept {
    if (removed) return;
    removed = true;
    kept.clear();
    for (const std::wstring& name : names) DeleteFileWhatever(name);
    if (marker.valid()) SetDeleteDisposition(marker.get(), true);
    marker.Reset();
    ::RemoveDirectoryW(wide.c_str());
  }
};

std::mutex& LiveMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<LiveDirectory*>& LiveDirectories() {
  static std::vector<LiveDirectory*> directories;
  return directories;
}

// The directory that named `wide` through FilePath, if it is still there.
// With LiveMutex() held.
LiveDirectory* NamingDirectory(const std::wstring& wide) {
  for (LiveDirectory* directory : LiveDirectories()) {
    if (!directory->removed && std::find(directory->names.begin(), directory->names.end(),
                                         wide) != directory->names.end()) {
      return directory;
    }
  }
  return nullptr;
}

// Ctrl+C, Ctrl+Break and closing the console window end a console program
// through its control handlers, which Windows runs on a thread of their own.
// The files go with the process's handles in any case; this removes the
// directories as well. Then the system's default handler ends the process.
BOOL WINAPI RemoveJobDirectories(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: {
      std::lock_guard lock(LiveMutex());
      for (LiveDirectory* directory : LiveDirectories()) directory->RemoveLocked();
      break;
    }
    default:
      break;
  }
  return FALSE;  // on to the next handler: the default one ends the process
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
  bool device_path = StartsWith(*system_path, L"\\\\.\\");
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

std::string DirectoryPart(const std::string& path) {
  // Windows takes the forward slash as a separator as well, and "C:name" is
  // name in the current directory of drive C.
  size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string GetTempDirectory() {
  // Unchecked; PrivateTempDirectory says what is wrong with it.
  std::optional<std::wstring> wide = TempPathFromSystem();
  return wide ? Utf16ToUtf8(*wide).value_or(std::string()) : std::string();
}

namespace platform {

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

namespace {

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

// --- ReadOnlyFile ----------------------------------------------------------

ReadOnlyFile::~ReadOnlyFile() {
  if (handle_ != kNoHandle) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

ReadOnlyFile ReadOnlyFile::Open(const std::string& path) {
  FailIfInjected("open", FileAction::kOpen, path);
  std::wstring wide = WidePath(path, FileAction::kOpen);
  // A directory would only open with backup semantics; say what it is.
  DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    throw IoError(FileAction::kOpen, path, FileFault::kNotRegularFile);
  }
  // Read only, and others may go on reading, writing, renaming or removing
  // it meanwhile, as on other systems: a ROM that an emulator or an editor
  // holds open is still the ROM it is, and what is read is what is checked.
  Handle handle(::CreateFileW(wide.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.valid()) ThrowLastError(FileAction::kOpen, path);
  // Opening a pipe or a device does not wait, reading it would: refuse them
  // before anything is read.
  BY_HANDLE_FILE_INFORMATION info;
  if (::GetFileType(handle.get()) != FILE_TYPE_DISK) {
    throw IoError(FileAction::kOpen, path, FileFault::kNotRegularFile);
  }
  if (!::GetFileInformationByHandle(handle.get(), &info))
    ThrowLastError(FileAction::kOpen, path);
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    throw IoError(FileAction::kOpen, path, FileFault::kNotRegularFile);
  }
  return ReadOnlyFile(path, reinterpret_cast<intptr_t>(handle.Release()),
                      Combine(info.nFileSizeHigh, info.nFileSizeLow), IdentityFrom(info));
}

size_t ReadOnlyFile::ReadAt(uint64_t offset, std::span<uint8_t> out) const {
  FailIfInjected("read", FileAction::kRead, path_);
  return ReadFully(reinterpret_cast<HANDLE>(handle_), offset, out, path_);
}

// Windows shows no kernel objects as files in folders.
bool ReadOnlyFile::OnPseudoFileSystem() const { return false; }

// --- AtomicFile ------------------------------------------------------------

struct AtomicFile::State {
  std::wstring destination;  // wide
  std::wstring staging;      // wide; non-empty while the staging file exists
  std::string shown_directory;
  Handle file;
  bool committed = false;

  void RemoveStaging() noexcept {
    file.Reset();  // the file goes with its handle
    // In case the delete disposition was lost to a failed rename.
    if (!staging.empty()) DeleteFileWhatever(staging);
    staging.clear();
  }
};

namespace {

// Opening a file for deletion without sharing it fails with a sharing
// violation exactly when another program has it open (an emulator that has
// the output loaded), and so would a rename over it; with it, Windows
// refuses a rename over the file as "access denied" whatever the sharing.
// Throws kInUse then. A file that is not there, or that cannot be opened for
// another reason, is for the caller's later steps to report.
void RequireNotHeld(const std::wstring& wide, const std::string& destination) {
  Handle probe(OpenAlone(wide, OPEN_EXISTING, false));
  if (!probe.valid() && ::GetLastError() == ERROR_SHARING_VIOLATION) {
    ThrowWindowsError(FileAction::kReplace, destination, ERROR_SHARING_VIOLATION);
  }
}

// An earlier file at the destination is replaced without a question, unless
// the user made it read-only, it is a directory, or another program holds it
// open: each gets its error now, before any work is done.
void RequireReplaceable(const std::wstring& wide, const std::string& destination) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
    DWORD error = ::GetLastError();
    // Nothing there yet; a missing directory is reported when the staging
    // file cannot be made in it.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return;
    ThrowWindowsError(FileAction::kWrite, destination, error);
  }
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    throw IoError(FileAction::kReplace, destination, FileFault::kAccessDenied);
  }
  // Checked by hand as well: Wine run as root lets anything be written.
  if (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
    throw IoError(FileAction::kWrite, destination, FileFault::kAccessDenied);
  }
  RequireNotHeld(wide, destination);
}

}  // namespace

void RequireNotInUse(const std::string& destination) {
  std::wstring wide;
  try {
    wide = WidePath(destination, FileAction::kReplace);
  } catch (const IoError&) {
    return;  // a name no file can have is reported where it is used
  }
  RequireNotHeld(wide, destination);
}

AtomicFile::AtomicFile(std::string destination)
    : destination_(std::move(destination)), state_(std::make_unique<State>()) {
  State& s = *state_;
  std::string directory = DirectoryPart(destination_);
  s.shown_directory = directory.empty() ? std::string(".\\") : directory;
  s.destination = WidePath(destination_, FileAction::kWrite);
  RequireReplaceable(s.destination, destination_);
  if (int fault = InjectedFault("create", destination_)) {
    ThrowInjected(FileAction::kCreateIn, s.shown_directory, fault);
  }

  // Windows has no files without a name: the content goes into a hidden one
  // beside the destination, on the same volume so that the final rename is
  // one step. No one else may open it, and it carries the delete disposition
  // until the commit, so it is gone the moment its handle closes, however
  // this process ends.
  std::wstring wide_directory = WideDirectoryOf(s.destination);
  std::wstring base_name = s.destination.substr(wide_directory.size());
  RemoveStaleStagingFiles(wide_directory, base_name);
  std::wstring staging = wide_directory + StagingName(base_name, ::GetCurrentProcessId());
  for (int attempt = 0; attempt < 2; ++attempt) {
    HANDLE handle = ::CreateFileW(
        staging.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      s.file.Reset(handle);
      s.staging = staging;
      if (!SetDeleteDisposition(handle, true)) {
        DWORD error = ::GetLastError();
        s.RemoveStaging();
        ThrowWindowsError(FileAction::kCreateIn, s.shown_directory, error);
      }
      return;
    }
    if (::GetLastError() != ERROR_FILE_EXISTS) break;
    DeleteFileWhatever(staging);  // a stale one with our process id, left read-only
  }
  ThrowLastError(FileAction::kCreateIn, s.shown_directory);
}

AtomicFile::~AtomicFile() {
  if (!state_->committed) state_->RemoveStaging();
}

void AtomicFile::WriteAt(uint64_t offset, std::span<const uint8_t> bytes) {
  FailIfInjected("write", FileAction::kWrite, destination_);
  WriteFully(state_->file.get(), offset, bytes, destination_);
}

void AtomicFile::Commit() {
  State& s = *state_;
  if (s.committed) throw std::logic_error("AtomicFile committed twice");
  // The staging file's hidden attribute must not travel to the output.
  FILE_BASIC_INFO basic{};
  basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (!::SetFileInformationByHandle(s.file.get(), FileBasicInfo, &basic, sizeof basic)) {
    ThrowLastError(FileAction::kWrite, destination_);
  }
  FailIfInjected("sync", FileAction::kWrite, destination_);
  if (!::FlushFileBuffers(s.file.get())) ThrowLastError(FileAction::kWrite, destination_);
  FailIfInjected("commit", FileAction::kReplace, destination_);
  // The file is kept from here on, and renamed through the handle that
  // still holds it: no one can slip in between.
  if (!SetDeleteDisposition(s.file.get(), false)) {
    ThrowLastError(FileAction::kReplace, destination_);
  }
  if (DWORD error = RenameOpenFile(s.file.get(), s.destination)) {
    SetDeleteDisposition(s.file.get(), true);  // still gone with its handle
    // A program that opened the output since the job began.
    RequireNotHeld(s.destination, destination_);
    ThrowWindowsError(FileAction::kReplace, destination_, error);
  }
  s.file.Reset();
  s.staging.clear();
  s.committed = true;
}

// --- WriteNewFile, PrivateTempDirectory -------------------------------------

void WriteNewFile(const std::string& path, std::span<const uint8_t> bytes) {
  FailIfInjected("create", FileAction::kCreate, path);
  std::wstring wide = WidePath(path, FileAction::kCreate);
  // A file named by a private directory stays open for the directory's life
  // and is removed with its handle; the job may still read it by name.
  bool kept = false;
  {
    std::lock_guard lock(LiveMutex());
    kept = NamingDirectory(wide) != nullptr;
  }
  OwnerOnlySecurity security(FileAction::kCreate, path);
  // CREATE_NEW fails on anything already at the name, a link included, so
  // nothing is ever written through one. No one writes it meanwhile.
  Handle file(::CreateFileW(wide.c_str(), GENERIC_WRITE | (kept ? DELETE : 0),
                            kept ? FILE_SHARE_READ | FILE_SHARE_DELETE : 0,
                            security.get(), CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT |
                                (kept ? FILE_FLAG_DELETE_ON_CLOSE : 0),
                            nullptr));
  if (!file.valid()) ThrowLastError(FileAction::kCreate, path);
  try {
    FailIfInjected("write", FileAction::kWrite, path);
    WriteFully(file.get(), 0, bytes, path);
  } catch (const IoError&) {
    file.Reset();
    if (!kept) ::DeleteFileW(wide.c_str());
    throw;
  }
  if (!kept) return;
  std::lock_guard lock(LiveMutex());
  if (LiveDirectory* directory = NamingDirectory(wide)) {
    directory->kept.push_back(std::move(file));
  }  // else its directory has gone meanwhile, and the file goes now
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
  static std::once_flag handler_once;
  std::call_once(handler_once,
                 [] { ::SetConsoleCtrlHandler(RemoveJobDirectories, TRUE); });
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
}  // namespace orbent
