// What the Windows file layer promises beyond what the shared suites check:
// Windows' own error codes, attributes, sharing, devices and pipes, the
// private directory's access list and the embedded resource.

#include <windows.h>
// After <windows.h>, which they need.
#include <aclapi.h>
#include <gtest/gtest.h>
#include <sddl.h>

#include <string>
#include <vector>

#include "errors.h"
#include "patch_job.h"
#include "patch_store.h"
#include "platform_files.h"
#include "rom_title.h"
#include "test_support.h"
#include "utf16_win.h"
#include "win_errors.h"

namespace orbent {
namespace {

using testing::Bytes;

std::wstring Wide(const std::string& utf8) { return *Utf8ToUtf16(utf8); }

// Closes a handle the test opened the way another program would.
class OtherProgramsHandle {
 public:
  OtherProgramsHandle(const std::string& path, DWORD access, DWORD sharing)
      : handle_(::CreateFileW(Wide(path).c_str(), access, sharing, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~OtherProgramsHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

TEST(WindowsErrorTest, SystemCodesBecomeTheEngineFaults) {
  const std::pair<DWORD, FileFault> cases[] = {
      {ERROR_FILE_NOT_FOUND, FileFault::kNotFound},
      {ERROR_PATH_NOT_FOUND, FileFault::kNotFound},
      {ERROR_ACCESS_DENIED, FileFault::kAccessDenied},
      {ERROR_WRITE_PROTECT, FileFault::kAccessDenied},
      {ERROR_SHARING_VIOLATION, FileFault::kInUse},
      {ERROR_LOCK_VIOLATION, FileFault::kInUse},
      {ERROR_DISK_FULL, FileFault::kDiskFull},
      {ERROR_HANDLE_DISK_FULL, FileFault::kDiskFull},
      {ERROR_INVALID_NAME, FileFault::kInvalidName},
      {ERROR_FILENAME_EXCED_RANGE, FileFault::kInvalidName},
      {ERROR_TOO_MANY_OPEN_FILES, FileFault::kTooManyOpenFiles},
      {ERROR_NOT_ENOUGH_MEMORY, FileFault::kOutOfMemory},
      {ERROR_CRC, FileFault::kSystem},
  };
  for (const auto& [code, fault] : cases) {
    EXPECT_EQ(static_cast<int>(FaultFromWindowsError(code)), static_cast<int>(fault))
        << code;
  }
  // Anything else keeps its number and the system's own sentence, for a
  // search or a support request.
  IoError error(FileAction::kRead, "x.gba", FaultFromWindowsError(ERROR_CRC), ERROR_CRC,
                WindowsErrorText(ERROR_CRC));
  EXPECT_NE(std::string(error.what()).find(" 23 ("), std::string::npos) << error.what();
}

BOOL CALLBACK CollectLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR found) {
  reinterpret_cast<std::vector<WORD>*>(found)->push_back(language);
  return TRUE;
}

TEST(WindowsResourceTest, ThePatchIsAKoreanCpfResource) {
  std::vector<WORD> languages;
  ::EnumResourceLanguagesW(nullptr, L"CPF", L"PATCH", CollectLanguage,
                           reinterpret_cast<LONG_PTR>(&languages));
  EXPECT_EQ(languages, std::vector<WORD>{1042});
  std::span<const uint8_t> patch = EmbeddedPatch();
  EXPECT_EQ(Bytes(patch.begin(), patch.end()),
            testing::ReadFile(ORBENT_EMBEDDED_PATCH_FILE));
}

class WindowsJobTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::WriteFile(rom_path(), rom_); }

  std::string rom_path() const { return work_ / "롬.gba"; }
  std::string output_path() const { return work_ / std::string(PatchedRomFileName); }

  testing::ScratchDir work_;
  testing::ScratchDir tmp_;
  testing::TmpDirOverride tmp_override_{tmp_.path()};
  Bytes rom_ = testing::MakeRom("MARLOCKVESTA", 1 << 20);
  testing::RecordingProgress progress_;
  testing::RecordingMessages messages_;
};

// Notes, at the first record, the attributes of everything beside the ROM.
class AttributeProbe : public testing::RecordingProgress {
 public:
  explicit AttributeProbe(std::string dir) : dir_(std::move(dir)) {}
  void SetPosition(int32_t position) override {
    RecordingProgress::SetPosition(position);
    if (positions.size() > 1) return;
    for (const std::string& name : testing::ListDir(dir_)) {
      DWORD attributes = ::GetFileAttributesW(Wide(dir_ + name).c_str());
      seen.push_back(name.substr(0, 1) +
                     ((attributes & FILE_ATTRIBUTE_HIDDEN) ? " hidden" : " shown"));
    }
  }
  std::vector<std::string> seen;

 private:
  std::string dir_;
};

TEST_F(WindowsJobTest, TheHiddenStagingFileGivesAShownOutput) {
  AttributeProbe probe(work_.path());
  ASSERT_EQ(RunPatchJobDetailed(rom_path(), probe, messages_).outcome,
            PatchJobOutcome::Finished);
  // Sorted by name: the staging file's starts with a dot.
  EXPECT_EQ(probe.seen, (std::vector<std::string>{". hidden", "\xEB shown"}));
  DWORD attributes = ::GetFileAttributesW(Wide(output_path()).c_str());
  EXPECT_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY), 0u);
  EXPECT_EQ(testing::ListDir(work_.path()),
            (std::vector<std::string>{"롬.gba", std::string(PatchedRomFileName)}));
}

TEST_F(WindowsJobTest, ARomOtherProgramsHaveOpenIsStillTheRom) {
  const struct {
    const char* name;
    DWORD access;
    DWORD sharing;
  } cases[] = {
      {"an emulator reading it", GENERIC_READ, FILE_SHARE_READ},
      {"an editor writing it", GENERIC_READ | GENERIC_WRITE,
       FILE_SHARE_READ | FILE_SHARE_WRITE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OtherProgramsHandle other(rom_path(), c.access, c.sharing);
    ASSERT_TRUE(other.valid());
    messages_ = {};
    EXPECT_EQ(RunPatchJobDetailed(rom_path(), progress_, messages_).outcome,
              PatchJobOutcome::Finished);
    EXPECT_EQ(testing::ReadFile(output_path()).size(), 12'582'912u);
  }
}

TEST_F(WindowsJobTest, AnOutputOtherProgramsHaveOpenIsAClearError) {
  // An emulator that has the earlier output loaded keeps it from being
  // replaced: the job says so before doing any work, and leaves nothing.
  const Bytes earlier = {1, 2, 3};
  testing::WriteFile(output_path(), earlier);
  const struct {
    const char* name;
    DWORD sharing;
  } cases[] = {
      {"shared for reading", FILE_SHARE_READ},
      {"shared for reading and writing", FILE_SHARE_READ | FILE_SHARE_WRITE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OtherProgramsHandle other(output_path(), GENERIC_READ, c.sharing);
    ASSERT_TRUE(other.valid());
    try {
      RunPatchJobDetailed(rom_path(), progress_, messages_);
      ADD_FAILURE() << "an output in use was replaced";
    } catch (const IoError& e) {
      EXPECT_EQ(std::string(e.what()), "\"" + output_path() +
                                           "\" 파일을 바꿀 수 없습니다: 다른 프로그램이 "
                                           "파일을 사용하고 있습니다");
    }
    EXPECT_EQ(testing::ReadFile(output_path()), earlier);
    EXPECT_EQ(testing::ListDir(work_.path()),
              (std::vector<std::string>{"롬.gba", std::string(PatchedRomFileName)}));
    EXPECT_TRUE(testing::ListDir(tmp_.path()).empty());
  }
}

TEST(WindowsFileTest, DevicesPipesAndDirectoriesAreNoFiles) {
  // A pipe with a server that never writes: reading it would wait forever.
  std::wstring pipe_name =
      L"\\\\.\\pipe\\orbent-test-" + std::to_wstring(::GetCurrentProcessId());
  HANDLE server =
      ::CreateNamedPipeW(pipe_name.c_str(), PIPE_ACCESS_DUPLEX,
                         PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  testing::ScratchDir dir;
  const struct {
    std::string path;
    bool opens;  // a device that is absent (no console, no port) fails to open at all
  } cases[] = {
      {"NUL", true},      {"CON", false},
      {"COM1", false},    {*Utf16ToUtf8(pipe_name), true},
      {dir.path(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      platform::ReadOnlyFile::Open(c.path);
      ADD_FAILURE() << "opened as a file";
    } catch (const IoError& e) {
      // What does open is refused before anything is read.
      if (c.opens) {
        EXPECT_EQ(e.fault(), FileFault::kNotRegularFile);
      }
    }
    // The pipe's one instance is taken now: these must not wait for it.
    EXPECT_EQ(ReadRomTitle(c.path), "");
    EXPECT_FALSE(platform::IsRegularFile(c.path));
  }
  ::CloseHandle(server);
}

TEST(WindowsFileTest, ThePrivateDirectoryIsTheUsersAloneAndNew) {
  testing::ScratchDir tmp;
  testing::TmpDirOverride tmp_override(tmp.path());
  platform::PrivateTempDirectory first;
  platform::PrivateTempDirectory second;
  std::string file = first.FilePath("marlock0.9.cpf");
  std::string directory = DirectoryPart(file);
  EXPECT_EQ(directory.rfind(tmp.path() + "orbent-patcher-", 0), 0u) << directory;
  EXPECT_NE(DirectoryPart(second.FilePath("marlock0.9.cpf")), directory);

  // Wine, which runs this suite, keeps the list as the directory's Unix mode
  // bits and reads it back with an entry for the system added; Windows gives
  // it back as made.
  PACL acl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(::GetNamedSecurityInfoW(Wide(directory).c_str(), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl,
                                    nullptr, &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_NE(acl, nullptr);
  HANDLE token = nullptr;
  ASSERT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token));
  std::vector<uint8_t> user(256);
  DWORD size = 0;
  ASSERT_TRUE(::GetTokenInformation(token, TokenUser, user.data(),
                                    static_cast<DWORD>(user.size()), &size));
  ::CloseHandle(token);
  PSID user_sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
  bool user_let_in = false;
  for (WORD i = 0; i < acl->AceCount; ++i) {
    ACCESS_ALLOWED_ACE* ace = nullptr;
    ASSERT_TRUE(::GetAce(acl, i, reinterpret_cast<void**>(&ace)));
    ASSERT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    PSID sid = &ace->SidStart;
    wchar_t* shown = nullptr;
    ::ConvertSidToStringSidW(sid, &shown);
    EXPECT_TRUE(::EqualSid(sid, user_sid) || ::IsWellKnownSid(sid, WinLocalSystemSid))
        << "let in: " << *Utf16ToUtf8(shown);
    ::LocalFree(shown);
    user_let_in = user_let_in || ::EqualSid(sid, user_sid);
  }
  EXPECT_TRUE(user_let_in);
  ::LocalFree(descriptor);

  first.Remove();
  second.Remove();
  EXPECT_TRUE(testing::ListDir(tmp.path()).empty());
}

}  // namespace
}  // namespace orbent
