// The parts of the test support that are POSIX calls.

#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "orbent/errors.h"
#include "orbent/patch_job.h"
#include "test_support.h"

namespace orbent::testing {
namespace fs = std::filesystem;
namespace {

// Taken before any test points $TMPDIR elsewhere.
const fs::path kScratchBase = fs::temp_directory_path();

std::string Slurp(const std::string& path) {
  Bytes bytes = ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// What `fd` gives until it ends or fails; closes it.
std::string ReadAllAndClose(int fd) {
  // On a pipe this returns only once every copy of the writing end is closed, so the caller must
  // have closed its own first.
  std::string all;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) all.append(buffer, n);
  ::close(fd);
  return all;
}

// In a forked child: becomes `exe` with `args`, or ends with status 127.
[[noreturn]] void ExecOrExit(const std::string& exe,
                             const std::vector<std::string>& args) {
  // execv wants a null-terminated array of mutable pointers. They point into program and args,
  // which stay alive until the process is replaced. If execv returns, _exit ends the child without
  // running exit handlers or flushing stream buffers copied from the test process.
  std::vector<char*> argv;
  std::string program = exe;
  argv.push_back(program.data());
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  ::_exit(127);
}

}  // namespace

// POSIX takes paths as plain bytes, so UTF-8 needs no conversion.
fs::path PathOf(const std::string& utf8_path) { return fs::path(utf8_path); }

ScratchDir::ScratchDir() {
  // mkdtemp writes the chosen name over the six X's, so it needs a string it may change. The
  // directory gets mode 0700; a child running as another user cannot enter it until
  // OpenUpForEveryone is called.
  std::string pattern = (kScratchBase / "orbent-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern + "/";
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // Tests make directories read-only; give write access back so they can go.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // Access is added before the iterator moves on, which is when it opens the directory, so a
    // locked one can still be entered. Links are left out because permissions follows them and
    // could change a directory outside the scratch tree.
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
  // Copied before setenv, which may invalidate the pointer from getenv. had_value_ keeps an unset
  // variable apart from an empty one, so the destructor restores the right state.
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

std::vector<std::string> ListDir(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string MakeNonRegularFile(const ScratchDir& dir) {
  std::string fifo = dir / "fifo";
  if (::mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
  return fifo;
}

ProgramResult RunProgram(const std::string& exe, const std::vector<std::string>& args,
                         const std::string& scratch_dir,
                         const std::function<void()>& in_child) {
  std::string out_path = scratch_dir + "stdout.txt";
  std::string err_path = scratch_dir + "stderr.txt";
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // The files are opened and put in place before in_child runs, so limits or a user change made
    // there do not affect opening them, and in_child can still replace stdout.
    int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    if (in_child) in_child();
    ExecOrExit(exe, args);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The output is read after waitpid, when the program has finished writing. An exit code of -1
  // means that it did not exit normally, for instance because a signal ended it; 127 can mean that
  // execv failed.
  ProgramResult result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(out_path),
                       Slurp(err_path)};
  ::unlink(out_path.c_str());
  ::unlink(err_path.c_str());
  return result;
}

std::pair<int, std::string> RunProgramOnTerminal(const std::string& exe,
                                                 const std::vector<std::string>& args,
                                                 const std::function<void()>& in_child) {
  int master = -1;
  // The child starts with all three standard streams on the new terminal. Moving stdout to
  // /dev/null leaves stderr as the output that reaches master.
  pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) throw std::runtime_error("forkpty failed");
  if (pid == 0) {
    int out = ::open("/dev/null", O_WRONLY);
    ::dup2(out, STDOUT_FILENO);
    if (in_child) in_child();
    ExecOrExit(exe, args);
  }
  // The terminal reports EIO once the program has gone and closed it.
  const std::string drawn = ReadAllAndClose(master);
  // Waiting comes after reading: a program that filled the terminal's buffer would block in its
  // write, and waiting for it first would never end.
  int status = 0;
  ::waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, drawn};
}

void BecomeNobodyIfRoot() {
  if (::geteuid() != 0) return;
  constexpr uid_t kNobody = 65534;
  // The order matters: changing groups needs root's privileges, which setuid gives up for good, so
  // it comes last.
  if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
    ::_exit(125);
  }
}

// Forks a child that runs body and sends its report through a pipe once body returns. The pipe has
// to exist before the fork so that both processes hold its ends. Privileges are dropped before
// body starts, so everything body does is subject to them.
BackgroundChild::BackgroundChild(const std::function<int(std::string& report)>& body,
                                 bool drop_privileges) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::close(pipe_fds[0]);
    if (drop_privileges) BecomeNobodyIfRoot();
    std::string report;
    int code = body(report);
    // A report larger than the pipe can hold blocks here until the parent reads, which is why Wait
    // empties the pipe before it calls waitpid.
    ssize_t ignored = ::write(pipe_fds[1], report.data(), report.size());
    (void)ignored;
    ::_exit(code);
  }
  ::close(pipe_fds[1]);
  // The parent has just closed its copy of the writing end. If it stayed open, the reader would
  // never see the end of the pipe and Wait would hang.
  report_fd_ = pipe_fds[0];
}

BackgroundChild::~BackgroundChild() {
  // Wait sets pid_ to -1, so a child already waited for is not waited for again and its closed
  // descriptor is not read.
  if (pid_ > 0) Wait();
}

ChildResult BackgroundChild::Wait() {
  const std::string report = ReadAllAndClose(report_fd_);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  // A child ended by a signal gives 128 plus the signal's number, as shells do: SIGKILL, number 9,
  // gives 137.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), report};
}

ChildResult RunUnprivileged(const std::function<int(std::string& report)>& body,
                            bool drop_privileges) {
  return BackgroundChild(body, drop_privileges).Wait();
}

std::function<int(std::string& report)> PatchJobBody(const std::string& rom_path,
                                                     const std::function<void()>& setup,
                                                     const PatchJobOptions& options) {
  // Captured by value, because the function may run after the arguments it was made from are gone.
  // The progress and messages stay in the child; only report and the exit code reach the parent.
  return [rom_path, setup, options](std::string& report) {
    if (setup) setup();
    RecordingProgress progress;
    RecordingMessages messages;
    try {
      RunPatchJobDetailed(rom_path, progress, messages, options);
    } catch (const PatchError& e) {
      report = e.what();
      return 0;
    }
    return 1;
  };
}

ChildResult RunJobInChild(const std::string& rom_path, bool drop_privileges,
                          const std::function<void()>& setup,
                          const PatchJobOptions& options) {
  // By default setup runs after the privileges are dropped, so files it creates under root belong
  // to the unprivileged user.
  return RunUnprivileged(PatchJobBody(rom_path, setup, options), drop_privileges);
}

}  // namespace orbent::testing
