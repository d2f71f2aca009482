#include "test_support.h"

#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "errors.h"
#include "patch_job.h"

namespace orbent::testing {
namespace fs = std::filesystem;
namespace {

// Taken before any test points $TMPDIR elsewhere.
const fs::path kScratchBase = fs::temp_directory_path();

}  // namespace

ScratchDir::ScratchDir() {
  std::string pattern = (kScratchBase / "orbent-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern + "/";
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // Tests make directories read-only; give write access back so they can go.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

TmpDirOverride::TmpDirOverride(const std::string& dir) {
  const char* old = std::getenv("TMPDIR");
  had_value_ = old != nullptr;
  if (had_value_) saved_ = old;
  ::setenv("TMPDIR", dir.c_str(), 1);
}

TmpDirOverride::~TmpDirOverride() {
  if (had_value_) {
    ::setenv("TMPDIR", saved_.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> ListDir(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

Bytes ApplyByHand(const Bytes& patch, const Bytes& image) {
  return fixtures::ReferenceImage(fixtures::ReadCpfReference(patch), patch, image);
}

void BecomeNobodyIfRoot() {
  if (::geteuid() != 0) return;
  constexpr uid_t kNobody = 65534;
  if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
    ::_exit(125);
  }
}

ChildResult RunUnprivileged(const std::function<int(std::string& report)>& body,
                            bool drop_privileges) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::close(pipe_fds[0]);
    if (drop_privileges) BecomeNobodyIfRoot();
    std::string report;
    int code = body(report);
    ssize_t ignored = ::write(pipe_fds[1], report.data(), report.size());
    (void)ignored;
    ::_exit(code);
  }
  ::close(pipe_fds[1]);
  std::string report;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) report.append(buffer, n);
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), report};
}

ChildResult RunJobInChild(const std::string& rom_path, bool drop_privileges,
                          const std::function<void()>& setup) {
  return RunUnprivileged(
      [&](std::string& report) {
        if (setup) setup();
        RecordingProgress progress;
        RecordingMessages messages;
        try {
          RunPatchJob(rom_path, progress, messages);
        } catch (const PatchError& e) {
          report = e.what();
          return 0;
        }
        return 1;
      },
      drop_privileges);
}

std::string DeepDirectory(std::string base, size_t length) {
  if (::mkdir(base.c_str(), 0755) != 0 && errno != EEXIST) return {};
  while (base.size() < length) {
    size_t part = std::clamp<size_t>(length - base.size(), 2, 200);
    base += std::string(part - 1, 'd') + "/";
    if (::mkdir(base.c_str(), 0755) != 0) return {};
  }
  return base;
}

void OpenUpForEveryone(const std::string& path) {
  fs::permissions(path, fs::perms::all, fs::perm_options::replace);
}

}  // namespace orbent::testing
