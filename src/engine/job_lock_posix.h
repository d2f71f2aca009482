#pragma once

// How a job's files and folders show that the job is alive, so that a later
// job can remove what a job that died left behind (SIGKILL, a crash the
// signal handler could not run in, a power cut). Private to the POSIX file
// layer.
//
// A live job holds an exclusive flock on each such file or folder for its
// whole life; the lock goes with the process however it ends, and after a
// restart nobody holds any. Whoever removes one holds its lock while doing
// so. Right after it is made a file is unlocked for a moment, in which
// another job may take it for abandoned and remove it; so the maker, once it
// holds the lock, checks that the name still leads to it, and otherwise makes
// it anew. A file system without locks refuses every lock: there nothing is
// ever taken for abandoned.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orbent::platform {

// Takes the lock of the open file or directory `fd` for as long as it stays
// open; for a file that gets a name only later.
void HoldLock(int fd);

// Takes the lock of the file or directory `fd`, just made as `name` in
// `dirfd`, for as long as `fd` stays open. False when `name` no longer leads
// to it: it was removed as abandoned before the lock was taken.
bool HoldJobLock(int fd, int dirfd, const std::string& name);

// Opens `name` in `dirfd`, holding its lock, when it is something a job of
// this program left: a real directory (when `directory`) or a regular file,
// never reached through a link, the user's own, and locked by nobody.
// Returns the descriptor, or -1.
int LockIfAbandoned(int dirfd, const std::string& name, bool directory);

// True while `name` in `dirfd` is the file or directory `fd` (no link
// followed).
bool StillNamed(int dirfd, const std::string& name, int fd);

// Removes the regular file `name` in `dirfd` if a job left it.
void RemoveFileIfAbandoned(int dirfd, const std::string& name);

// The names in the directory `dirfd` for which `wanted` is true; none when it
// cannot be listed.
std::vector<std::string> NamesIn(int dirfd,
                                 const std::function<bool(std::string_view)>& wanted);

}  // namespace orbent::platform
