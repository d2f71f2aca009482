#include "output_clash.h"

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

// Two spellings of one folder, by identity or by the letters of their
// resolved paths. On a case-sensitive disk two folders whose names differ
// only in case are taken for one: that refuses more than it must, never less.
bool SameDirectory(const std::string& a, const std::string& b) {
  if (a == b) return true;
  std::optional<platform::FileIdentity> identity_a = platform::IdentityOf(a);
  if (identity_a && identity_a == platform::IdentityOf(b)) return true;
  std::optional<std::string> resolved_a = platform::ResolvedPath(a);
  std::optional<std::string> resolved_b = platform::ResolvedPath(b);
  return resolved_a && resolved_b &&
         platform::NamesMayBeOneFile(*resolved_a, *resolved_b);
}

bool NamedLikeOutput(const std::string& path, const std::string& output_path) {
  return platform::NamesMayBeOneFile(BaseName(path), BaseName(output_path)) &&
         SameDirectory(DirectoryOrCurrent(path), DirectoryOrCurrent(output_path));
}

}  // namespace

OutputClash ClashWithOutput(const std::string& path,
                            const std::optional<platform::FileIdentity>& identity,
                            const std::string& output_path) {
  if (NamedLikeOutput(path, output_path)) return OutputClash::kSameName;
  if (identity && identity == platform::IdentityOf(output_path))
    return OutputClash::kSameFile;
  std::optional<std::string> resolved = platform::ResolvedPath(path);
  if (resolved && NamedLikeOutput(*resolved, output_path)) return OutputClash::kSameFile;
  return OutputClash::kNone;
}

}  // namespace orbent
