#include "orbent/patch_store.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif
#ifdef __linux__
#include <sys/mman.h>
#include <sys/resource.h>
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
// Faults this process has taken in so far that needed no reading from disk:
// one for each page of a mapping touched for the first time.
long MinorFaults() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Reads a byte of each page of `bytes`. Left out of AddressSanitizer's view:
// its checks would touch pages of their own and count among the faults.
__attribute__((no_sanitize("address"))) unsigned TouchEachPage(
    std::span<const uint8_t> bytes, size_t page) {
  unsigned sum = 0;
  for (size_t i = 0; i < bytes.size(); i += page) {
    sum += *static_cast<const volatile uint8_t*>(bytes.data() + i);
  }
  return sum;
}
#endif

TEST(PatchStoreTest, TheBuiltInPatchAsTheJobReadsItIsItByteForByte) {
  const Bytes from_build = testing::ReadFile(ORBENT_EMBEDDED_PATCH_FILE);
  const std::span<const uint8_t> resource = EmbeddedPatch();
#ifdef __linux__
  // The program's mapping of the patch made new, as at a job's start: its
  // pages are in memory but none is mapped.
  const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const uintptr_t start = reinterpret_cast<uintptr_t>(resource.data()) & ~(page - 1);
  const uintptr_t end = reinterpret_cast<uintptr_t>(resource.data() + resource.size());
  ASSERT_EQ(::madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED), 0)
      << std::strerror(errno);
#endif
  std::optional<LargeBuffer> ready = ReadyEmbeddedPatch(resource);
  const std::span<const uint8_t> bytes = ready ? ready->span() : resource;
#ifdef __linux__
  // Read at memory speed: no page faults in on first touch.
  EXPECT_FALSE(ready.has_value());
  const long faults_before = MinorFaults();
  const unsigned sum = TouchEachPage(bytes, page);
  const long faults = MinorFaults() - faults_before;
  // Fewer than one in a hundred of its whole pages, and none at all in a
  // patch of fewer than a hundred.
  const long pages = static_cast<long>(bytes.size() / page);
  EXPECT_LT(faults, std::max(pages / 100, 1L)) << sum;
#endif
  EXPECT_TRUE(Bytes(bytes.begin(), bytes.end()) == from_build);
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
