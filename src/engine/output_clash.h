#pragma once

// Whether a file the job only reads (the ROM, a patch file) could be the one
// that the output replaces. Private to the engine.

#include <optional>
#include <string>

#include "platform_files.h"

namespace orbent {

enum class OutputClash {
  kNone,
  // The file lies in the output's folder under a name that a disk ignoring
  // letter case or normalisation (exFAT, FAT32, NTFS) takes for the output's.
  kSameName,
  // The file is the output under another name: a hard or symbolic link, or
  // a link to such a name. Identity alone cannot tell on every disk: FUSE
  // drivers give each spelling of a name its own inode number.
  kSameFile,
};

// `identity` is that of the file as it was opened, when known. Never
// answers kNone when it could not compare: a name, folder or link that
// cannot be read or compared throws IoError (FileAction::kCheckAgainstOutput
// on `path`, with the reason), and the caller writes nothing.
OutputClash ClashWithOutput(const std::string& path,
                            const std::optional<platform::FileIdentity>& identity,
                            const std::string& output_path);

}  // namespace orbent
