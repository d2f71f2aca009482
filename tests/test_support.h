#pragma once

// Small fixtures shared by the engine and command-line tests: scratch
// directories, whole-file helpers, hand-built CPF patches and demo ROMs, and
// sinks that record what they are given.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cpf_reference.h"
#include "orbent/patch_job.h"
#include "orbent/sinks.h"
#include "rom_builder.h"

namespace orbent::testing {

using Bytes = std::vector<uint8_t>;

// The system's path separator, which ScratchDir paths end with.
inline constexpr char kSeparator =
    static_cast<char>(std::filesystem::path::preferred_separator);

// The engine's paths are UTF-8 strings; std::filesystem wants them said so,
// or Windows would read them in its ANSI code page. On Windows a long
// absolute path also gets the \\?\ prefix that lifts the 260-character limit.
std::filesystem::path PathOf(const std::string& utf8_path);

// A fresh directory under the system temp directory, removed with its
// content (permissions restored first) when the object goes away.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  // Ends with kSeparator.
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

// Points the temporary directory ($TMPDIR; %TMP% on Windows) somewhere else
// for one scope, for this process and the programs it starts.
class TmpDirOverride {
 public:
  explicit TmpDirOverride(const std::string& dir);
  ~TmpDirOverride();

 private:
  std::string saved_;
  bool had_value_;
};

Bytes ReadFile(const std::string& path);
void WriteFile(const std::string& path, const Bytes& bytes);
bool Exists(const std::string& path);
// Names in a directory, sorted; "." and ".." left out.
std::vector<std::string> ListDir(const std::string& dir);

using fixtures::MakeCpf;
using fixtures::MakeRom;
using fixtures::MakeSpreadCpf;
using TestRecord = fixtures::CpfTestRecord;

// The patched image computed the plain way, without the engine.
Bytes ApplyByHand(const Bytes& patch, const Bytes& image);

// The size of the image that the built-in patch makes, read from it the plain
// way: what an output of the built-in road measures, whatever patch the build
// carries.
uint64_t BuiltInTargetSize();

// Keeps what a job shows. Asked whether to patch a ROM that is not the dump
// the build records, it answers `patch_anyway` (yes unless a test says no),
// so that a test of something else patches its ROM whatever dump the build
// was made from: its output is then the patch applied to that ROM as it is.
class RecordingMessages : public MessageSink {
 public:
  void ShowMessage(const std::string& text) override { texts.push_back(text); }
  bool AskToPatchAnyway(const std::string& finding) override {
    findings.push_back(finding);
    return patch_anyway;
  }
  std::vector<std::string> texts;
  std::vector<std::string> findings;
  bool patch_anyway = true;
};

// A ROM that this build patches without a question: the demo ROM, when the
// build records it (the stand-in) or records no ROM at all; nothing when it
// records a ROM that the tests cannot make (a real patch built with its
// original dump).
std::optional<Bytes> RomTheBuildAccepts();

class RecordingProgress : public ProgressSink {
 public:
  void SetMax(int32_t max) override { maxima.push_back(max); }
  void SetPosition(int32_t position) override { positions.push_back(position); }
  std::vector<int32_t> maxima;
  std::vector<int32_t> positions;
};

// A path to something that is not a regular file, which reading could wait
// on: a FIFO made in `dir`, or on Windows, which has no FIFOs among files,
// the NUL device.
std::string MakeNonRegularFile(const ScratchDir& dir);

// What a program run by RunProgram did.
struct ProgramResult {
  int exit_code;
  std::string out;
  std::string err;
};

// Runs the program `exe` with `args` (UTF-8; the program's name is added),
// its stdout and stderr going to files in `scratch_dir`, which are read and
// removed afterwards. The program inherits this process's environment.
// `in_child` runs in the new process just before the program starts (to set
// limits or the user, or to replace stdout); POSIX only, as Windows makes
// processes without a moment in between.
ProgramResult RunProgram(const std::string& exe, const std::vector<std::string>& args,
                         const std::string& scratch_dir,
                         const std::function<void()>& in_child = {});

#ifdef _WIN32
// A program started by StartProgram and still running, with its standard
// streams on NUL. Ended (TerminateProcess) when the object goes, unless it
// has ended already. Windows only: POSIX tests fork.
class StartedProgram {
 public:
  explicit StartedProgram(void* process) : process_(process) {}
  ~StartedProgram();
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;
  // The process handle, for waiting on it or ending it.
  void* process() const { return process_; }
  // Ends it as Task Manager does and waits until it is gone.
  void Terminate();
  // Waits for it to end; returns its exit code.
  int Wait();

 private:
  void* process_;
};
std::unique_ptr<StartedProgram> StartProgram(const std::string& exe,
                                             const std::vector<std::string>& args);

// How RunProgramWithStreams gives a child one of its standard streams.
enum class ChildStream {
  kFile,        // stdin: NUL; stdout, stderr: a file read back as RunProgram does
  kMissing,     // no handle at all, as some launchers start a program
  kGoneReader,  // a pipe whose reading end is closed before the child starts
};
struct ChildStreams {
  ChildStream in = ChildStream::kFile;
  ChildStream out = ChildStream::kFile;
  ChildStream err = ChildStream::kFile;
  bool detached = false;  // started without a console (DETACHED_PROCESS)
};

// RunProgram with the child's standard streams as `streams` says; what the
// child writes to a stream that is not a file is not kept. Windows only.
ProgramResult RunProgramWithStreams(const std::string& exe,
                                    const std::vector<std::string>& args,
                                    const std::string& scratch_dir,
                                    const ChildStreams& streams);
#endif

#ifndef _WIN32
// Runs the program `exe` with `args` and its stderr on a terminal (stdout to
// /dev/null); returns its exit status and everything it drew on the
// terminal. `in_child` as for RunProgram. POSIX only.
std::pair<int, std::string> RunProgramOnTerminal(
    const std::string& exe, const std::vector<std::string>& args,
    const std::function<void()>& in_child = {});

// In a child process: gives up root's privileges for those of "nobody", so
// permission failures are real (exits with 125 if that fails). Does nothing
// for other users. POSIX only.
void BecomeNobodyIfRoot();

// Runs `body` in a child process, by default without root's privileges (as
// "nobody" when the suite runs as root) so permission failures are real.
// Returns the child's exit code and whatever it wrote through `report`.
// POSIX only: Windows cannot run a part of this program in a new process.
struct ChildResult {
  int exit_code;
  std::string report;
};
ChildResult RunUnprivileged(const std::function<int(std::string& report)>& body,
                            bool drop_privileges = true);

// RunUnprivileged without waiting: the child runs `body` while this process
// goes on, until Wait (or the destructor) waits for it.
class BackgroundChild {
 public:
  explicit BackgroundChild(const std::function<int(std::string& report)>& body,
                           bool drop_privileges = true);
  ~BackgroundChild();
  BackgroundChild(const BackgroundChild&) = delete;
  BackgroundChild& operator=(const BackgroundChild&) = delete;
  ChildResult Wait();

 private:
  int pid_;
  int report_fd_;
};

// Runs the patch job on `rom_path` with RunUnprivileged, after `setup` in
// the child. Exit code 0 with the error's text when the job threw PatchError,
// 1 when it threw nothing.
// `options` as RunPatchJobDetailed takes them: a patch file of the test's
// own in the place of the built-in one, for a test whose outcome hangs on
// the patch's shape.
ChildResult RunJobInChild(const std::string& rom_path, bool drop_privileges = true,
                          const std::function<void()>& setup = {},
                          const PatchJobOptions& options = {});

// What RunJobInChild runs in the child, for a BackgroundChild.
std::function<int(std::string& report)> PatchJobBody(
    const std::string& rom_path, const std::function<void()>& setup = {},
    const PatchJobOptions& options = {});
#endif

// Makes nested directories under `base` (which must exist, or be created
// as the first level) until the path is `length` bytes long; returns it with
// a trailing kSeparator, or "" on failure.
std::string DeepDirectory(std::string base, size_t length);

// A world-traversable scratch directory, for files the unprivileged child
// must reach.
void OpenUpForEveryone(const std::string& path);

}  // namespace orbent::testing
