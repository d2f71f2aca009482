// The private temporary folder on POSIX systems, and the removal of those
// that earlier jobs could not remove themselves.
//
// The signal handler removes the folder on every signal it can catch;
// SIGKILL, a crash the handler cannot run in, or a power cut leave it. So a
// live job holds the lock of its folder (job_lock_posix.h), and every job,
// once it has made its own folder, removes the folders of this program in
// the same temporary directory whose lock nobody holds.

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "cleanup_registry_posix.h"
#include "fault_injection.h"
#include "job_lock_posix.h"
#include "orbent/errors.h"
#include "platform_files.h"
#include "posix_fd.h"

namespace orbent::platform {
namespace {

constexpr std::string_view kFolderPrefix = "orbent-patcher-";
// As many as mkdtemp gives, so that the folders of earlier versions, which
// made them with mkdtemp, are reclaimed as well.
constexpr size_t kRandomLetters = 6;
constexpr std::string_view kLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kNameAttempts = 100;

bool IsFolderName(std::string_view name) {
  if (name.size() != kFolderPrefix.size() + kRandomLetters ||
      !name.starts_with(kFolderPrefix)) {
    return false;
  }
  return name.substr(kFolderPrefix.size()).find_first_not_of(kLetters) ==
         std::string_view::npos;
}

std::string RandomFolderName() {
  unsigned char random[kRandomLetters];
  if (::getrandom(random, sizeof random, GRND_NONBLOCK) !=
      static_cast<ssize_t>(sizeof random)) {
    // Too early in boot for the kernel's pool: the name must only be new,
    // and the next attempt differs.
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    static std::atomic<unsigned> counter{0};
    unsigned long long mix = static_cast<unsigned long long>(now.tv_nsec) ^
                             (static_cast<unsigned long long>(::getpid()) << 20) ^
                             ++counter;
    for (unsigned char& byte : random) {
      mix = mix * 6364136223846793005ULL + 1442695040888963407ULL;
      byte = static_cast<unsigned char>(mix >> 56);
    }
  }
  std::string name(kFolderPrefix);
  for (unsigned char byte : random) name += kLetters[byte % kLetters.size()];
  return name;
}

bool IsJobFile(std::string_view name) {
  return name == kJobMarkerName || name == PatchTempFileName;
}

// True when the marker `marker` holds its text and nothing more.
bool HoldsMarkerText(int marker) {
  char text[kJobMarkerText.size() + 1];
  ssize_t length = ::pread(marker, text, sizeof text, 0);
  return length == static_cast<ssize_t>(kJobMarkerText.size()) &&
         std::string_view(text, kJobMarkerText.size()) == kJobMarkerText;
}

// Removes the folder `name` in `base_fd` if a job of this program left it,
// which only proof tells: the user's own real folder, that nobody holds,
// with the marker in it (the user's, nobody's, with its text) and nothing
// but what a job puts there. Anything else stays as it is, whole.
void ReclaimFolder(int base_fd, const std::string& name) {
  Fd folder(LockIfAbandoned(base_fd, name, true));
  if (folder.get() < 0) return;
  const std::vector<std::string> inside = NamesIn(
      folder.get(), [](std::string_view entry) { return entry != "." && entry != ".."; });
  if (std::find(inside.begin(), inside.end(), kJobMarkerName) == inside.end() ||
      !std::all_of(inside.begin(), inside.end(), IsJobFile)) {
    return;
  }
  const std::string marker_name(kJobMarkerName);
  Fd marker(LockIfAbandoned(folder.get(), marker_name, false));
  if (marker.get() < 0 || !HoldsMarkerText(marker.get())) return;
  ::unlinkat(folder.get(), std::string(PatchTempFileName).c_str(), 0);
  if (StillNamed(folder.get(), marker_name, marker.get())) {
    ::unlinkat(folder.get(), marker_name.c_str(), 0);
  }
  if (StillNamed(base_fd, name, folder.get())) {
    ::unlinkat(base_fd, name.c_str(), AT_REMOVEDIR);
  }
}

void ReclaimAbandonedFolders(int base_fd) {
  for (const std::string& name : NamesIn(base_fd, IsFolderName)) {
    ReclaimFolder(base_fd, name);
  }
}

[[noreturn]] void ThrowCreateTemporary(const std::string& base, int error_number) {
  ThrowInjected(FileAction::kCreateTemporaryIn, base, error_number);
}

int OpenTemporaryDirectory(const std::string& base) {
  int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A directory we may write in but not list still takes our folder.
  if (fd < 0 && errno == EACCES)
    fd = ::open(base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) return fd;
  if (errno == ENOTDIR) {
    throw IoError(FileAction::kCreateTemporaryIn, base, FileFault::kNotDirectory,
                  ENOTDIR);
  }
  ThrowCreateTemporary(base, errno);
}

}  // namespace

struct PrivateTempDirectory::State {
  Fd base;    // the temporary directory
  Fd folder;  // ours, locked for its whole life
  Fd marker;  // kJobMarkerName inside it, locked as long
  int marker_slot = -1;
  std::string folder_name;
  std::string path;  // ends with the separator
  int folder_slot = -1;
  std::vector<std::string> files;  // names inside the folder
  std::vector<int> file_slots;

  // Makes and locks the folder `name`. False when the name is taken, or the
  // folder was taken away before it was locked: another name is to be tried.
  // The name is ours to choose, not mkdtemp's, so that the slot exists before
  // the folder does: a signal taken by any thread between the two finds it.
  bool MakeLockedFolder(const std::string& base_path, const std::string& name) {
    int slot = RegisterCleanup(base.get(), name, AT_REMOVEDIR);
    {
      // A signal must not find the slot naming someone else's folder.
      SignalsHeld held;
      if (::mkdirat(base.get(), name.c_str(), 0700) != 0) {
        int error = errno;
        UnregisterCleanup(slot);
        if (error == EEXIST) return false;
        ThrowCreateTemporary(base_path, error);
      }
    }
    auto give_up = [&](int error) {
      ::unlinkat(base.get(), name.c_str(), AT_REMOVEDIR);
      UnregisterCleanup(slot);
      ThrowCreateTemporary(base_path, error);
    };
    // mkdirat's bits are cut by the umask too; the folder must stay ours.
    if (::fchmodat(base.get(), name.c_str(), 0700, 0) != 0) {
      if (errno != ENOENT) give_up(errno);
      UnregisterCleanup(slot);
      return false;
    }
    Fd opened(::openat(base.get(), name.c_str(),
                       O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
    if (opened.get() < 0) {
      if (errno != ENOENT) give_up(errno);
      UnregisterCleanup(slot);
      return false;
    }
    if (!HoldJobLock(opened.get(), base.get(), name)) {
      UnregisterCleanup(slot);
      return false;
    }
    folder.Reset(opened.Release());
    folder_name = name;
    folder_slot = slot;
    WriteMarker(base_path);
    return true;
  }

  // Puts the marker in the folder just made, locked for the folder's life.
  void WriteMarker(const std::string& base_path) {
    const std::string name(kJobMarkerName);
    marker_slot = RegisterCleanup(folder.get(), name, 0);
    int fd = ::openat(folder.get(), name.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      marker.Reset(fd);
      HoldLock(fd);
      if (::pwrite(fd, kJobMarkerText.data(), kJobMarkerText.size(), 0) ==
          static_cast<ssize_t>(kJobMarkerText.size())) {
        return;
      }
    }
    int error = errno != 0 ? errno : EIO;
    RemoveFolder();
    ThrowCreateTemporary(base_path, error);
  }

  // Everything of the folder, the folder last, then the locks.
  void RemoveFolder() noexcept {
    for (const std::string& file : files) ::unlinkat(folder.get(), file.c_str(), 0);
    if (marker.get() >= 0) {
      ::unlinkat(folder.get(), std::string(kJobMarkerName).c_str(), 0);
    }
    ::unlinkat(base.get(), folder_name.c_str(), AT_REMOVEDIR);
    for (int& slot : file_slots) UnregisterCleanup(slot);
    UnregisterCleanup(marker_slot);
    UnregisterCleanup(folder_slot);
    // The locks go last: until the folder is gone, no other job may take it.
    marker.Reset();
    folder.Reset();
    file_slots.clear();
    files.clear();
  }
};

PrivateTempDirectory::PrivateTempDirectory() : state_(std::make_unique<State>()) {
  State& s = *state_;
  std::string base = GetTempDirectory();
  if (int fault = InjectedFault("create", base + std::string(kFolderPrefix) + "XXXXXX")) {
    ThrowCreateTemporary(base, fault);
  }
  s.base.Reset(OpenTemporaryDirectory(base));
  int attempt = 0;
  while (!s.MakeLockedFolder(base, RandomFolderName())) {
    if (++attempt == kNameAttempts) ThrowCreateTemporary(base, EEXIST);
  }
  s.path = base + s.folder_name + '/';
  ReclaimAbandonedFolders(s.base.get());
}

PrivateTempDirectory::~PrivateTempDirectory() { Remove(); }

std::string PrivateTempDirectory::FilePath(std::string_view name) {
  State& s = *state_;
  s.files.emplace_back(name);
  s.file_slots.push_back(RegisterCleanup(s.folder.get(), name, 0));
  return s.path + std::string(name);
}

void PrivateTempDirectory::Remove() noexcept {
  State& s = *state_;
  if (s.path.empty()) return;
  s.RemoveFolder();
  s.base.Reset();
  s.path.clear();
}

}  // namespace orbent::platform
