// What the Windows file layer promises beyond what the shared suites check:
// Windows' own error codes, attributes, sharing, devices and pipes, the
// private directory's access list and the embedded resource.

#include <windows.h>
// After <windows.h>, which they need.
#include <aclapi.h>
#include <gtest/gtest.h>
#include <sddl.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "orbent/errors.h"
#include "orbent/patch_job.h"
#include "orbent/patch_store.h"
#include "orbent/rom_title.h"
#include "platform_files.h"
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
    EXPECT_EQ(testing::ReadFile(output_path()).size(), testing::BuiltInTargetSize());
  }
}

TEST_F(WindowsJobTest, AnOutputOtherProgramsHaveOpenIsAClearError) {
  // An emulator that has the earlier output loaded keeps it from being
  // replaced, whatever it shares: the job says so before it reads or makes
  // anything, and leaves nothing.
  const Bytes earlier = {1, 2, 3};
  testing::WriteFile(output_path(), earlier);
  const std::string in_use =
      "\"" + output_path() +
      "\" 파일을 바꿀 수 없습니다: 다른 프로그램이 파일을 사용하고 있습니다";
  auto expect_refused_as_in_use = [&] {
    try {
      RunPatchJobDetailed(rom_path(), progress_, messages_);
      ADD_FAILURE() << "an output in use was replaced";
    } catch (const IoError& e) {
      EXPECT_EQ(std::string(e.what()), in_use);
    }
  };
  const struct {
    const char* name;
    DWORD sharing;
  } cases[] = {
      {"shared for reading", FILE_SHARE_READ},
      {"shared for reading and writing", FILE_SHARE_READ | FILE_SHARE_WRITE},
      {"shared for everything, deletion too",
       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OtherProgramsHandle other(output_path(), GENERIC_READ, c.sharing);
    ASSERT_TRUE(other.valid());
    std::vector<std::string> operations;
    platform::SetFaultHookForTesting(
        [&](std::string_view operation, const std::string& path) {
          operations.push_back(std::string(operation) + " " + path);
          return 0;
        });
    progress_ = {};
    expect_refused_as_in_use();
    platform::SetFaultHookForTesting({});
    EXPECT_EQ(operations, std::vector<std::string>{});
    EXPECT_EQ(progress_.maxima, std::vector<int32_t>{});
    EXPECT_EQ(testing::ReadFile(output_path()), earlier);
    EXPECT_EQ(testing::ListDir(work_.path()),
              (std::vector<std::string>{"롬.gba", std::string(PatchedRomFileName)}));
    EXPECT_TRUE(testing::ListDir(tmp_.path()).empty());
  }

  // A program that opens it while the job runs is found at the end: the
  // same words, the earlier output as it was, no staging file left.
  std::optional<OtherProgramsHandle> late;
  platform::SetFaultHookForTesting([&](std::string_view operation, const std::string&) {
    if (operation == "commit") {
      late.emplace(output_path(), GENERIC_READ,
                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    }
    return 0;
  });
  expect_refused_as_in_use();
  platform::SetFaultHookForTesting({});
  ASSERT_TRUE(late && late->valid());
  late.reset();
  EXPECT_EQ(testing::ReadFile(output_path()), earlier);
  EXPECT_EQ(testing::ListDir(work_.path()),
            (std::vector<std::string>{"롬.gba", std::string(PatchedRomFileName)}));
  EXPECT_TRUE(testing::ListDir(tmp_.path()).empty());
}

// A job in another process, stopped at its first write of the output: its
// staging file and its private directory with the patch file exist then.
class JobInAnotherProcess {
 public:
  // `mode`: "wait" to be ended from here, "crash" to end itself at once.
  JobInAnotherProcess(const std::string& rom_path, const char* mode) {
    static int started = 0;
    std::wstring event_name = L"Local\\orbent-test-" +
                              std::to_wstring(::GetCurrentProcessId()) + L"-" +
                              std::to_wstring(++started);
    ready_ = ::CreateEventW(nullptr, TRUE, FALSE, event_name.c_str());
    child_ = testing::StartProgram(ORBENT_ENDED_JOB_CHILD_EXE,
                                   {rom_path, *Utf16ToUtf8(event_name), mode});
    HANDLE waits[] = {ready_, child_->process()};
    reached_first_write_ =
        ::WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0;
  }
  ~JobInAnotherProcess() { ::CloseHandle(ready_); }

  bool reached_first_write() const { return reached_first_write_; }
  testing::StartedProgram& child() { return *child_; }

 private:
  HANDLE ready_;
  std::unique_ptr<testing::StartedProgram> child_;
  bool reached_first_write_;
};

// Whether a file is there and not being deleted: a file whose deletion
// waits for its last handle still shows in the folder, but can no longer be
// opened.
bool IsThereForGood(const std::string& path) {
  HANDLE handle =
      ::CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(handle);
  return true;
}

// What a job's private directory holds besides the patch file, for as long
// as the directory lives, and after a job that was ended from outside.
const std::string kMarkerName = "orbent-patcher.job";

bool IsStagingName(const std::string& name) {
  return name.starts_with(".orbent-") && name.ends_with(".part");
}

TEST_F(WindowsJobTest, AnEndedJobLeavesNothingBesideTheRomAndTheNextRunClearsTheRest) {
  // Task Manager, log-off and TerminateProcess end a program without running
  // any of its code, and so does a crash.
  const struct {
    const char* name;
    const char* mode;
  } cases[] = {
      {"ended from outside", "wait"},
      {"crashed", "crash"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    JobInAnotherProcess job(rom_path(), c.mode);
    ASSERT_TRUE(job.reached_first_write());
    if (std::string(c.mode) == "wait") {
      std::vector<std::string> beside = testing::ListDir(work_.path());
      ASSERT_EQ(beside.size(), 2u);
      EXPECT_TRUE(IsStagingName(beside[0])) << beside[0];
      std::vector<std::string> directories = testing::ListDir(tmp_.path());
      ASSERT_EQ(directories.size(), 1u);
      std::string directory = tmp_ / directories[0] + "\\";
      EXPECT_EQ(testing::ListDir(directory),
                (std::vector<std::string>{std::string(PatchTempFileName), kMarkerName}));
      // The job can still read its patch file by name.
      platform::ReadOnlyFile patch =
          platform::ReadOnlyFile::Open(directory + std::string(PatchTempFileName));
      EXPECT_EQ(patch.size(), EmbeddedPatch().size());
      job.child().Terminate();
    } else {
      EXPECT_EQ(job.child().Wait(), 99);
    }
    EXPECT_EQ(testing::ListDir(work_.path()), std::vector<std::string>{"롬.gba"});
    // A directory cannot go by itself, nor its marker, which tells the next
    // run whose it is; the patch file has gone.
    for (const std::string& directory : testing::ListDir(tmp_.path())) {
      EXPECT_EQ(directory.rfind("orbent-patcher-", 0), 0u) << directory;
      EXPECT_EQ(testing::ListDir(tmp_ / directory),
                std::vector<std::string>{kMarkerName});
    }
  }
  ASSERT_EQ(RunPatchJobDetailed(rom_path(), progress_, messages_).outcome,
            PatchJobOutcome::Finished);
  EXPECT_EQ(testing::ListDir(tmp_.path()), std::vector<std::string>{});
  EXPECT_EQ(testing::ListDir(work_.path()),
            (std::vector<std::string>{"롬.gba", std::string(PatchedRomFileName)}));
}

TEST_F(WindowsJobTest, ARunNeverTakesTheFilesOfAJobStillRunning) {
  JobInAnotherProcess other(rom_path(), "wait");
  ASSERT_TRUE(other.reached_first_write());
  std::vector<std::string> other_directory = testing::ListDir(tmp_.path());
  ASSERT_EQ(other_directory.size(), 1u);
  std::vector<std::string> other_staging = testing::ListDir(work_.path());
  ASSERT_EQ(other_staging.size(), 2u);
  other_staging.pop_back();  // the ROM

  // The same ROM, the same output, the same temporary directory.
  ASSERT_EQ(RunPatchJobDetailed(rom_path(), progress_, messages_).outcome,
            PatchJobOutcome::Finished);
  EXPECT_EQ(testing::ListDir(tmp_.path()), other_directory);
  EXPECT_EQ(testing::ListDir(tmp_ / other_directory[0]),
            (std::vector<std::string>{std::string(PatchTempFileName), kMarkerName}));
  EXPECT_EQ(testing::ListDir(work_.path()),
            (std::vector<std::string>{other_staging[0], "롬.gba",
                                      std::string(PatchedRomFileName)}));
  for (const std::string& path :
       {tmp_ / other_directory[0] + "\\" + kMarkerName,
        tmp_ / other_directory[0] + "\\" + std::string(PatchTempFileName),
        work_ / other_staging[0]}) {
    EXPECT_TRUE(IsThereForGood(path)) << path;
  }

  other.child().Terminate();
  EXPECT_EQ(testing::ListDir(work_.path()),
            (std::vector<std::string>{"롬.gba", std::string(PatchedRomFileName)}));
  ASSERT_EQ(RunPatchJobDetailed(rom_path(), progress_, messages_).outcome,
            PatchJobOutcome::Finished);
  EXPECT_EQ(testing::ListDir(tmp_.path()), std::vector<std::string>{});
}

TEST_F(WindowsJobTest, LeftoversOfEarlierRunsGoAndNothingElse) {
  // What a job ended from outside leaves: its directory with the marker.
  // The cases below copy that marker, so they hold what a job writes.
  {
    JobInAnotherProcess ended(rom_path(), "wait");
    ASSERT_TRUE(ended.reached_first_write());
    ended.child().Terminate();
  }
  std::vector<std::string> ended_directory = testing::ListDir(tmp_.path());
  ASSERT_EQ(ended_directory.size(), 1u);
  const Bytes marker = testing::ReadFile(tmp_ / ended_directory[0] + "\\" + kMarkerName);
  const std::string patch_name(PatchTempFileName);

  struct Leftover {
    const char* what;
    std::string name;
    std::vector<std::string> files;  // the marker holds a job's text, the rest a byte
    bool removed;
  };
  const Leftover leftovers[] = {
      {"a job's, ended while it waited",
       "orbent-patcher-0123456789ab",
       {kMarkerName},
       true},
      {"a job's, with the patch file a power cut left",
       "orbent-patcher-abcdef012345",
       {kMarkerName, patch_name},
       true},
      // The user's, or no one can tell.
      {"a user's folder with the prefix",
       "orbent-patcher-mysaves",
       {kMarkerName, patch_name, "notes.txt"},
       false},
      {"the unpacked program in the profile",
       "orbent-patcher-windows",
       {kMarkerName, "orbent-patch.exe"},
       false},
      {"the prefix and a job's marker alone",
       "orbent-patcher-mysaves2",
       {kMarkerName},
       false},
      {"one digit short", "orbent-patcher-0123456789a", {kMarkerName}, false},
      {"one digit more", "orbent-patcher-0123456789abc", {kMarkerName}, false},
      {"capital digits", "orbent-patcher-FEDCBA987654", {kMarkerName}, false},
      {"no marker", "orbent-patcher-0123456789ac", {patch_name}, false},
      {"nothing in it", "orbent-patcher-0123456789ad", {}, false},
      {"an earlier version's lock",
       "orbent-patcher-0123456789ae",
       {"lock", patch_name},
       false},
      {"a job's marker and a file of the user's",
       "orbent-patcher-0123456789b0",
       {kMarkerName, patch_name, "notes.txt"},
       false},
  };
  for (const Leftover& l : leftovers) {
    ASSERT_TRUE(::CreateDirectoryW(Wide(tmp_ / l.name).c_str(), nullptr)) << l.name;
    for (const std::string& file : l.files) {
      std::string path = tmp_ / l.name + "\\";
      testing::WriteFile(path + file, file == kMarkerName ? marker : Bytes{1});
    }
  }
  // A marker of another text, a folder inside, a file named like a
  // directory, and a live job's marker.
  const std::string other_text = tmp_ / "orbent-patcher-0123456789af";
  ASSERT_TRUE(::CreateDirectoryW(Wide(other_text).c_str(), nullptr));
  testing::WriteFile(other_text + "\\" + kMarkerName, Bytes(marker.size(), 'x'));
  const std::string with_folder = tmp_ / "orbent-patcher-0123456789b1";
  ASSERT_TRUE(::CreateDirectoryW(Wide(with_folder).c_str(), nullptr));
  ASSERT_TRUE(::CreateDirectoryW(Wide(with_folder + "\\saves").c_str(), nullptr));
  testing::WriteFile(with_folder + "\\" + kMarkerName, marker);
  testing::WriteFile(tmp_ / "orbent-patcher-0123456789b2", marker);
  const std::string live = tmp_ / "orbent-patcher-0123456789b3";
  ASSERT_TRUE(::CreateDirectoryW(Wide(live).c_str(), nullptr));
  testing::WriteFile(live + "\\" + kMarkerName, marker);
  testing::WriteFile(live + "\\" + patch_name, {1});
  OtherProgramsHandle live_marker(live + "\\" + kMarkerName,
                                  GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ);
  ASSERT_TRUE(live_marker.valid());

  // What a power cut leaves beside the ROM, and what is in use or not ours.
  const std::string staging_prefix = "." + std::string(PatchedRomFileName) + ".";
  testing::WriteFile(work_ / (staging_prefix + "4242.part"), {1});
  testing::WriteFile(work_ / (staging_prefix + "4243.part"), {1});
  OtherProgramsHandle live_staging(work_ / (staging_prefix + "4243.part"),
                                   GENERIC_READ | GENERIC_WRITE | DELETE,
                                   FILE_SHARE_DELETE);
  ASSERT_TRUE(live_staging.valid());
  testing::WriteFile(work_ / (staging_prefix + "old.part"), {1});

  ASSERT_EQ(RunPatchJobDetailed(rom_path(), progress_, messages_).outcome,
            PatchJobOutcome::Finished);
  EXPECT_FALSE(testing::Exists(tmp_ / ended_directory[0])) << ended_directory[0];
  for (const Leftover& l : leftovers) {
    SCOPED_TRACE(l.what);
    if (l.removed) {
      EXPECT_FALSE(testing::Exists(tmp_ / l.name));
      continue;
    }
    // Left whole: not even the patch file or the marker has gone.
    std::vector<std::string> files = l.files;
    std::sort(files.begin(), files.end());
    EXPECT_EQ(testing::ListDir(tmp_ / l.name), files);
  }
  EXPECT_EQ(testing::ListDir(other_text), std::vector<std::string>{kMarkerName});
  EXPECT_EQ(testing::ListDir(with_folder),
            (std::vector<std::string>{kMarkerName, "saves"}));
  EXPECT_EQ(testing::ReadFile(tmp_ / "orbent-patcher-0123456789b2"), marker);
  EXPECT_EQ(testing::ListDir(live), (std::vector<std::string>{patch_name, kMarkerName}));
  EXPECT_TRUE(IsThereForGood(live + "\\" + kMarkerName));
  EXPECT_TRUE(IsThereForGood(work_ / (staging_prefix + "4243.part")));
  EXPECT_EQ(
      testing::ListDir(work_.path()),
      (std::vector<std::string>{staging_prefix + "4243.part", staging_prefix + "old.part",
                                "롬.gba", std::string(PatchedRomFileName)}));
}

TEST_F(WindowsJobTest, AnotherUsersLeftoverIsNeverTouched) {
  {
    JobInAnotherProcess ended(rom_path(), "crash");
    ASSERT_TRUE(ended.reached_first_write());
    ASSERT_EQ(ended.child().Wait(), 99);
  }
  std::vector<std::string> left = testing::ListDir(tmp_.path());
  ASSERT_EQ(left.size(), 1u);
  const std::string directory = tmp_ / left[0];
  // The system's, as far as the file system will say so.
  std::vector<uint8_t> system(SECURITY_MAX_SID_SIZE);
  DWORD size = static_cast<DWORD>(system.size());
  ASSERT_TRUE(::CreateWellKnownSid(WinLocalSystemSid, nullptr, system.data(), &size));
  ::SetNamedSecurityInfoW(Wide(directory).data(), SE_FILE_OBJECT,
                          OWNER_SECURITY_INFORMATION, system.data(), nullptr, nullptr,
                          nullptr);
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(::GetNamedSecurityInfoW(Wide(directory).c_str(), SE_FILE_OBJECT,
                                    OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                                    nullptr, &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  bool given_away = ::EqualSid(owner, system.data());
  ::LocalFree(descriptor);
  if (!given_away) {
    GTEST_SKIP() << "the owner cannot be given away here: Wine keeps the user as the "
                    "owner of every file, Windows lets only an administrator do it";
  }

  ASSERT_EQ(RunPatchJobDetailed(rom_path(), progress_, messages_).outcome,
            PatchJobOutcome::Finished);
  EXPECT_EQ(testing::ListDir(tmp_.path()), left);
  EXPECT_EQ(testing::ListDir(directory), std::vector<std::string>{kMarkerName});
}

// The staging file's name while `file` lives: the one name in `dir` that
// starts with a dot.
std::string StagingNameIn(const std::string& dir) {
  std::vector<std::string> names = testing::ListDir(dir);
  auto staging = std::find_if(names.begin(), names.end(),
                              [](const std::string& name) { return name[0] == '.'; });
  return staging == names.end() ? std::string() : *staging;
}

TEST(WindowsFileTest, TheLongestNamesAreWrittenReplacedAndTheirLeftoversReclaimed) {
  // NTFS takes names of up to 255 UTF-16 units; Wine, which runs this suite,
  // as many bytes, so ASCII shows the longest both take.
  const struct {
    const char* name;
    std::string file_name;
  } cases[] = {
      {"250 letters", std::string(246, 'a') + ".cpf"},
      {"255 letters", std::string(251, 'b') + ".cpf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScratchDir dir;
    const std::string destination = dir / c.file_name;
    std::string staging;
    {
      platform::AtomicFile first(destination);
      staging = StagingNameIn(dir.path());
      first.WriteAt(0, Bytes{1, 2, 3});
      first.Commit();
    }
    ASSERT_EQ(testing::ReadFile(destination), (Bytes{1, 2, 3}));

    // What a power cut leaves for this destination: the staging name with
    // another process's id. Beside it, names that only look like one.
    const size_t id_at =
        staging.rfind('.', staging.size() - std::string(".part").size() - 1);
    ASSERT_NE(id_at, std::string::npos) << staging;
    const std::string prefix = staging.substr(0, id_at + 1);
    const std::string other_id = std::to_string(::GetCurrentProcessId() + 1);
    const std::vector<std::string> stale = {prefix + other_id + ".part",
                                            prefix + "7.part"};
    const std::vector<std::string> look_alikes = {
        prefix + "0" + other_id + ".part",                 // a leading zero
        prefix + other_id + "a.part",                      // not a number
        prefix + ".part",                                  // no number
        prefix + "4294967296.part",                        // more than a process id holds
        prefix + other_id + ".part.txt",                   // a name of the user's
        ".orbent-0123456789abcdef." + other_id + ".part",  // another destination's
        prefix.substr(1) + other_id + ".part",             // no dot
    };
    for (const std::string& name : stale) testing::WriteFile(dir / name, {7});
    for (const std::string& name : look_alikes) testing::WriteFile(dir / name, {8});
    // A folder of the very shape is no file of ours either.
    const std::string folder = prefix + "8.part";
    ASSERT_TRUE(::CreateDirectoryW(Wide(dir / folder).c_str(), nullptr));

    {
      platform::AtomicFile second(destination);
      second.WriteAt(0, Bytes{4, 5});
      second.Commit();
    }
    EXPECT_EQ(testing::ReadFile(destination), (Bytes{4, 5}));
    std::vector<std::string> expected = look_alikes;
    expected.push_back(folder);
    expected.push_back(c.file_name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(testing::ListDir(dir.path()), expected);
    for (const std::string& name : look_alikes) {
      EXPECT_EQ(testing::ReadFile(dir / name), Bytes{8}) << name;
    }
  }
}

TEST(WindowsFileTest, NoOtherProgramChangesOrRemovesTheStagingFile) {
  // It is shared for reading only, for the job's own reader past the cache;
  // Windows opens nothing at all on a file that is to be deleted, Wine lets
  // readers in. Neither lets a writer or a remover in.
  testing::ScratchDir dir;
  {
    platform::AtomicFile file(dir / "out.gba");
    file.WriteAt(0, Bytes{1, 2, 3});
    const std::string staging = dir / StagingNameIn(dir.path());
    const DWORD all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const struct {
      const char* name;
      DWORD access;
    } cases[] = {
        {"writing", GENERIC_WRITE},
        {"appending", FILE_APPEND_DATA},
        {"removing or renaming", DELETE},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      OtherProgramsHandle other(staging, c.access, all);
      EXPECT_FALSE(other.valid());
    }
    Bytes read_back;
    file.ReadBack([&read_back](std::span<const uint8_t> bytes) {
      read_back.insert(read_back.end(), bytes.begin(), bytes.end());
    });
    EXPECT_EQ(read_back, (Bytes{1, 2, 3}));
    file.Commit();
  }
  EXPECT_EQ(testing::ReadFile(dir / "out.gba"), (Bytes{1, 2, 3}));
  EXPECT_EQ(testing::ListDir(dir.path()), std::vector<std::string>{"out.gba"});
}

// Sets %TMP% to any UTF-16, even text that is not valid, for one scope.
class WideTmp {
 public:
  explicit WideTmp(const std::wstring& value) {
    ::SetEnvironmentVariableW(L"TMP", value.c_str());
  }
  ~WideTmp() { ::SetEnvironmentVariableW(L"TMP", nullptr); }
};

TEST_F(WindowsJobTest, ATempPathThatIsNoFolderIsRefusedWithItsReason) {
  testing::WriteFile(work_ / "a file", {1});
  const std::string cannot_make = " 폴더에 임시 폴더를 만들 수 없습니다: ";
  const struct {
    const char* name;
    std::wstring tmp;
    std::string error;
  } cases[] = {
      {"the NUL device", L"NUL", "\"NUL\"" + cannot_make + "폴더가 아닙니다"},
      {"the console", L"CON", "\"CON\"" + cannot_make + "폴더가 아닙니다"},
      {"a file", Wide(work_ / "a file"),
       "\"" + (work_ / "a file") + "\\\"" + cannot_make + "폴더가 아닙니다"},
      // A lone surrogate: Windows takes it in a name, UTF-8 has no form for it.
      {"not valid UTF-16", Wide(tmp_.path()) + L"\xD800",
       "\"" + tmp_.path() + "\xEF\xBF\xBD\\\"" + cannot_make +
           "이름이 올바르지 않거나 너무 깁니다"},
  };
  // Never the current directory instead.
  testing::ScratchDir current;
  std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(testing::PathOf(current.path()));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WideTmp tmp(c.tmp);
    try {
      RunPatchJobDetailed(rom_path(), progress_, messages_);
      ADD_FAILURE() << "patched with a temporary directory that is no folder";
    } catch (const IoError& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
    EXPECT_EQ(testing::ListDir(current.path()), std::vector<std::string>{});
    EXPECT_EQ(testing::ListDir(work_.path()),
              (std::vector<std::string>{"a file", "롬.gba"}));
  }
  std::filesystem::current_path(saved);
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
