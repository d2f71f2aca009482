#pragma once

#include <string_view>

namespace orbent::platform {

// True when the file names `a` and `b` (UTF-8, one path component each) may
// lead to one file on a disk that ignores letter case or Unicode
// normalisation: exFAT and FAT32 on SD cards, NTFS, and the FUSE drivers
// that give each spelling of a name its own inode number. They are equal
// after canonical decomposition and case folding. A name that is not valid
// UTF-8 is compared byte for byte. Never throws.
bool NamesMayBeOneFile(std::string_view a, std::string_view b);

}  // namespace orbent::platform
