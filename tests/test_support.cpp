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

namespace {

void PutU32(Bytes& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t GetU32(const Bytes& in, size_t pos) {
  return in[pos] | in[pos + 1] << 8 | in[pos + 2] << 16 |
         static_cast<uint32_t>(in[pos + 3]) << 24;
}

}  // namespace

Bytes MakeCpf(uint32_t target_size, const std::vector<TestRecord>& records) {
  Bytes out = {'C', 'P', 'F', '#'};
  PutU32(out, target_size);
  for (const TestRecord& record : records) {
    PutU32(out, record.offset);
    out.push_back(static_cast<uint8_t>(record.data.size()));
    out.push_back(static_cast<uint8_t>(record.data.size() >> 8));
    out.insert(out.end(), record.data.begin(), record.data.end());
  }
  out.insert(out.end(), {'#', 'E', 'O', 'F'});
  return out;
}

Bytes MakeRom(const std::string& title, size_t size) {
  Bytes rom(size);
  for (size_t i = 0; i < size; ++i) rom[i] = static_cast<uint8_t>(i * 7 + (i >> 9) + 1);
  for (size_t i = 0; i < title.size() && 0xA0 + i < size; ++i) rom[0xA0 + i] = title[i];
  return rom;
}

Bytes ApplyByHand(const Bytes& patch, Bytes image) {
  image.resize(GetU32(patch, 4), 0);
  size_t pos = 8;
  while (GetU32(patch, pos) != 0x464F4523) {
    uint32_t offset = GetU32(patch, pos);
    size_t length = patch[pos + 4] | patch[pos + 5] << 8;
    std::copy_n(patch.begin() + static_cast<long>(pos + 6), length,
                image.begin() + offset);
    pos += 6 + length;
  }
  return image;
}

ChildResult RunUnprivileged(const std::function<int(std::string& report)>& body,
                            bool drop_privileges) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::close(pipe_fds[0]);
    if (drop_privileges && ::geteuid() == 0) {
      constexpr uid_t kNobody = 65534;
      if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 ||
          ::setuid(kNobody) != 0) {
        ::_exit(125);
      }
    }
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
        } catch (const IoError& e) {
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
