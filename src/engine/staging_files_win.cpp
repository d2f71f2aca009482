#include "staging_files_win.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "file_calls_win.h"
#include "name_hash.h"
#include "win_handle.h"

namespace orbent::platform {
namespace {

constexpr std::wstring_view kStagingPrefix = L".orbent-";
constexpr std::wstring_view kStagingSuffix = L".part";
// A DWORD in decimal.
constexpr size_t kLongestProcessId = 10;

std::wstring StagingHash(const std::wstring& base_name) {
  std::wstring folded = base_name;
  if (!folded.empty()) {
    ::CharUpperBuffW(folded.data(), static_cast<DWORD>(folded.size()));
  }
  return NameHash<wchar_t>(folded);
}

// Whether `text` is a process id as StagingName writes it: decimal digits,
// no leading zero, no more than a DWORD holds.
bool IsProcessIdText(std::wstring_view text) {
  if (text.empty() || text.size() > kLongestProcessId || text[0] == L'0') return false;
  if (!std::all_of(text.begin(), text.end(),
                   [](wchar_t c) { return c >= L'0' && c <= L'9'; })) {
    return false;
  }
  return std::stoull(std::wstring(text)) <= 0xFFFFFFFFull;
}

// Whether `name` is exactly `prefix`, a process id and the suffix.
bool IsStagingNameWith(const std::wstring& name, const std::wstring& prefix) {
  if (name.size() <= prefix.size() + kStagingSuffix.size() || !name.starts_with(prefix) ||
      !name.ends_with(kStagingSuffix)) {
    return false;
  }
  return IsProcessIdText(std::wstring_view(name).substr(
      prefix.size(), name.size() - prefix.size() - kStagingSuffix.size()));
}

}  // namespace

std::wstring StagingName(const std::wstring& base_name, DWORD process_id) {
  return std::wstring(kStagingPrefix) + StagingHash(base_name) + L"." +
         std::to_wstring(process_id) + std::wstring(kStagingSuffix);
}

void RemoveStaleStagingFiles(const std::wstring& directory,
                             const std::wstring& base_name) {
  const std::wstring prefixes[] = {
      std::wstring(kStagingPrefix) + StagingHash(base_name) + L".",
      L"." + base_name + L".",
  };
  for (const std::wstring& prefix : prefixes) {
    // A pattern longer than a name can be finds nothing, as nothing is there.
    for (const auto& [name, attributes] :
         Entries(directory + prefix + L"*" + std::wstring(kStagingSuffix))) {
      if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
          !IsStagingNameWith(name, prefix)) {
        continue;
      }
      Handle stale(OpenAlone(directory + name, OPEN_EXISTING, true));
    }
  }
}

}  // namespace orbent::platform
