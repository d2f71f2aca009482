#include "orbent/patch_store.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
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

TEST(PatchStoreTest, TheJobsCopyOfTheBuiltInPatchIsItByteForByte) {
  // Read from the program's file where it can be, from memory otherwise:
  // bytes that are not in the program's file take the second road.
  const Bytes from_build = testing::ReadFile(ORBENT_EMBEDDED_PATCH_FILE);
  const std::pair<const char*, std::span<const uint8_t>> cases[] = {
      {"the embedded patch", EmbeddedPatch()},
      {"bytes outside the program's file", from_build},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    LargeBuffer copy = CopyEmbeddedPatch(bytes);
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
