#pragma once

// The hidden files beside a destination that AtomicFile writes into on
// Windows, where no file can be without a name: what they are called, and
// the removal of those that earlier runs could not remove. Private to the
// Windows file layer.

#include <windows.h>

#include <string>

namespace orbent::platform {

// The staging file's name. It must fit in a name however long the
// destination's is (NTFS takes 255 UTF-16 units, and a name of that length is
// a valid destination), so it holds a hash of the destination's name rather
// than the name: ".orbent-<16 hex digits>.<process id>.part", at most 40
// units. The hash is of the name in capitals, as Windows finds a name
// whatever its case, so that a later run for the same destination finds the
// staging files an earlier one left, however the user spelled it.
std::wstring StagingName(const std::wstring& base_name, DWORD process_id);

// Removes the staging files of earlier runs that the machine's crash or
// power loss left beside the destination `base_name` in `directory` (a wide
// path ending with the separator; the delete disposition does not survive
// those): those of exactly StagingName's shape for this destination, and
// those of earlier versions, `.<name>.<process id>.part`, when open by no
// one. Links, folders and names of any other shape stay. Never throws but
// std::bad_alloc.
void RemoveStaleStagingFiles(const std::wstring& directory,
                             const std::wstring& base_name);

}  // namespace orbent::platform
