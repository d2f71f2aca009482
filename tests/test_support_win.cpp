// The parts of the test support that are Win32 calls.

#include <windows.h>

#include <algorithm>
#include <optional>
#include <random>
#include <stdexcept>

#include "test_support.h"
#include "utf16_win.h"

namespace orbent::testing {
namespace fs = std::filesystem;
namespace {

// Taken before any test points %TMP% elsewhere.
const fs::path kScratchBase = fs::temp_directory_path();

// Broken UTF-8 throws instead of reaching a Win32 call as an altered string, so a bad literal in a
// test shows up as invalid_argument with its text.
std::wstring Wide(const std::string& utf8) {
  std::optional<std::wstring> wide = Utf8ToUtf16(utf8);
  if (!wide) throw std::invalid_argument("not UTF-8: " + utf8);
  return *wide;
}

std::string Utf8(const std::wstring& wide) {
  std::optional<std::string> utf8 = Utf16ToUtf8(wide);
  if (!utf8) throw std::invalid_argument("not UTF-16");
  return *utf8;
}

std::string Slurp(const std::string& path) {
  Bytes bytes = ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// One argument as the C runtime's parser reads it back: in quotes when it
// is empty or has blanks or quotes, with the backslashes before a quote
// doubled.
std::wstring Quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    // A backslash's meaning depends on what follows the run, so runs are only counted here and
    // written out once the next character is known.
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Before a quote, a run of n becomes 2n+1: the pairs read back as n backslashes and the odd
    // one escapes the quote. So a"b becomes "a\"b", and one backslash before a quote becomes
    // three. Before any other character the run is copied as it is.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

// An inheritable handle for a child's standard stream.
HANDLE OpenForChild(const std::wstring& path, DWORD access, DWORD disposition) {
  // The TRUE makes the handle inheritable; without it the child would not receive the handle that
  // StartChild names as its stream.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE handle = ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                &inherit, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    throw std::runtime_error("cannot open a child's stream");
  return handle;
}

// Removes `dir` (a \\?\ path, ending without a separator) and everything in
// it, read-only files included. Win32 calls rather than std::filesystem,
// whose directory reading cannot take a \\?\ path.
void RemoveTree(const std::wstring& dir) {
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW((dir + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    // Failures to delete are ignored throughout, so cleanup removes as much as it can and never
    // throws, which matters because a destructor calls it.
    do {
      std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring path = dir + L"\\" + name;
      ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      // These attributes were read before the reset above, so they still tell a directory from a
      // file. A link to a directory is not entered, since that would empty its target; only the
      // link itself is removed.
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
          !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        RemoveTree(path);
      } else if (!::DeleteFileW(path.c_str())) {
        ::RemoveDirectoryW(path.c_str());  // a link to a directory
      }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
  }
  ::RemoveDirectoryW(dir.c_str());
}

}  // namespace

// Turns a test's UTF-8 path into one that Win32 and std::filesystem accept, adding the long-path
// prefix only when it is needed.
fs::path PathOf(const std::string& utf8_path) {
  std::wstring wide = Wide(utf8_path);
  // Windows does not normalise a path after \\?\, so forward slashes must be gone before the
  // prefix is added.
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  // Directories already stop short of MAX_PATH, at 248 characters.
  constexpr size_t kShortPathLimit = 240;
  // Only a path such as C:\dir can take this prefix; relative and UNC paths keep their form at any
  // length. A 245-character drive path grows to 249 with the four characters added.
  bool drive_absolute = wide.size() > 2 && wide[1] == L':' && wide[2] == L'\\';
  if (drive_absolute && wide.size() >= kShortPathLimit) wide = L"\\\\?\\" + wide;
  return fs::path(wide);
}

ScratchDir::ScratchDir() {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path dir = kScratchBase / (L"orbent-test-" + std::to_wstring(random()));
    // False means that the name is already taken, and the loop draws another number. Other
    // failures throw from create_directory itself.
    if (fs::create_directory(dir)) {
      // The stored path ends with a separator, so a file name can be appended directly, as
      // RunProgram does with its scratch directory.
      path_ = Utf8(dir.wstring()) + kSeparator;
      return;
    }
  }
  throw std::runtime_error("no fresh scratch directory");
}

ScratchDir::~ScratchDir() {
  // RemoveTree needs the prefix and no trailing separator. PathOf adds the prefix to long paths
  // only, so it is added here for the others, letting files nested beyond MAX_PATH be reached too.
  std::wstring dir = PathOf(path_).wstring();
  while (!dir.empty() && dir.back() == L'\\') dir.pop_back();
  if (dir.rfind(L"\\\\?\\", 0) != 0) dir = L"\\\\?\\" + dir;
  RemoveTree(dir);
}

TmpDirOverride::TmpDirOverride(const std::string& dir) {
  // GetTempPathW reads %TMP% first.
  std::wstring old(32767, L'\0');
  // A length of zero counts as no earlier value, and the destructor then removes the variable
  // instead of restoring it.
  DWORD length = ::GetEnvironmentVariableW(L"TMP", old.data(), 32767);
  had_value_ = length > 0;
  // The buffer is far longer than the value, so it is cut to the length returned, which excludes
  // the terminator.
  if (had_value_) saved_ = Utf8(old.substr(0, length));
  ::SetEnvironmentVariableW(L"TMP", Wide(dir).c_str());
}

// A null value deletes the variable. The temporary wide string lives until the call has returned,
// so its pointer stays valid.
TmpDirOverride::~TmpDirOverride() {
  ::SetEnvironmentVariableW(L"TMP", had_value_ ? Wide(saved_).c_str() : nullptr);
}

// FindFirstFileW rather than std::filesystem: the C library's directory
// reading underneath the latter cannot take a \\?\ path.
std::vector<std::string> ListDir(const std::string& dir) {
  std::wstring pattern = PathOf(dir).wstring();
  if (!pattern.empty() && pattern.back() != L'\\') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
  // An ordinary directory with no files still yields "." and "..", so an invalid handle here is
  // reported as a failure, not as an empty list.
  if (search == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot list " + dir);
  std::vector<std::string> names;
  do {
    std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(Utf8(name));
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  // The order of enumeration depends on the file system; sorting by UTF-8 bytes lets tests compare
  // against a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

// NUL names the null device whatever the current directory is, so nothing has to be created in the
// scratch directory.
std::string MakeNonRegularFile(const ScratchDir&) { return "NUL"; }

namespace {

// Starts `exe` with `args` and the given standard streams (a null handle
// for none), which are closed here; throws when it cannot be started.
PROCESS_INFORMATION StartChild(const std::string& exe,
                               const std::vector<std::string>& args, HANDLE in,
                               HANDLE out, HANDLE err, DWORD creation_flags = 0) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // Without this flag the three handles below would be ignored.
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  std::wstring program = Wide(exe);
  // The program's own name comes first, because the child's runtime takes the first token as
  // argv[0].
  std::wstring command_line = Quoted(program);
  for (const std::string& arg : args) command_line += L" " + Quoted(Wide(arg));
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line, hence the mutable buffer. The TRUE lets the
  // child inherit the stream handles.
  BOOL started =
      ::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                       creation_flags, nullptr, nullptr, &startup, &process);
  // Done before the result is checked, so the handles are closed on failure too. Callers must pass
  // three distinct handles and not use them afterwards.
  for (HANDLE handle : {in, out, err}) {
    if (handle != nullptr) ::CloseHandle(handle);
  }
  if (!started) throw std::runtime_error("cannot start " + exe);
  ::CloseHandle(process.hThread);
  // The process handle stays open and belongs to the caller.
  return process;
}

}  // namespace

// Runs the program to its end with its output sent to files, not pipes, so a child that writes a
// lot cannot block on a full pipe while this waits for it.
ProgramResult RunProgram(const std::string& exe, const std::vector<std::string>& args,
                         const std::string& scratch_dir,
                         const std::function<void()>& in_child) {
  if (in_child) throw std::logic_error("RunProgram: in_child is POSIX only");
  std::string out_path = scratch_dir + "stdout.txt";
  std::string err_path = scratch_dir + "stderr.txt";
  PROCESS_INFORMATION process =
      StartChild(exe, args, OpenForChild(L"NUL", GENERIC_READ, OPEN_EXISTING),
                 OpenForChild(Wide(out_path), GENERIC_WRITE, CREATE_ALWAYS),
                 OpenForChild(Wide(err_path), GENERIC_WRITE, CREATE_ALWAYS));
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exit_code = 0;
  ::GetExitCodeProcess(process.hProcess, &exit_code);
  ::CloseHandle(process.hProcess);

  // The cast turns large codes negative: an exit with 0xC0000005 is reported as -1073741819.
  ProgramResult result{static_cast<int>(exit_code), Slurp(out_path), Slurp(err_path)};
  fs::remove(PathOf(out_path));
  fs::remove(PathOf(err_path));
  return result;
}

namespace {

// The writing end of a pipe that no one reads: its reading end is closed.
HANDLE PipeWithoutReader() {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE reader = nullptr;
  HANDLE writer = nullptr;
  if (!::CreatePipe(&reader, &writer, &inherit, 0)) {
    throw std::runtime_error("cannot make a pipe");
  }
  ::CloseHandle(reader);
  // With the reader gone, a write through this handle fails instead of waiting, which is how a
  // test gives the child a broken output stream.
  return writer;
}

// The file, access and disposition matter for kFile only. The null for kMissing is passed on as
// the stream, and StartChild skips it when closing.
HANDLE ChildHandle(ChildStream stream, const std::wstring& file, DWORD access,
                   DWORD disposition) {
  switch (stream) {
    case ChildStream::kFile:
      return OpenForChild(file, access, disposition);
    case ChildStream::kMissing:
      return nullptr;
    case ChildStream::kGoneReader:
      return PipeWithoutReader();
  }
  return nullptr;
}

}  // namespace

ProgramResult RunProgramWithStreams(const std::string& exe,
                                    const std::vector<std::string>& args,
                                    const std::string& scratch_dir,
                                    const ChildStreams& streams) {
  std::string out_path = scratch_dir + "stdout.txt";
  std::string err_path = scratch_dir + "stderr.txt";
  HANDLE in = ChildHandle(streams.in, L"NUL", GENERIC_READ, OPEN_EXISTING);
  HANDLE out = ChildHandle(streams.out, Wide(out_path), GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE err = ChildHandle(streams.err, Wide(err_path), GENERIC_WRITE, CREATE_ALWAYS);
  PROCESS_INFORMATION process =
      StartChild(exe, args, in, out, err, streams.detached ? DETACHED_PROCESS : 0);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exit_code = 0;
  ::GetExitCodeProcess(process.hProcess, &exit_code);
  ::CloseHandle(process.hProcess);

  ProgramResult result{static_cast<int>(exit_code), "", ""};
  // Only kFile created a file to read and remove; for the other kinds the result keeps its empty
  // string.
  if (streams.out == ChildStream::kFile) {
    result.out = Slurp(out_path);
    fs::remove(PathOf(out_path));
  }
  if (streams.err == ChildStream::kFile) {
    result.err = Slurp(err_path);
    fs::remove(PathOf(err_path));
  }
  return result;
}

std::unique_ptr<StartedProgram> StartProgram(const std::string& exe,
                                             const std::vector<std::string>& args) {
  PROCESS_INFORMATION process =
      StartChild(exe, args, OpenForChild(L"NUL", GENERIC_READ, OPEN_EXISTING),
                 OpenForChild(L"NUL", GENERIC_WRITE, OPEN_EXISTING),
                 OpenForChild(L"NUL", GENERIC_WRITE, OPEN_EXISTING));
  // The object takes over the process handle and the program keeps running; destroying the object
  // ends it.
  return std::make_unique<StartedProgram>(process.hProcess);
}

// The handle must stay open until Terminate has finished waiting on it.
StartedProgram::~StartedProgram() {
  Terminate();
  ::CloseHandle(process_);
}

// TerminateProcess only starts the ending, so the wait makes sure that the process is gone on
// return.
void StartedProgram::Terminate() {
  ::TerminateProcess(process_, 1);  // fails harmlessly once it has ended
  ::WaitForSingleObject(process_, INFINITE);
}

// The handle stays open, so this can be called again, and after Terminate it gives 1 if that call
// ended the program.
int StartedProgram::Wait() {
  ::WaitForSingleObject(process_, INFINITE);
  DWORD exit_code = 0;
  ::GetExitCodeProcess(process_, &exit_code);
  return static_cast<int>(exit_code);
}

}  // namespace orbent::testing
