// PrepareProcess on POSIX systems: closed standard streams, and the signals
// whose handling belongs to someone else: whoever set it before, or the
// parent of a forked child.

#include "orbent/process_setup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "orbent/patch_store.h"
#include "platform_files.h"
#include "test_support.h"

namespace orbent {
namespace {

TEST(ProcessSetupTest, ClosedStandardStreamsAreOpenedOnTheNullDevice) {
  struct stat null_device;
  ASSERT_EQ(::stat("/dev/null", &null_device), 0);
  const std::vector<int> cases[] = {{0, 1, 2}, {2}, {0}, {1, 2}};
  for (const std::vector<int>& closed : cases) {
    SCOPED_TRACE(::testing::PrintToString(closed));
    testing::ChildResult child = testing::RunUnprivileged(
        [&](std::string& report) {
          struct stat before[3];
          for (int fd = 0; fd < 3; ++fd) ::fstat(fd, &before[fd]);
          for (int fd : closed) ::close(fd);
          PrepareProcess();
          for (int fd = 0; fd < 3; ++fd) {
            struct stat now;
            if (::fstat(fd, &now) != 0) {
              report += std::to_string(fd) + " closed; ";
              continue;
            }
            bool was_closed = std::find(closed.begin(), closed.end(), fd) != closed.end();
            const struct stat& expected = was_closed ? null_device : before[fd];
            if (now.st_dev != expected.st_dev || now.st_ino != expected.st_ino) {
              report += std::to_string(fd) + " is another file; ";
            }
          }
          // So a file made now never takes a standard stream's number.
          int fresh = ::open("/dev/null", O_RDONLY);
          if (fresh < 3) report += "a new file got " + std::to_string(fresh);
          return 0;
        },
        false);
    EXPECT_EQ(child.exit_code, 0);
    EXPECT_EQ(child.report, "");
  }
}

TEST(ProcessSetupTest, AForkedChildEndedBySignalLeavesItsParentsFilesAlone) {
  testing::ScratchDir tmp;
  testing::TmpDirOverride tmp_override(tmp.path());
  platform::PrivateTempDirectory folder;
  std::string patch = folder.FilePath(PatchTempFileName);
  testing::WriteFile(patch, {1});
  testing::ChildResult child = testing::RunUnprivileged(
      [](std::string&) {
        ::raise(SIGTERM);
        return 0;
      },
      false);
  EXPECT_EQ(child.exit_code, 128 + SIGTERM);
  EXPECT_EQ(testing::ReadFile(patch), testing::Bytes{1});
  folder.Remove();
  EXPECT_TRUE(testing::ListDir(tmp.path()).empty());
}

void EndWith42(int) { ::_exit(42); }

TEST(ProcessSetupDeathTest, IgnoredSignalsAndOtherHandlersStayAsTheyWere) {
  // A fresh process, in which nothing has installed the engine's handlers.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::signal(SIGHUP, SIG_IGN);  // as nohup leaves it
        ::signal(SIGUSR1, EndWith42);
        PrepareProcess();
        ::raise(SIGHUP);
        ::raise(SIGUSR1);
        ::_exit(1);
      },
      ::testing::ExitedWithCode(42), "");
}

}  // namespace
}  // namespace orbent
