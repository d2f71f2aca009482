#pragma once

#include <optional>
#include <string_view>

namespace orbent::platform {

// Whether the file names `a` and `b` (one path component each) may lead to
// one file on a disk that ignores letter case or Unicode normalisation:
// exFAT and FAT32 on SD cards, NTFS, and the FUSE drivers that give each
// spelling of a name its own inode number. Names in UTF-8 are equal after
// canonical decomposition and case folding. A name that is not valid UTF-8
// is compared with the other byte for byte with ASCII letters folded, as the
// up-case tables of FAT and exFAT do for the bytes they cannot decode.
//
// Nothing when the comparison itself failed: the caller must then treat the
// two as possibly one file. Never throws.
std::optional<bool> NamesMayBeOneFile(std::string_view a, std::string_view b);

// The comparison of names that are not both valid UTF-8, shared by every
// system's rule.
bool BytesEqualIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace orbent::platform
