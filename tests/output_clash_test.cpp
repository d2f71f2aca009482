// The check that a job never writes over a file it only reads: every road on
// which it cannot tell refuses with the reason, and names are compared even
// where they are not UTF-8 or their paths pass the system's limit.

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "job_scene.h"
#include "orbent/create_patch.h"
#include "orbent/errors.h"
#include "orbent/patch_job.h"
#include "platform_files.h"
#include "test_support.h"

namespace orbent {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;

const std::string kPatchedName(PatchedRomFileName);

class OutputClashTest : public ::testing::Test, protected testing::JobScene {
 protected:
  OutputClashTest() : JobScene("rom.gba", 4096) {}

  testing::RecordingProgress progress_;
  testing::RecordingMessages messages_;
};

// Fails `operation` on every path that ends with `ending`.
platform::FaultHook FailCheck(std::string operation, std::string ending, int error) {
  return [=](std::string_view op, const std::string& path) {
    return op == operation && path.ends_with(ending) ? error : 0;
  };
}

TEST_F(OutputClashTest, ACheckThatCannotBeMadeRefusesWithTheReason) {
  struct Case {
    const char* name;
    platform::FaultHook hook;
    FileFault fault;
  };
  const Case cases[] = {
      {"the ROM's names cannot be resolved", FailCheck("check", "rom.gba", ENAMETOOLONG),
       FileFault::kInvalidName},
      {"the output's folder cannot be read", FailCheck("check", kPatchedName, EACCES),
       FileFault::kAccessDenied},
      {"the name rule fails", FailCheck("compare", "rom.gba", EIO),
       FileFault::kNamesNotComparable},
  };
  testing::WriteFile(output_path(), {7, 7});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::SetFaultHookForTesting(c.hook);
    try {
      RunPatchJobDetailed(rom_path(), progress_, messages_);
      ADD_FAILURE() << "patched without the check";
    } catch (const IoError& error) {
      EXPECT_EQ(error.action(), FileAction::kCheckAgainstOutput);
      EXPECT_EQ(error.path(), rom_path());
      EXPECT_EQ(error.fault(), c.fault);
      EXPECT_TRUE(std::string(error.what())
                      .starts_with("\"" + rom_path() +
                                   "\" 파일이 새로 쓸 파일과 같은 파일인지 확인할 수 "
                                   "없습니다: "))
          << error.what();
    }
    EXPECT_EQ(testing::ReadFile(output_path()), (Bytes{7, 7}));
    EXPECT_EQ(testing::ReadFile(rom_path()), rom_);
    EXPECT_EQ(testing::ListDir(work_.path()),
              (std::vector<std::string>{"rom.gba", kPatchedName}));
    EXPECT_TRUE(testing::ListDir(tmp_.path()).empty());
  }

  // --create asks the same of both its inputs.
  platform::SetFaultHookForTesting(FailCheck("check", "patch.cpf", EIO));
  EXPECT_THROW(CreatePatchFile(rom_path(), output_path(), work_ / "patch.cpf", progress_,
                               messages_),
               IoError);
  EXPECT_FALSE(testing::Exists(work_ / "patch.cpf"));
}

#ifndef _WIN32
TEST_F(OutputClashTest, FolderNamesThatAreNotUtf8AreComparedByTheirBytes) {
  // A card mounted under a folder named in CP949 ("카드"): on exFAT, "sub"
  // and "SUB" below it are one folder, whatever inode numbers the driver
  // gives each spelling.
  const std::string card = work_ / "\xC4\xAB\xB5\xE5";
  for (const char* folder : {"", "/sub", "/SUB"}) {
    ASSERT_EQ(::mkdir((card + folder).c_str(), 0700), 0);
  }
  const Bytes patch = testing::MakeCpf(4096, {{0x200, {1, 2, 3}}});
  testing::WriteFile(card + "/sub/" + kPatchedName, patch);
  testing::WriteFile(card + "/SUB/game.gba", rom_);
  PatchJobOptions options;
  options.patch_path = card + "/sub/" + kPatchedName;
  PatchJobResult job =
      RunPatchJobDetailed(card + "/SUB/game.gba", progress_, messages_, options);
  EXPECT_EQ(job.refusal, Refusal::kPatchIsOutput);
  EXPECT_EQ(testing::ReadFile(card + "/sub/" + kPatchedName), patch);
  EXPECT_FALSE(testing::Exists(card + "/SUB/" + kPatchedName));

  testing::WriteFile(card + "/sub/x.gba", rom_);
  CreatePatchResult made = CreatePatchFile(card + "/sub/x.gba", rom_path(),
                                           card + "/SUB/x.gba", progress_, messages_);
  EXPECT_EQ(made.refusal, CreatePatchRefusal::kPatchIsInput);
  EXPECT_EQ(testing::ReadFile(card + "/sub/x.gba"), rom_);
  EXPECT_FALSE(testing::Exists(card + "/SUB/x.gba"));
}

// Folders nested below `base` until the path passes `length` bytes, made and
// removed relative to each other: no call ever takes the whole path.
class DeepFolder {
 public:
  DeepFolder(const std::string& base, size_t length) : path_(base) {
    fds_.push_back(::open(base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    while (path_.size() < length) {
      const std::string name(200, 'd');
      ::mkdirat(fds_.back(), name.c_str(), 0700);
      fds_.push_back(
          ::openat(fds_.back(), name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
      path_ += "/" + name;
    }
    path_ += "/";
  }
  ~DeepFolder() {
    for (const std::string& name : names_) ::unlinkat(fds_.back(), name.c_str(), 0);
    for (size_t i = fds_.size() - 1; i > 0; --i) {
      ::close(fds_[i]);
      ::unlinkat(fds_[i - 1], std::string(200, 'd').c_str(), AT_REMOVEDIR);
    }
    ::close(fds_[0]);
  }
  const std::string& path() const { return path_; }
  bool ok() const { return fds_.back() >= 0; }

  void Write(const std::string& name, const Bytes& bytes) {
    int fd = ::openat(fds_.back(), name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
    ::close(fd);
    names_.push_back(name);
  }
  void Link(const std::string& name, const std::string& target) {
    ASSERT_EQ(::symlinkat(target.c_str(), fds_.back(), name.c_str()), 0);
    names_.push_back(name);
  }
  Bytes Read(const std::string& name) const {
    struct stat st;
    if (::fstatat(fds_.back(), name.c_str(), &st, 0) != 0) return {};
    Bytes bytes(static_cast<size_t>(st.st_size));
    int fd = ::openat(fds_.back(), name.c_str(), O_RDONLY);
    ssize_t read = ::pread(fd, bytes.data(), bytes.size(), 0);
    ::close(fd);
    bytes.resize(read < 0 ? 0 : static_cast<size_t>(read));
    return bytes;
  }

 private:
  std::string path_;
  std::vector<int> fds_;
  std::vector<std::string> names_;
};

TEST_F(OutputClashTest, PathsPastTheSystemsLimitAreCheckedAndPatched) {
  DeepFolder deep(work_.path(), PATH_MAX + 100);
  ASSERT_TRUE(deep.ok());
  ASSERT_GT(deep.path().size(), static_cast<size_t>(PATH_MAX));

  // The dump kept under the output's name, chosen through a link.
  deep.Write(kPatchedName, rom_);
  deep.Link("r.gba", kPatchedName);
  PatchJobResult refused =
      RunPatchJobDetailed(deep.path() + "r.gba", progress_, messages_);
  EXPECT_EQ(refused.refusal, Refusal::kRomIsOutput);
  EXPECT_EQ(messages_.texts, std::vector<std::string>{kRomIsOutputFileMessage});
  EXPECT_EQ(deep.Read(kPatchedName), rom_);

  // A ROM of its own there is patched.
  deep.Write("own.gba", rom_);
  PatchJobResult patched =
      RunPatchJobDetailed(deep.path() + "own.gba", progress_, messages_);
  EXPECT_EQ(patched.outcome, PatchJobOutcome::Finished);
  EXPECT_EQ(deep.Read(kPatchedName).size(), testing::BuiltInTargetSize());
  EXPECT_EQ(deep.Read("own.gba"), rom_);
  EXPECT_TRUE(testing::ListDir(tmp_.path()).empty());
}
#endif

#ifdef _WIN32
TEST_F(OutputClashTest, AFolderNameThatIsNotValidTextRefuses) {
  // NTFS takes a name with a lone surrogate, which has no UTF-8 to compare:
  // a ROM in such a folder, reached through the current folder, is refused
  // with the reason rather than taken for safe.
  const std::wstring folder = testing::PathOf(work_.path()).wstring() + L"d\xD800";
  if (!::CreateDirectoryW(folder.c_str(), nullptr)) {
    GTEST_SKIP() << "this system makes no name with a lone surrogate (Wine does not)";
  }
  const std::wstring rom = folder + L"\\rom.gba";
  {
    HANDLE file = ::CreateFileW(rom.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD wrote = 0;
    ::WriteFile(file, rom_.data(), static_cast<DWORD>(rom_.size()), &wrote, nullptr);
    ::CloseHandle(file);
    ASSERT_EQ(wrote, rom_.size());
  }
  const std::filesystem::path before = std::filesystem::current_path();
  ASSERT_TRUE(::SetCurrentDirectoryW(folder.c_str()));
  try {
    RunPatchJobDetailed("rom.gba", progress_, messages_);
    ADD_FAILURE() << "patched without the check";
  } catch (const IoError& error) {
    EXPECT_EQ(error.action(), FileAction::kCheckAgainstOutput);
    EXPECT_EQ(error.fault(), FileFault::kInvalidName);
  }
  std::filesystem::current_path(before);
  const std::wstring output = folder + L"\\" + testing::PathOf(kPatchedName).wstring();
  EXPECT_EQ(::GetFileAttributesW(output.c_str()), INVALID_FILE_ATTRIBUTES);
  ::DeleteFileW(output.c_str());
  ::DeleteFileW(rom.c_str());
  ::RemoveDirectoryW(folder.c_str());
}
#endif

}  // namespace
}  // namespace orbent
