// File-system faults on the patch road: each case states what the user is
// told and checks that the ROM, an earlier output and the temporary
// directory come through as they should.

#if defined(__SANITIZE_ADDRESS__)
#define ORBENT_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORBENT_UNDER_ASAN 1
#endif
#endif
#ifndef ORBENT_UNDER_ASAN
#define ORBENT_UNDER_ASAN 0
#endif
#if ORBENT_UNDER_ASAN
// The sanitizer's allocator counts what it has handed out; gcc ships no
// header for this part of its interface.
#include <cstddef>
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>
#endif

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "job_scene.h"
#include "orbent/errors.h"
#include "orbent/patch_job.h"
#include "orbent/patch_store.h"
#include "platform_files.h"
#include "test_support.h"

namespace orbent {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::PathOf;

#ifdef EDQUOT
constexpr int kQuotaExceeded = EDQUOT;
#else
constexpr int kQuotaExceeded = ENOSPC;  // Windows' C library has no EDQUOT
#endif

constexpr const char* kBracketedRomName = "rom [1].gba";
const Bytes kEarlierOutput = {9, 9, 9};

// Also notes what lies beside the ROM while each message is on screen.
class ListingMessages : public testing::RecordingMessages {
 public:
  explicit ListingMessages(std::string dir) : dir_(std::move(dir)) {}
  void ShowMessage(const std::string& text) override {
    RecordingMessages::ShowMessage(text);
    listings.push_back(testing::ListDir(dir_));
  }
  std::vector<std::vector<std::string>> listings;

 private:
  std::string dir_;
};

class FaultTest : public ::testing::Test, protected testing::JobScene {
 protected:
  FaultTest() : JobScene(kBracketedRomName, 1 << 20) {}

  testing::RecordingProgress progress_;
  ListingMessages messages_{work_.path()};
};

// Fails every `operation` on a path that contains `path_part`.
platform::FaultHook FailOn(std::string operation, std::string path_part, int error) {
  return [=](std::string_view op, const std::string& path) {
    return op == operation && path.find(path_part) != std::string::npos ? error : 0;
  };
}

// Runs `action` before the first `operation` on a path containing `path_part`.
platform::FaultHook DoBefore(std::string operation, std::string path_part,
                             std::function<void()> action) {
  auto done = std::make_shared<bool>(false);
  return [=](std::string_view op, const std::string& path) {
    if (!*done && op == operation && path.find(path_part) != std::string::npos) {
      *done = true;
      action();
    }
    return 0;
  };
}

// Both hooks, in turn.
platform::FaultHook Both(platform::FaultHook first, platform::FaultHook second) {
  return [=](std::string_view op, const std::string& path) {
    int fault = first(op, path);
    return fault != 0 ? fault : second(op, path);
  };
}

// Takes the road of file systems that cannot make a file without a name.
platform::FaultHook HiddenNameRoad() { return FailOn("create-unnamed", "", EOPNOTSUPP); }

// The temporary patch lives in a folder with a random name; in an expected
// error this stands for any path to it.
constexpr std::string_view kAnyTempPatch = "<temporary patch>";

// ".../orbent-patcher-XXXXXX/marlock0.9.cpf", six or more letters or digits
// in place of the X's.
bool IsTempPatchPath(std::string_view path) {
  constexpr std::string_view kFile = "marlock0.9.cpf";
  constexpr std::string_view kFolderStart = "orbent-patcher-";
  if (!path.ends_with(kFile)) return false;
  path.remove_suffix(kFile.size());
  if (path.empty() || (path.back() != '/' && path.back() != '\\')) return false;
  path.remove_suffix(1);
  size_t separator = path.find_last_of("/\\");
  if (separator == std::string_view::npos) return false;
  std::string_view folder = path.substr(separator + 1);
  if (!folder.starts_with(kFolderStart)) return false;
  folder.remove_prefix(kFolderStart.size());
  return folder.size() >= 6 && std::all_of(folder.begin(), folder.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                  (c >= 'A' && c <= 'Z');
         });
}

bool ErrorMatches(std::string_view error, std::string_view expected) {
  size_t at = expected.find(kAnyTempPatch);
  if (at == std::string_view::npos) return error == expected;
  std::string_view before = expected.substr(0, at);
  std::string_view after = expected.substr(at + kAnyTempPatch.size());
  return error.size() > before.size() + after.size() && error.starts_with(before) &&
         error.ends_with(after) &&
         IsTempPatchPath(
             error.substr(before.size(), error.size() - before.size() - after.size()));
}

struct FaultCase {
  const char* name;
  std::function<platform::FaultHook(const std::string& rom)> hook;
  // What the user is told: the error text, with kAnyTempPatch where the
  // temporary patch is named, or empty when the job ends with the wrong-ROM
  // message instead.
  std::string error;
  bool rom_survives = true;
};

TEST_F(FaultTest, FailuresLeaveNothingBehind) {
  const std::string kDir = work_.path();
  const std::string kOut = kDir + "모라비네 (K) [v0.9].gba";
  const std::string kTempPatch(kAnyTempPatch);

  const std::string kOutput = std::string(PatchedRomFileName);
  const FaultCase cases[] = {
      {"disk full writing the temporary patch",
       [](const std::string&) { return FailOn("write", "marlock0.9.cpf", ENOSPC); },
       "\"" + kTempPatch + "\" 파일에 쓸 수 없습니다: 디스크 공간이 부족합니다"},
      {"disk full making the output",
       [&](const std::string&) { return FailOn("write", kOutput, ENOSPC); },
       "\"" + kOut + "\" 파일에 쓸 수 없습니다: 디스크 공간이 부족합니다"},
      {"disk full making the output under a hidden name",
       [&](const std::string&) {
         return Both(HiddenNameRoad(), FailOn("write", kOutput, kQuotaExceeded));
       },
       "\"" + kOut + "\" 파일에 쓸 수 없습니다: 디스크 공간이 부족합니다"},
      {"flush to disk fails",
       [&](const std::string&) { return FailOn("sync", kOutput, EIO); },
       "\"" + kOut + "\" 파일에 쓸 수 없습니다: 입출력 오류 5 (Input/output error)"},
      {"putting the output in place fails",
       [&](const std::string&) { return FailOn("commit", kOutput, EIO); },
       "\"" + kOut + "\" 파일을 바꿀 수 없습니다: 입출력 오류 5 (Input/output error)"},
      {"putting the output in place fails on the hidden-name road",
       [&](const std::string&) {
         return Both(HiddenNameRoad(), FailOn("commit", kOutput, EIO));
       },
       "\"" + kOut + "\" 파일을 바꿀 수 없습니다: 입출력 오류 5 (Input/output error)"},
      {"temporary patch cannot be created",
       [](const std::string&) { return FailOn("create", "marlock0.9.cpf", EACCES); },
       "\"" + kTempPatch + "\" 파일을 만들 수 없습니다: 접근이 거부되었습니다"},
      {"output directory refuses new files",
       [&](const std::string&) { return FailOn("create", kOutput, EACCES); },
       "\"" + kDir + "\" 폴더에 파일을 만들 수 없습니다: 접근이 거부되었습니다"},
      {"too many open files",
       [&](const std::string&) { return FailOn("create", kOutput, EMFILE); },
       "\"" + kDir + "\" 폴더에 파일을 만들 수 없습니다: 열린 파일이 너무 많습니다"},
      {"ROM cannot be read",
       [](const std::string& rom) { return FailOn("read", rom, EIO); }, ""},
      {"ROM is rewritten in place while it is copied",
       [&](const std::string& rom) {
         return DoBefore("create", kOutput, [rom] {
           testing::WriteFile(rom, testing::MakeRom("OTHERGAME", 1 << 20));
         });
       },
       "", false},
  };

  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteFile(rom_path(), rom_);
    testing::WriteFile(output_path(), kEarlierOutput);
    messages_.texts.clear();
    messages_.listings.clear();
    platform::SetFaultHookForTesting(c.hook(rom_path()));
    std::string error;
    try {
      RunPatchJobDetailed(rom_path(), progress_, messages_);
    } catch (const PatchError& e) {
      error = e.what();
    }
    platform::SetFaultHookForTesting({});

    if (c.error.empty()) {
      EXPECT_EQ(error, "");
      EXPECT_EQ(messages_.texts,
                std::vector<std::string>{"잘못된 롬파일을 선택하셨습니다."});
      // The hidden copy is gone before the user reads the message.
      EXPECT_EQ(messages_.listings,
                (std::vector<std::vector<std::string>>{
                    {kBracketedRomName, std::string(PatchedRomFileName)}}));
    } else {
      EXPECT_TRUE(ErrorMatches(error, c.error))
          << "error: " << error << "\nexpected: " << c.error;
    }
    EXPECT_EQ(testing::ReadFile(output_path()), kEarlierOutput);
    EXPECT_TRUE(testing::ListDir(tmp_.path()).empty());
    std::vector<std::string> expected_names = {std::string(PatchedRomFileName)};
    if (testing::Exists(rom_path()))
      expected_names.insert(expected_names.begin(), kBracketedRomName);
    EXPECT_EQ(testing::ListDir(work_.path()), expected_names);
    if (c.rom_survives) {
      EXPECT_EQ(testing::ReadFile(rom_path()), rom_);
    }
  }
}

TEST_F(FaultTest, RomRenamedOrRemovedOnceOpenedIsPatchedFromTheCheckedBytes) {
  const Bytes expected =
      testing::ApplyByHand(Bytes(EmbeddedPatch().begin(), EmbeddedPatch().end()), rom_);
  const std::pair<const char*, std::function<void(const std::string&)>> cases[] = {
      {"removed", [](const std::string& rom) { fs::remove(PathOf(rom)); }},
  // Windows replaces no file that a program has open, so there the ROM
  // cannot be replaced while the job reads it.
#ifndef _WIN32
      {"replaced by another game",
       [](const std::string& rom) {
         testing::WriteFile(rom + ".new", testing::MakeRom("OTHERGAME", 1 << 20));
         fs::rename(PathOf(rom + ".new"), PathOf(rom));
       }},
#endif
  };
  for (const auto& [name, change] : cases) {
    SCOPED_TRACE(name);
    testing::WriteFile(rom_path(), rom_);
    std::string rom = rom_path();
    platform::SetFaultHookForTesting(DoBefore("create", std::string(PatchedRomFileName),
                                              [&change = change, rom] { change(rom); }));
    EXPECT_EQ(RunPatchJobDetailed(rom_path(), progress_, messages_).outcome,
              PatchJobOutcome::Finished);
    EXPECT_TRUE(testing::ReadFile(output_path()) == expected);
  }
}

#ifndef _WIN32
// Windows has no file-size limit to set on a process; its "Disk full" is
// mapped from ERROR_DISK_FULL (platform_files_win_test).
TEST_F(FaultTest, FileSizeLimitEndsAsDiskFull) {
  // A real failing write: the kernel refuses to grow a file past the limit,
  // and would end the process with SIGXFSZ unless the engine ignores it.
  const std::pair<const char*, rlim_t> cases[] = {
      {"limit below the ROM: the copy fails", 6 << 20},
      {"limit below the target: growing fails", 10 << 20},
  };
  testing::WriteFile(rom_path(), testing::MakeRom("MARLOCKVESTA", 8 << 20));
  // A patch that grows the 8 MiB ROM to 12 MiB, a record at each end, so that
  // the limits fall where the cases say whatever patch the build carries.
  testing::ScratchDir patches;
  PatchJobOptions options;
  options.patch_path = patches / "grow.cpf";
  testing::WriteFile(
      options.patch_path,
      testing::MakeCpf(12 << 20, {{0xC0, {1, 2, 3}}, {(12 << 20) - 3, {4, 5, 6}}}));
  for (const auto& [name, limit_bytes] : cases) {
    SCOPED_TRACE(name);
    testing::ChildResult child = testing::RunJobInChild(
        rom_path(), false,
        [limit_bytes = limit_bytes] {
          rlimit limit{limit_bytes, limit_bytes};
          ::setrlimit(RLIMIT_FSIZE, &limit);
        },
        options);
    EXPECT_EQ(child.exit_code, 0);
    EXPECT_EQ(child.report, "\"" + output_path() +
                                "\" 파일에 쓸 수 없습니다: 디스크 공간이 부족합니다");
    EXPECT_EQ(testing::ListDir(work_.path()),
              std::vector<std::string>{kBracketedRomName});
    EXPECT_TRUE(testing::ListDir(tmp_.path()).empty());
  }
}

// AddressSanitizer installs its handlers for the crash signals before main.
constexpr bool kSanitizerTakesCrashes = ORBENT_UNDER_ASAN;

// Windows has no signals. Ctrl+C reaches a console program through its
// control handler, which removes the same files.
TEST_F(FaultTest, InterruptionsLeaveNothingBehind) {
  struct InterruptCase {
    std::string name;
    int signal_number;
    const char* moment;  // the operation on the output before which it comes
    bool hidden_name_road;
    // Sent to the process and taken by a thread other than the job's, which
    // stops where it is: the window's toolkit runs threads of its own.
    bool in_another_thread = false;
  };
  std::vector<InterruptCase> cases = {
      {"Ctrl+C while writing", SIGINT, "write", false},
      {"kill while writing", SIGTERM, "write", false},
      {"terminal closed while flushing", SIGHUP, "sync", false},
      {"kill while writing under a hidden name", SIGTERM, "write", true},
      {"kill while putting in place under a hidden name", SIGTERM, "commit", true},
      {"kill taken by another thread", SIGTERM, "write", false, true},
      {"Ctrl+\\ taken by another thread under a hidden name", SIGQUIT, "write", true,
       true},
  };
  // Every other signal whose default action ends the process, the ones that
  // dump core and the real-time ones too, while the private folder and the
  // staging file exist.
  std::vector<std::pair<const char*, int>> ending = {
      {"SIGQUIT (Ctrl+\\)", SIGQUIT},
      {"SIGUSR1", SIGUSR1},
      {"SIGUSR2", SIGUSR2},
      {"SIGALRM", SIGALRM},
      {"SIGVTALRM", SIGVTALRM},
      {"SIGPROF", SIGPROF},
      {"SIGPWR", SIGPWR},
      {"SIGPIPE", SIGPIPE},
      {"SIGXCPU", SIGXCPU},
      {"SIGIO", SIGIO},
      {"SIGSTKFLT", SIGSTKFLT},
      {"SIGSYS", SIGSYS},
      {"SIGTRAP", SIGTRAP},
      {"SIGILL", SIGILL},
      {"SIGABRT", SIGABRT},
      {"SIGRTMIN", SIGRTMIN},
      {"SIGRTMIN+5", SIGRTMIN + 5},
      {"SIGRTMAX", SIGRTMAX},
  };
  // Under AddressSanitizer these are its own, and a handler someone else
  // installed stays theirs.
  if (!kSanitizerTakesCrashes) {
    ending.insert(ending.end(),
                  {{"SIGSEGV", SIGSEGV}, {"SIGBUS", SIGBUS}, {"SIGFPE", SIGFPE}});
  }
  for (const auto& [name, signal_number] : ending) {
    cases.push_back({name, signal_number, "write", false});
  }

  for (const InterruptCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteFile(output_path(), kEarlierOutput);
    testing::ChildResult child = testing::RunJobInChild(rom_path(), false, [&] {
      rlimit no_core{0, 0};  // the signals that dump core need not
      ::setrlimit(RLIMIT_CORE, &no_core);
      std::function<void()> interrupt = [&] { ::raise(c.signal_number); };
      if (c.in_another_thread) {
        std::thread([] {
          for (;;) ::pause();
        }).detach();
        interrupt = [&] {
          sigset_t all;
          sigfillset(&all);
          ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
          ::kill(::getpid(), c.signal_number);
          for (;;) ::pause();  // until the other thread has ended the process
        };
      }
      platform::FaultHook hook = DoBefore(c.moment, output_path(), interrupt);
      platform::SetFaultHookForTesting(c.hidden_name_road ? Both(HiddenNameRoad(), hook)
                                                          : hook);
    });
    EXPECT_EQ(child.exit_code, 128 + c.signal_number) << child.report;
    EXPECT_EQ(
        testing::ListDir(work_.path()),
        (std::vector<std::string>{kBracketedRomName, std::string(PatchedRomFileName)}));
    EXPECT_EQ(testing::ReadFile(output_path()), kEarlierOutput);
    EXPECT_TRUE(testing::ListDir(tmp_.path()).empty());
  }
}

#endif  // !_WIN32

TEST_F(FaultTest, HiddenNameRoadPatchesLikeTheUnnamedOne) {
  platform::SetFaultHookForTesting(HiddenNameRoad());
  for (int run = 0; run < 2; ++run) {  // once new, once replacing
    messages_.texts.clear();
    EXPECT_EQ(RunPatchJobDetailed(rom_path(), progress_, messages_).outcome,
              PatchJobOutcome::Finished);
    EXPECT_EQ(testing::ReadFile(output_path()).size(), testing::BuiltInTargetSize());
    EXPECT_EQ(
        testing::ListDir(work_.path()),
        (std::vector<std::string>{kBracketedRomName, std::string(PatchedRomFileName)}));
  }
}

TEST_F(FaultTest, UnwritableTempDirectoryIsAnAccessErrorEvenForRoot) {
#ifdef _WIN32
  GTEST_SKIP() << "a Windows directory is made unwritable by its access list, which "
                  "Wine, where this suite runs, does not enforce";
#else
  testing::OpenUpForEveryone(work_.path());
  ::chmod(tmp_.path().c_str(), 0555);
  testing::ChildResult child = testing::RunJobInChild(rom_path());
  EXPECT_EQ(child.exit_code, 0) << child.report;
  EXPECT_EQ(child.report,
            "\"" + tmp_.path() +
                "\" 폴더에 임시 폴더를 만들 수 없습니다: 접근이 거부되었습니다");
  EXPECT_EQ(testing::ListDir(work_.path()), std::vector<std::string>{kBracketedRomName});
#endif
}

TEST_F(FaultTest, PlantedLinksInTheTempDirectoryAreNeverWrittenThrough) {
#ifdef _WIN32
  GTEST_SKIP()
      << "Wine, where this suite runs, makes no symbolic links for root; the "
         "Windows layer creates its files with CREATE_NEW, which never follows one";
#else
  // Someone else expects the patch under its old fixed name, or guesses at
  // the private directory's name.
  std::string victim = work_ / "victim";
  testing::WriteFile(victim, {1, 2, 3});
  for (const char* name :
       {"marlock0.9.cpf", "orbent-patcher-", "orbent-patcher-XXXXXX"}) {
    ASSERT_EQ(::symlink(victim.c_str(), (tmp_ / name).c_str()), 0);
  }
  ASSERT_EQ(RunPatchJobDetailed(rom_path(), progress_, messages_).outcome,
            PatchJobOutcome::Finished);
  EXPECT_EQ(testing::ReadFile(victim), (Bytes{1, 2, 3}));
  EXPECT_EQ(testing::ListDir(tmp_.path()),
            (std::vector<std::string>{"marlock0.9.cpf", "orbent-patcher-",
                                      "orbent-patcher-XXXXXX"}));
#endif
}

TEST_F(FaultTest, UnusualNamesWork) {
  const char* names[] = {"롬 파일.gba",
                         "  two  spaces  .gba",
                         "[a] (b) {c}.gba",
                         "-starts-with-dash.gba",
#ifdef _WIN32
                         "it's 'quoted' & %PATH%.gba",  // a Windows name cannot hold '"'
#else
                         "it's \"quoted\" & $HOME.gba",
#endif
                         "no extension"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    std::string sub = work_ / (std::string("dir ") + name);
    ASSERT_TRUE(fs::create_directory(PathOf(sub)));
    std::string rom = sub + "/" + name;
    testing::WriteFile(rom, rom_);
    messages_.texts.clear();
    PatchJobResult result = RunPatchJobDetailed(rom, progress_, messages_);
    EXPECT_EQ(result.outcome, PatchJobOutcome::Finished);
    EXPECT_EQ(result.output_path, sub + "/" + std::string(PatchedRomFileName));
    EXPECT_EQ(testing::ReadFile(result.output_path).size(), testing::BuiltInTargetSize());
    EXPECT_EQ(testing::ListDir(sub).size(), 2u);
  }
}

TEST_F(FaultTest, VeryLongPaths) {
  // Everything is made relative to the output's directory, so a ROM that can
  // be opened at all can be patched, however close its path is to PATH_MAX.
#ifdef _WIN32
  // Windows: far past MAX_PATH (260). Wine, which runs this suite, keeps
  // each path within Linux's PATH_MAX together with its prefix's own path.
  const size_t lengths[] = {300, 3000};
#else
  const size_t lengths[] = {3900, 4060};
#endif
  for (size_t length : lengths) {
    SCOPED_TRACE(length);
    std::string deep =
        testing::DeepDirectory(work_ / (std::to_string(length) + "/"), length);
    ASSERT_FALSE(deep.empty());
    testing::WriteFile(deep + "r.gba", rom_);
    EXPECT_EQ(RunPatchJobDetailed(deep + "r.gba", progress_, messages_).outcome,
              PatchJobOutcome::Finished);
    EXPECT_EQ(testing::ListDir(deep),
              (std::vector<std::string>{"r.gba", std::string(PatchedRomFileName)}));
  }

  // A file name longer than the system allows cannot be the ROM.
  messages_.texts.clear();
  EXPECT_EQ(
      RunPatchJobDetailed(work_ / (std::string(300, 'n') + ".gba"), progress_, messages_)
          .outcome,
      PatchJobOutcome::WrongRom);
  EXPECT_TRUE(testing::ListDir(tmp_.path()).empty());
}

size_t OpenDescriptors() {
#ifdef _WIN32
  DWORD count = 0;
  ::GetProcessHandleCount(::GetCurrentProcess(), &count);
  return count;
#else
  size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
#endif
}

#ifndef _WIN32
// Bytes handed out by malloc and not yet freed. Resident memory would be a
// poor measure: the allocator keeps freed blocks for reuse. AddressSanitizer
// brings an allocator of its own, which glibc's mallinfo2 knows nothing of.
size_t AllocatedBytes() {
#if ORBENT_UNDER_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  struct mallinfo2 info = ::mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}
#endif

TEST_F(FaultTest, ManyJobsLeaveNothingOver) {
  // Every road, in rounds of 25 jobs: mostly a small patch on a small ROM,
  // to keep the run short, with the built-in patch, a wrong ROM and a failed
  // write mixed in. A road opens, maps and frees the same things whatever
  // the sizes, so fifty jobs show what a thousand would: a descriptor, a
  // file or 64 bytes of memory kept by each.
  constexpr int kJobs = 50;
  testing::WriteFile(rom_path(), testing::MakeRom("MARLOCKVESTA", 4096));
  std::string small_patch = work_ / "small.cpf";
  testing::WriteFile(small_patch, testing::MakeCpf(8192, {{0x200, Bytes(300, 7)}}));
  std::string other = work_ / "other.gba";
  testing::WriteFile(other, testing::MakeRom("OTHER", 4096));
  PatchJobOptions small;
  small.patch_path = small_patch;

  auto run_jobs = [&](int count) {
    for (int i = 0; i < count; ++i) {
      if (i % 25 == 0) {
        EXPECT_EQ(RunPatchJobDetailed(rom_path(), progress_, messages_).outcome,
                  PatchJobOutcome::Finished);
      } else if (i % 10 == 1) {
        EXPECT_EQ(RunPatchJobDetailed(other, progress_, messages_, small).outcome,
                  PatchJobOutcome::WrongRom);
      } else if (i % 10 == 2) {
        platform::SetFaultHookForTesting(
            FailOn("write", std::string(PatchedRomFileName), ENOSPC));
        EXPECT_THROW(RunPatchJobDetailed(rom_path(), progress_, messages_, small),
                     IoError);
        platform::SetFaultHookForTesting({});
      } else {
        EXPECT_EQ(RunPatchJobDetailed(rom_path(), progress_, messages_, small).outcome,
                  PatchJobOutcome::Finished);
      }
      messages_.texts.clear();
      messages_.listings.clear();
      progress_ = {};
    }
  };
  run_jobs(25);  // warm up allocator and caches
  size_t fds = OpenDescriptors();
#ifdef _WIN32
  // Windows' C library tells nothing about its heap; the handles are counted.
  run_jobs(kJobs);
  EXPECT_EQ(OpenDescriptors(), fds);
#else
  size_t allocated = AllocatedBytes();
  run_jobs(kJobs);
  EXPECT_EQ(OpenDescriptors(), fds);
  EXPECT_LT(AllocatedBytes(), allocated + kJobs * 64)
      << "allocated memory grew from " << allocated << " bytes";
#endif
  EXPECT_TRUE(testing::ListDir(tmp_.path()).empty());
  EXPECT_EQ(testing::ListDir(work_.path()),
            (std::vector<std::string>{"other.gba", kBracketedRomName, "small.cpf",
                                      std::string(PatchedRomFileName)}));
}

}  // namespace
}  // namespace orbent
