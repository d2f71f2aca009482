// Runs the real orbent-patch binary and checks its output and exit status.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "patch_job.h"
#include "test_support.h"

namespace orbent {
namespace {

using testing::Bytes;

struct RunResult {
  int exit_code;
  std::string out;
  std::string err;
};

std::string Slurp(const std::string& path) {
  Bytes bytes = testing::ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// Runs orbent-patch with `args`; `in_child` runs in the child just before the
// program starts (to set limits, the environment or the user).
RunResult RunCli(const std::vector<std::string>& args, const testing::ScratchDir& scratch,
                 const std::function<void()>& in_child = {},
                 const std::string& exe_path = ORBENT_PATCH_EXE) {
  std::string out_path = scratch / "stdout.txt";
  std::string err_path = scratch / "stderr.txt";
  pid_t pid = ::fork();
  if (pid == 0) {
    int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    if (in_child) in_child();
    std::vector<char*> argv;
    std::string exe = exe_path;
    argv.push_back(exe.data());
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  RunResult result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(out_path),
                   Slurp(err_path)};
  ::unlink(out_path.c_str());
  ::unlink(err_path.c_str());
  return result;
}

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::WriteFile(dir_ / "demo.gba", testing::MakeRom("MARLOCKVESTA", 1 << 20));
    testing::WriteFile(dir_ / "other.gba", testing::MakeRom("OTHERGAME", 1 << 20));
  }
  std::string output() const { return dir_ / "모라비네 (K) [v0.9].gba"; }

  testing::ScratchDir dir_;
  testing::ScratchDir io_;
  testing::ScratchDir tmp_;
  testing::TmpDirOverride tmp_override_{tmp_.path()};
};

TEST_F(CliTest, UsageAndInformation) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exit_code;
    const char* in_stdout;
    const char* in_stderr;
  };
  const Case cases[] = {
      {"no ROM", {}, 2, "", "a ROM to patch is required"},
      {"unknown option", {"--frobnicate"}, 2, "", "frobnicate"},
      {"two ROMs", {"a.gba", "b.gba"}, 2, "", ""},
      {"--info with a ROM", {"--info", "a.gba"}, 2, "", "--info takes no ROM"},
      {"help", {"--help"}, 0, "Exit status: 0 patched", ""},
      {"version", {"--version"}, 0, "orbent-patch 0.9.0", ""},
      {"info", {"--info"}, 0, "records: ", ""},
  };
  for (const Case& c : cases) {
    RunResult r = RunCli(c.args, io_);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.name << "\n" << r.err;
    EXPECT_NE(r.out.find(c.in_stdout), std::string::npos) << c.name << "\n" << r.out;
    EXPECT_NE(r.err.find(c.in_stderr), std::string::npos) << c.name << "\n" << r.err;
  }
}

TEST_F(CliTest, InfoDescribesTheEmbeddedPatch) {
  Bytes patch = testing::ReadFile(ORBENT_EMBEDDED_PATCH_FILE);
  RunResult r = RunCli({"--info"}, io_);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("size: " + std::to_string(patch.size()) + " bytes\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("sha256: "), std::string::npos) << r.out;

  std::string small = io_ / "small.cpf";
  testing::WriteFile(small, testing::MakeCpf(64, {{0, {1, 2}}, {10, {3}}}));
  r = RunCli({"--info", "--patch", small}, io_);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "patch: " + small +
                "\nsize: 27 bytes\ntarget size: 64 bytes\nrecords: 2\n"
                "data bytes: 3\nsha256: "
                "eb32c8dafb4cd2e5936c05986927514a02de9056b76d6a10befbfb2c3b3f9a0f\n");
}

TEST_F(CliTest, PatchesTheDemoRom) {
  RunResult r = RunCli({dir_ / "demo.gba"}, io_);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "패치 성공\n" + output() + "\n");
  EXPECT_EQ(r.err, "");  // no progress bar when stderr is not a terminal
  Bytes expected = testing::ApplyByHand(testing::ReadFile(ORBENT_EMBEDDED_PATCH_FILE),
                                        testing::ReadFile(dir_ / "demo.gba"));
  EXPECT_TRUE(testing::ReadFile(output()) == expected);
}

TEST_F(CliTest, OutcomesAndErrorsHaveTheirExitCodes) {
  std::string bad_patch = io_ / "bad.cpf";
  testing::WriteFile(bad_patch, {'C', 'P', 'F', '#', 1, 0});
  std::string zip = io_ / "patch.zip";
  testing::WriteFile(zip, {'P', 'K', 3, 4, 0, 0, 0, 0, '#', 'E', 'O', 'F'});
  std::string fifo = io_ / "fifo";
  ::mkfifo(fifo.c_str(), 0600);
  testing::WriteFile(dir_ / "모라비네 (K) [v0.9].gba", testing::MakeRom("MARLOCKVESTA", 4096));
  std::string dash_rom = dir_ / "-dash [1].gba";
  testing::WriteFile(dash_rom, testing::MakeRom("MARLOCKVESTA", 4096));

  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exit_code;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {"wrong ROM", {dir_ / "other.gba"}, 1, "잘못된 롬파일을 선택하셨습니다.\n", ""},
      {"missing ROM", {dir_ / "nope.gba"}, 1, "잘못된 롬파일을 선택하셨습니다.\n", ""},
      {"FIFO as the ROM", {fifo}, 1, "잘못된 롬파일을 선택하셨습니다.\n", ""},
      {"ROM that is the output",
       {output()},
       3,
       std::string(kRomIsOutputMessage) + "\n",
       ""},
      {"damaged patch",
       {"--patch", bad_patch, dir_ / "demo.gba"},
       3,
       "",
       "orbent-patch: The patch \"" + bad_patch +
           "\" cannot be used: it is 6 bytes long, shorter than the 12 bytes of a header "
           "and an end marker\n"},
      {"not a CPF patch",
       {"--patch", zip, dir_ / "demo.gba"},
       3,
       "",
       "orbent-patch: The patch \"" + zip +
           "\" cannot be used: it is not a CPF patch (it does not begin with \"CPF#\")\n"},
      {"not a CPF patch for --info",
       {"--info", "--patch", zip},
       3,
       "",
       "orbent-patch: The patch \"" + zip +
           "\" cannot be used: it is not a CPF patch (it does not begin with \"CPF#\")\n"},
      {"FIFO as the patch",
       {"--patch", fifo, dir_ / "demo.gba"},
       3,
       "",
       "orbent-patch: Cannot open \"" + fifo + "\": not a regular file\n"},
      {"FIFO as the patch for --info",
       {"--info", "--patch", fifo},
       3,
       "",
       "orbent-patch: Cannot open \"" + fifo + "\": not a regular file\n"},
      {"empty patch name",
       {"--patch", "", dir_ / "demo.gba"},
       2,
       "",
       "orbent-patch: --patch needs a file name (see --help)\n"},
      {"missing patch",
       {"--patch", io_ / "none.cpf", dir_ / "demo.gba"},
       3,
       "",
       "orbent-patch: Cannot open \"" + (io_ / "none.cpf") + "\": File not found\n"},
      {"ROM name starting with a dash",
       {"--", dash_rom},
       0,
       "패치 성공\n" + output() + "\n",
       ""},
  };
  for (const Case& c : cases) {
    RunResult r = RunCli(c.args, io_);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.name;
    EXPECT_EQ(r.out, c.out) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
  }
  // Nothing was made but the one successful output, and the dump that
  // carries the output's name is as it was.
  EXPECT_EQ(testing::ReadFile(output()).size(), 12'582'912u);
}

TEST_F(CliTest, MessagesThatCannotBeWritten) {
  struct Case {
    const char* name;
    std::function<void()> stdout_setup;
    int exit_code;
    std::string err;
  };
  const Case cases[] = {
      {"reader went away", [] {
         int pipe_fds[2];
         if (::pipe(pipe_fds) != 0) ::_exit(125);
         ::close(pipe_fds[0]);
         ::dup2(pipe_fds[1], STDOUT_FILENO);
       },
       0, ""},
      {"disk full behind a redirection", [] {
         int full = ::open("/dev/full", O_WRONLY);
         if (full < 0) ::_exit(125);
         ::dup2(full, STDOUT_FILENO);
       },
       3, "orbent-patch: cannot write the messages: No space left on device\n"},
  };
  for (const Case& c : cases) {
    ::unlink(output().c_str());
    RunResult r = RunCli({dir_ / "demo.gba"}, io_, c.stdout_setup);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
    // The output was written either way.
    EXPECT_EQ(testing::ReadFile(output()).size(), 12'582'912u) << c.name;
  }
}

TEST_F(CliTest, ReadOnlyEarlierOutputIsLeftAloneWithAnAccessError) {
  testing::WriteFile(output(), {1, 2, 3});
  ::chmod(output().c_str(), 0444);
  RunResult r = RunCli({dir_ / "demo.gba"}, io_);
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "orbent-patch: Cannot write \"" + output() + "\": File access denied\n");
  EXPECT_EQ(testing::ReadFile(output()), (Bytes{1, 2, 3}));
  EXPECT_TRUE(testing::ListDir(tmp_.path()).empty());
}

TEST_F(CliTest, FailuresAreExplainedOnStderr) {
  // A copy of the program that the unprivileged user can run wherever the
  // build tree lives.
  testing::ScratchDir bin;
  testing::OpenUpForEveryone(bin.path());
  std::string exe = bin / "orbent-patch";
  std::filesystem::copy_file(ORBENT_PATCH_EXE, exe);
  ::chmod(exe.c_str(), 0755);

  std::string locked = dir_ / "locked";
  ::mkdir(locked.c_str(), 0755);
  testing::WriteFile(locked + "/rom.gba", testing::MakeRom("MARLOCKVESTA", 4096));
  ::chmod(locked.c_str(), 0555);
  testing::OpenUpForEveryone(dir_.path());
  testing::OpenUpForEveryone(tmp_.path());

  auto file_size_limit = [] {
    rlimit limit{8 << 20, 8 << 20};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  };
  std::string missing_tmp = dir_ / "no-tmp";
  auto missing_tmpdir = [missing_tmp] { ::setenv("TMPDIR", missing_tmp.c_str(), 1); };

  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::function<void()> in_child;
    std::string rom;
    std::string err;
  };
  const Case cases[] = {
      {"directory at the output name",
       [&] { ::mkdir(output().c_str(), 0755); },
       {},
       dir_ / "demo.gba",
       "orbent-patch: Cannot replace \"" + output() + "\": File access denied\n"},
      {"output directory not writable", [] {}, testing::BecomeNobodyIfRoot, locked + "/rom.gba",
       "orbent-patch: Cannot create a file in \"" + locked + "/\": File access denied\n"},
      {"disk full", [] {}, file_size_limit, dir_ / "demo.gba",
       "orbent-patch: Cannot write \"" + output() + "\": Disk full\n"},
      {"temp directory missing", [] {}, missing_tmpdir, dir_ / "demo.gba",
       "orbent-patch: Cannot create a temporary directory in \"" + missing_tmp +
           "/\": File not found\n"},
  };
  for (const Case& c : cases) {
    c.arrange();
    RunResult r = RunCli({c.rom}, io_, c.in_child, exe);
    EXPECT_EQ(r.exit_code, 3) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
    std::filesystem::remove_all(output());
    EXPECT_TRUE(testing::ListDir(tmp_.path()).empty()) << c.name;
  }
  EXPECT_EQ(testing::ListDir(locked), std::vector<std::string>{"rom.gba"});
}

}  // namespace
}  // namespace orbent
