// What no signal handler can clean up after (SIGKILL, a crash the handler
// cannot run in, a power cut) is removed by the next job: the private
// temporary folder, and the staging file beside the ROM where it had a name.
// What a live job holds, and what is not this program's or not the user's,
// is never touched. POSIX only: Windows has no SIGKILL to leave such things.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "job_scene.h"
#include "orbent/errors.h"
#include "orbent/patch_job.h"
#include "orbent/patch_store.h"
#include "platform_files.h"
#include "test_support.h"

namespace orbent {
namespace {

constexpr const char* kRomName = "rom.gba";

// What a job's private folder holds while its patch is written.
std::vector<std::string> JobFolderNames() {
  return {std::string(PatchTempFileName), std::string(platform::kJobMarkerName)};
}
constexpr uid_t kNobody = 65534;
const std::string kOutputName(PatchedRomFileName);

// Runs `action` before the first `operation` on the output.
platform::FaultHook BeforeOutput(std::string operation, std::function<void()> action) {
  auto done = std::make_shared<bool>(false);
  return [=](std::string_view op, const std::string& path) {
    if (!*done && op == operation && path.ends_with(kOutputName)) {
      *done = true;
      action();
    }
    return 0;
  };
}

// Makes the job give its staging file a name, as on file systems without
// unnamed files.
platform::FaultHook WithHiddenName(platform::FaultHook hook) {
  return [=](std::string_view op, const std::string& path) {
    return op == "create-unnamed" ? EOPNOTSUPP : hook(op, path);
  };
}

// Stops a forked child at a moment of its job until the test lets it go on.
class Gate {
 public:
  Gate() {
    if (::pipe(ready_) != 0 || ::pipe(go_) != 0) throw std::runtime_error("pipe failed");
  }
  ~Gate() {
    for (int fd : {ready_[0], ready_[1], go_[0], go_[1]}) {
      if (fd >= 0) ::close(fd);
    }
  }
  // In the child: tells the test it is here and waits for Open.
  void StopHere() {
    ::close(go_[1]);
    char c = 'x';
    if (::write(ready_[1], &c, 1) != 1) ::_exit(125);
    while (::read(go_[0], &c, 1) < 0 && errno == EINTR) {
    }
  }
  // In the test: waits for the child to stop; false when it ended instead.
  bool WaitForChild() {
    ::close(std::exchange(ready_[1], -1));
    char c;
    return ::read(ready_[0], &c, 1) == 1;
  }
  void Open() { ::close(std::exchange(go_[1], -1)); }

 private:
  int ready_[2];
  int go_[2];
};

class ReclaimTest : public ::testing::Test, protected testing::JobScene {
 protected:
  ReclaimTest() : JobScene(kRomName, 1 << 20) {}

  // Runs a whole job in this process.
  void RunJob() {
    testing::RecordingProgress progress;
    testing::RecordingMessages messages;
    ASSERT_EQ(RunPatchJobDetailed(rom_path(), progress, messages).outcome,
              PatchJobOutcome::Finished);
  }

  // The private folders in the temporary directory.
  std::vector<std::string> TempFolders() const {
    std::vector<std::string> folders;
    for (const std::string& name : testing::ListDir(tmp_.path())) {
      if (name.starts_with("orbent-patcher-")) folders.push_back(name);
    }
    return folders;
  }

  // Everything beside the ROM but the ROM and the output.
  std::vector<std::string> LeftBesideRom() const {
    std::vector<std::string> names;
    for (const std::string& name : testing::ListDir(work_.path())) {
      if (name != kRomName && name != kOutputName) names.push_back(name);
    }
    return names;
  }
};

struct Road {
  const char* name;
  bool hidden_name;
};
const Road kRoads[] = {{"unnamed staging file", false}, {"hidden staging file", true}};

TEST_F(ReclaimTest, WhatAKilledJobLeftGoesWithTheNextJob) {
  for (const Road& road : kRoads) {
    SCOPED_TRACE(road.name);
    // The same user as this process, so only the lock tells the folder apart.
    testing::ChildResult killed = testing::RunJobInChild(rom_path(), false, [&] {
      platform::FaultHook kill = BeforeOutput("write", [] { ::raise(SIGKILL); });
      platform::SetFaultHookForTesting(road.hidden_name ? WithHiddenName(kill) : kill);
    });
    ASSERT_EQ(killed.exit_code, 128 + SIGKILL) << killed.report;
    std::vector<std::string> left = TempFolders();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(testing::ListDir(tmp_ / left[0]), JobFolderNames());
    EXPECT_EQ(LeftBesideRom().size(), road.hidden_name ? 1u : 0u);

    RunJob();
    EXPECT_TRUE(testing::ListDir(tmp_.path()).empty());
    EXPECT_TRUE(LeftBesideRom().empty());
    EXPECT_EQ(testing::ReadFile(output_path()).size(), testing::BuiltInTargetSize());
  }
}

TEST_F(ReclaimTest, ALiveJobKeepsItsFilesWhileAnotherJobRuns) {
  for (const Road& road : kRoads) {
    SCOPED_TRACE(road.name);
    Gate gate;
    testing::BackgroundChild live(
        testing::PatchJobBody(rom_path(),
                              [&] {
                                platform::FaultHook stop =
                                    BeforeOutput("write", [&] { gate.StopHere(); });
                                platform::SetFaultHookForTesting(
                                    road.hidden_name ? WithHiddenName(stop) : stop);
                              }),
        false);
    ASSERT_TRUE(gate.WaitForChild());
    std::vector<std::string> held_folders = TempFolders();
    std::vector<std::string> held_beside_rom = LeftBesideRom();
    ASSERT_EQ(held_folders.size(), 1u);
    ASSERT_EQ(held_beside_rom.size(), road.hidden_name ? 1u : 0u);

    RunJob();
    EXPECT_EQ(TempFolders(), held_folders);
    EXPECT_EQ(testing::ListDir(tmp_ / held_folders[0]), JobFolderNames());
    EXPECT_EQ(LeftBesideRom(), held_beside_rom);

    gate.Open();
    testing::ChildResult finished = live.Wait();
    EXPECT_EQ(finished.exit_code, 1) << finished.report;  // patched, no error
    EXPECT_TRUE(testing::ListDir(tmp_.path()).empty());
    EXPECT_TRUE(LeftBesideRom().empty());
  }
}

TEST_F(ReclaimTest, OnlyThisProgramsOwnLeftoversAreRemoved) {
  const std::string patch_name(PatchTempFileName);
  const std::string hidden_prefix = "." + kOutputName + ".";
  std::string victim = work_ / "victim";
  ::mkdir(victim.c_str(), 0700);
  testing::WriteFile(victim + "/" + patch_name, {1});
  testing::WriteFile(work_ / "victim.gba", {2});

  struct Thing {
    const char* what;
    std::string path;
    std::function<void(const std::string&)> make;
    bool removed;
  };
  const std::string marker_name(platform::kJobMarkerName);
  const std::string marker_text(platform::kJobMarkerText);
  // A folder with the marker that a job writes, with `marker` as its text.
  auto folder_with = [&](std::vector<std::string> names,
                         std::optional<std::string> marker = std::nullopt) {
    return [=](const std::string& path) {
      ::mkdir(path.c_str(), 0700);
      for (const std::string& name : names) testing::WriteFile(path + "/" + name, {3});
      if (marker) {
        testing::WriteFile(path + "/" + marker_name,
                           testing::Bytes(marker->begin(), marker->end()));
      }
    };
  };
  auto file = [](const std::string& path) { testing::WriteFile(path, {4}); };
  auto link_to = [](std::string target) {
    return [target](const std::string& path) { ::symlink(target.c_str(), path.c_str()); };
  };
  const Thing things[] = {
      // What a job of this program or an earlier version left.
      {"abandoned folder", tmp_ / "orbent-patcher-Ab3dE9",
       folder_with({patch_name}, marker_text), true},
      {"abandoned folder without its patch", tmp_ / "orbent-patcher-000000",
       folder_with({}, marker_text), true},
      {"earlier version's staging file", work_ / (hidden_prefix + "12345.part"), file,
       true},
      // Not this program's, or not only: without the marker's proof, a folder
      // of the right shape may be the user's own.
      {"folder with something else in it", tmp_ / "orbent-patcher-NoTeS1",
       folder_with({patch_name, "notes.txt"}, marker_text), false},
      {"folder without the marker", tmp_ / "orbent-patcher-NoMark",
       folder_with({patch_name}), false},
      {"empty folder", tmp_ / "orbent-patcher-Empty0", folder_with({}), false},
      {"marker with another text", tmp_ / "orbent-patcher-Other1",
       folder_with({patch_name}, marker_text + "mine"), false},
      {"marker with nothing in it", tmp_ / "orbent-patcher-Other2",
       folder_with({patch_name}, ""), false},
      {"link named like a folder", tmp_ / "orbent-patcher-Link01", link_to(victim),
       false},
      {"file named like a folder", tmp_ / "orbent-patcher-File01", file, false},
      {"folder with a shorter name", tmp_ / "orbent-patcher-abcde",
       folder_with({patch_name}), false},
      {"folder with a longer name", tmp_ / "orbent-patcher-abcdefg",
       folder_with({patch_name}), false},
      {"folder with a dot in its name", tmp_ / "orbent-patcher-ab.def",
       folder_with({patch_name}), false},
      {"staging name without a process id", work_ / (hidden_prefix + "12a45.part"), file,
       false},
      {"staging name of another output", work_ / ".other.gba.12345.part", file, false},
      {"link named like a staging file", work_ / (hidden_prefix + "777.part"),
       link_to(work_ / "victim.gba"), false},
      {"folder named like a staging file", work_ / (hidden_prefix + "778.part"),
       folder_with({}), false},
  };
  for (const Thing& thing : things) thing.make(thing.path);

  RunJob();
  for (const Thing& thing : things) {
    SCOPED_TRACE(thing.what);
    struct stat st;
    EXPECT_EQ(::lstat(thing.path.c_str(), &st) == 0, !thing.removed);
  }
  EXPECT_TRUE(testing::Exists(tmp_ / "orbent-patcher-NoTeS1/notes.txt"));
  EXPECT_EQ(testing::ReadFile(victim + "/" + patch_name), testing::Bytes{1});
  EXPECT_EQ(testing::ReadFile(work_ / "victim.gba"), testing::Bytes{2});
}

TEST_F(ReclaimTest, AnotherUsersLeftoversAreNeverTouched) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "only root can give a test folder to another user";
  }
  // Root may remove anything; only the owner check keeps these.
  const std::string folder = tmp_ / "orbent-patcher-N0body";
  const std::string patch = folder + "/" + std::string(PatchTempFileName);
  const std::string marker = folder + "/" + std::string(platform::kJobMarkerName);
  const std::string staging = work_ / ("." + kOutputName + ".4242.part");
  ::mkdir(folder.c_str(), 0700);
  testing::WriteFile(patch, {1});
  testing::WriteFile(marker, testing::Bytes(platform::kJobMarkerText.begin(),
                                            platform::kJobMarkerText.end()));
  testing::WriteFile(staging, {2});
  for (const std::string& path : {folder, patch, marker, staging}) {
    ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0) << path;
  }

  RunJob();
  EXPECT_EQ(testing::ReadFile(patch), testing::Bytes{1});
  EXPECT_EQ(testing::ReadFile(staging), testing::Bytes{2});
}

TEST_F(ReclaimTest, ALeftoverThatCannotBeReadStays) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "only root can run the job as another user here";
  }
  // A folder of the right shape, with the marker and the patch, the job's
  // user's own and locked by nobody: only that it cannot be read (no read
  // permission) stands between it and removal. A call that fails is no proof
  // that the folder is a job's, so it stays whole.
  testing::OpenUpForEveryone(work_.path());
  testing::OpenUpForEveryone(tmp_.path());
  const std::string folder = tmp_ / "orbent-patcher-NoRead";
  const std::string patch = folder + "/" + std::string(PatchTempFileName);
  const std::string marker = folder + "/" + std::string(platform::kJobMarkerName);
  ::mkdir(folder.c_str(), 0700);
  testing::WriteFile(patch, {1});
  testing::WriteFile(marker, testing::Bytes(platform::kJobMarkerText.begin(),
                                            platform::kJobMarkerText.end()));
  for (const std::string& path : {folder, patch, marker}) {
    ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0) << path;
  }
  ASSERT_EQ(::chmod(folder.c_str(), 0300), 0);

  testing::ChildResult job = testing::RunJobInChild(rom_path());
  EXPECT_EQ(job.exit_code, 1) << job.report;  // patched, no error
  EXPECT_EQ(testing::ReadFile(patch), testing::Bytes{1});
  EXPECT_TRUE(testing::Exists(marker));
}

}  // namespace
}  // namespace orbent
