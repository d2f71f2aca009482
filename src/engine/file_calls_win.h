#pragma once

// The small file calls that the parts of the Windows file layer share:
// reading and writing whole spans through a handle, opening a file for its
// attributes or for deletion alone, removing files and listing names.
// Private to the Windows file layer.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform_files.h"

namespace orbent::platform {

// A 64-bit number from the two halves Windows gives it in.
inline uint64_t Combine(DWORD high, DWORD low) { return (uint64_t{high} << 32) | low; }

// The identity of the file the information was read from.
inline FileIdentity IdentityFrom(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber, Combine(info.nFileIndexHigh, info.nFileIndexLow)};
}

// One ReadFile of up to out.size() bytes (at most 1 GiB) at `offset`. `error`
// is the system's error, or ERROR_SUCCESS; the end of the file is success
// with nothing read.
struct ReadOnce {
  DWORD error;
  DWORD got;
};
ReadOnce ReadOnceAt(HANDLE handle, uint64_t offset, std::span<uint8_t> out);

// Reads up to out.size() bytes at `offset` in as many calls as it takes;
// returns how many were read, fewer only at the end of the file. Throws
// IoError (FileAction::kRead) naming `path`.
size_t ReadFully(HANDLE handle, uint64_t offset, std::span<uint8_t> out,
                 const std::string& path);

// Writes all of `bytes` at `offset`. Throws IoError (FileAction::kWrite)
// naming `path`; a write that takes nothing is a full disk.
void WriteFully(HANDLE handle, uint64_t offset, std::span<const uint8_t> bytes,
                const std::string& path);

// A second handle to the file open at `file`, for reading it past the
// system's cache (FILE_FLAG_NO_BUFFERING): from the disk, or at least from
// the disk's own cache, which no program can pass. Its reads must start at
// offsets and have lengths that are multiples of the volume's sector size,
// into a buffer aligned to it; Windows knows sectors of 512 and 4,096 bytes,
// so reads in whole kUncachedStep steps into a LargeBuffer fit any of them.
// `file` must share reading, and on Windows (not on Wine) the file must not
// carry the delete disposition yet: a file about to be deleted opens no
// more. An invalid handle, with the system's error, when the file system
// refuses such a handle.
HANDLE ReopenUncached(HANDLE file);
inline constexpr size_t kUncachedStep = size_t{1} << 20;

// Opens whatever is at `wide` without asking for any access, which never
// conflicts with another program's sharing, following links. An invalid
// handle, with the system's error, when nothing can be opened there.
HANDLE OpenForAttributes(const std::wstring& wide);

// Opens the file at `wide` for deletion and shares it with no one: this
// fails while anyone else has the file open for anything but its
// attributes, so it is how an earlier run's file is told from a live one,
// and an output held open from one that can be replaced. Links are not
// followed. The handle removes the file when closed if `delete_on_close`.
HANDLE OpenAlone(const std::wstring& wide, DWORD creation, bool delete_on_close);

// A process can end without running any of its code: Task Manager, log-off,
// TerminateProcess, a crash. Windows then closes its handles, and a file
// whose handle carries the delete disposition (or was opened with
// FILE_FLAG_DELETE_ON_CLOSE) is removed by the system at that moment. So the
// staging file and the temporary patch file can never be left behind.
//
// Sets or clears the delete disposition of the file open at `handle` (which
// has DELETE access); false, with the system's error, when it cannot.
bool SetDeleteDisposition(HANDLE handle, bool remove);

// Removes a file even when an earlier run left it read-only. Failures are
// left for the caller to notice, if it needs to.
void DeleteFileWhatever(const std::wstring& wide);

// The names that match `pattern` (a directory and a wildcard), without "."
// and "..", with their attributes; as many as could be read.
std::vector<std::pair<std::wstring, DWORD>> Entries(const std::wstring& pattern);

}  // namespace orbent::platform
