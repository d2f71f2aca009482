#include "output_clash.h"

#include <vector>

#include "fault_injection.h"
#include "orbent/errors.h"
#include "same_name.h"

namespace orbent {
namespace {

std::string BaseName(const std::string& path) {
  return path.substr(DirectoryPart(path).size());
}

std::string DirectoryOrCurrent(const std::string& path) {
  std::string directory = DirectoryPart(path);
  return directory.empty() ? std::string(".") : directory;
}

// Thrown from inside the check when two names could not be compared; the
// check then names the file it protects.
struct NamesNotComparable {};

// Whether two names may lead to one file; what cannot be told may.
bool MayBeOneName(const std::string& a, const std::string& b) {
  std::optional<bool> same = platform::NamesMayBeOneFile(a, b);
  if (!same) throw NamesNotComparable{};
  return *same;
}

// Two resolved paths lead to one file when they have as many names and each
// pair may be one: the comparison goes name by name, so a name that is not
// UTF-8 decides only its own step. On a case-sensitive disk two folders
// whose names differ only in case are taken for one: that refuses more than
// it must, never less.
bool MayBeOnePath(const std::vector<std::string>& a, const std::vector<std::string>& b,
                  const std::string& checked_path) {
  // A test takes this road as the name rule's own failure (ICU's tables
  // failing), which no file can make happen.
  if (platform::InjectedFault("compare", checked_path) != 0) throw NamesNotComparable{};
  if (a.size() != b.size()) return false;
  for (size_t i = a.size(); i-- > 0;) {
    if (!MayBeOneName(a[i], b[i])) return false;
  }
  return true;
}

OutputClash Clash(const std::string& path,
                  const std::optional<platform::FileIdentity>& identity,
                  const std::string& output_path) {
  // The output replaces the name in its folder, not what a link there leads to.
  const std::vector<std::string> output = platform::ResolvedNames(output_path, false);
  // The file's own name, in its folder as resolved; the same folder may also
  // be reached by two paths (a bind mount), which only identity tells.
  if (MayBeOnePath(platform::ResolvedNames(path, false), output, path)) {
    return OutputClash::kSameName;
  }
  if (MayBeOneName(BaseName(path), BaseName(output_path))) {
    std::optional<platform::FileIdentity> folder =
        platform::IdentityOf(DirectoryOrCurrent(path));
    if (folder && folder == platform::IdentityOf(DirectoryOrCurrent(output_path))) {
      return OutputClash::kSameName;
    }
  }
  if (identity && identity == platform::IdentityOf(output_path)) {
    return OutputClash::kSameFile;
  }
  if (MayBeOnePath(platform::ResolvedNames(path, true), output, path)) {
    return OutputClash::kSameFile;
  }
  return OutputClash::kNone;
}

}  // namespace

OutputClash ClashWithOutput(const std::string& path,
                            const std::optional<platform::FileIdentity>& identity,
                            const std::string& output_path) {
  try {
    return Clash(path, identity, output_path);
  } catch (const NamesNotComparable&) {
    throw IoError(FileAction::kCheckAgainstOutput, path, FileFault::kNamesNotComparable);
  } catch (const IoError& error) {
    // Whichever path the failed call was on, the user is told which of
    // their files could not be kept safe, and why.
    throw IoError(FileAction::kCheckAgainstOutput, path, error.fault(),
                  error.system_code());
  }
}

}  // namespace orbent
