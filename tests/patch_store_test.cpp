#include "orbent/patch_store.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif
#ifdef __linux__
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <utility>

#include "embedded_patch_copy.h"
#include "embedded_resource.h"
#include "orbent/errors.h"
#include "platform_files.h"
#include "test_support.h"

namespace orbent {
namespace {

using testing::Bytes;

TEST(PatchStoreTest, ExtractsTheBuiltInPatchByteForByte) {
  testing::ScratchDir dir;
  std::string file = dir / std::string(PatchTempFileName);
  ExtractResourceToFile("CPF", "PATCH", file);

  Bytes written = testing::ReadFile(file);
  EXPECT_EQ(written, testing::ReadFile(ORBENT_EMBEDDED_PATCH_FILE));
  ASSERT_GE(written.size(), 4u);
  EXPECT_EQ(std::string(written.end() - 4, written.end()), "#EOF");
#ifndef _WIN32  // Windows: its access list is checked in platform_files_win_test.
  struct stat st;
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // the patch is nobody else's business
#endif
}

#ifdef __linux__
// The bytes that read and pread have given the process since it was made,
// the kernel's count (/proc/self/io, rchar), less what this reading itself
// gave. Nothing but this thread reads meanwhile in these tests.
class BytesReadCounter {
 public:
  BytesReadCounter() { start_ = Reading(); }
  uint64_t BytesSince() { return Reading() - start_ - last_reading_size_; }

 private:
  uint64_t Reading() {
    char text[512];
    int fd = ::open("/proc/self/io", O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << "/proc/self/io: " << std::strerror(errno);
    if (fd < 0) return 0;
    ssize_t n = ::read(fd, text, sizeof text - 1);  // all of it in one read
    ::close(fd);
    EXPECT_GT(n, 0);
    if (n <= 0) return 0;
    text[n] = '\0';
    last_reading_size_ = static_cast<uint64_t>(n);
    const char* rchar = std::strstr(text, "rchar: ");
    EXPECT_NE(rchar, nullptr) << text;
    return rchar == nullptr ? 0 : std::strtoull(rchar + 7, nullptr, 10);
  }
  uint64_t start_ = 0;
  uint64_t last_reading_size_ = 0;
};

// Takes reading away from the embedded patch's pages, all but the first and
// the last (whose bytes the copy compares with what it read), while it
// lives: a copy made through the program's mapping faults.
class UnreadableMiddle {
 public:
  explicit UnreadableMiddle(std::span<const uint8_t> bytes) {
    const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const uintptr_t begin = reinterpret_cast<uintptr_t>(bytes.data());
    begin_ = (begin + page - 1) / page * page + page;
    end_ = std::max(begin_, (begin + bytes.size()) / page * page - page);
    if (end_ > begin_) {
      EXPECT_EQ(::mprotect(reinterpret_cast<void*>(begin_), end_ - begin_, PROT_NONE), 0)
          << std::strerror(errno);
    }
  }
  ~UnreadableMiddle() {
    if (end_ > begin_)
      ::mprotect(reinterpret_cast<void*>(begin_), end_ - begin_, PROT_READ);
  }
  UnreadableMiddle(const UnreadableMiddle&) = delete;
  UnreadableMiddle& operator=(const UnreadableMiddle&) = delete;

 private:
  uintptr_t begin_ = 0;
  uintptr_t end_ = 0;
};
#endif

TEST(PatchStoreTest, TheJobsCopyOfTheBuiltInPatchIsItByteForByte) {
  // Read from the program's file where it can be, from memory otherwise:
  // bytes that are not in the program's file take the second road.
  const Bytes from_build = testing::ReadFile(ORBENT_EMBEDDED_PATCH_FILE);
  struct Case {
    const char* name;
    std::span<const uint8_t> bytes;
    bool from_program_file;
  };
  const Case cases[] = {
#ifdef __linux__
      {"the embedded patch", EmbeddedPatch(), true},
#else  // Windows reads the resource through the image's mapping, its only road.
      {"the embedded patch", EmbeddedPatch(), false},
#endif
      {"bytes outside the program's file", from_build, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
#ifdef __linux__
    // The program's file road reads the patch whole, and touches no more of
    // the mapping than the two pages it compares; the other reads nothing.
    std::optional<UnreadableMiddle> unreadable;
    if (c.from_program_file) unreadable.emplace(c.bytes);
    BytesReadCounter counter;
    LargeBuffer copy = CopyEmbeddedPatch(c.bytes);
    uint64_t bytes_read = counter.BytesSince();
    unreadable.reset();
    EXPECT_EQ(bytes_read, c.from_program_file ? c.bytes.size() : 0u);
#else
    LargeBuffer copy = CopyEmbeddedPatch(c.bytes);
#endif
    EXPECT_TRUE(Bytes(copy.data(), copy.data() + copy.size()) == from_build);
  }
}

TEST(PatchStoreTest, UnknownResourceIsAnErrorAndWritesNothing) {
  testing::ScratchDir dir;
  try {
    ExtractResourceToFile("CPF", "MISSING", dir / "x.cpf");
    FAIL() << "unknown resource extracted";
  } catch (const ResourceError& e) {
    EXPECT_STREQ(e.what(), "프로그램에 MISSING 리소스가 없습니다");
  }
  EXPECT_TRUE(testing::ListDir(dir.path()).empty());
}

TEST(PatchStoreTest, NeverWritesThroughSomethingAlreadyThere) {
  testing::ScratchDir dir;
  std::string victim = dir / "victim";
  testing::WriteFile(victim, {1, 2, 3});
#ifndef _WIN32  // Wine, where the Windows suite runs, makes no symbolic links for root.
  std::string link = dir / "link.cpf";
  ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
  EXPECT_THROW(ExtractResourceToFile("CPF", "PATCH", link), IoError);
#endif
  EXPECT_THROW(ExtractResourceToFile("CPF", "PATCH", victim), IoError);
  EXPECT_EQ(testing::ReadFile(victim), (Bytes{1, 2, 3}));
}

TEST(PatchStoreTest, TempDirectoryComesFromTmpdirAndEndsWithSeparator) {
#ifdef _WIN32
  {
    testing::TmpDirOverride tmp("C:\\temp\\x");
    EXPECT_EQ(GetTempDirectory(), "C:\\temp\\x\\");
  }
  {
    testing::TmpDirOverride tmp("C:\\temp\\한글\\");
    EXPECT_EQ(GetTempDirectory(), "C:\\temp\\한글\\");
  }
#else
  {
    testing::TmpDirOverride tmp("/var/tmp/x");
    EXPECT_EQ(GetTempDirectory(), "/var/tmp/x/");
  }
  {
    testing::TmpDirOverride tmp("/var/tmp/y/");
    EXPECT_EQ(GetTempDirectory(), "/var/tmp/y/");
  }
  {
    testing::TmpDirOverride tmp("");
    EXPECT_EQ(GetTempDirectory(), "/tmp/");
  }
#endif
}

}  // namespace
}  // namespace orbent
