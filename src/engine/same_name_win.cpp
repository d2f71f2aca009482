// The name rule of case-insensitive disks, with Windows' own tables: the
// comparison that ignores case is the one NTFS and FAT use for names.

#include <windows.h>

#include <optional>
#include <string>

#include "same_name.h"
#include "utf16_win.h"

namespace orbent::platform {
namespace {

std::optional<std::wstring> Decomposed(const std::wstring& text) {
  if (text.empty()) return text;
  int length = static_cast<int>(text.size());
  // The estimate can be short; the call says so and gives a better one.
  int capacity = ::NormalizeString(NormalizationD, text.data(), length, nullptr, 0);
  for (int attempt = 0; attempt < 4 && capacity > 0; ++attempt) {
    std::wstring out(static_cast<size_t>(capacity), L'\0');
    int written =
        ::NormalizeString(NormalizationD, text.data(), length, out.data(), capacity);
    if (written > 0) {
      out.resize(static_cast<size_t>(written));
      return out;
    }
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) return std::nullopt;
    capacity = -written;
  }
  return std::nullopt;
}

}  // namespace

std::optional<bool> NamesMayBeOneFile(std::string_view a, std::string_view b) {
  if (a == b) return true;
  std::optional<std::wstring> wide_a = Utf8ToUtf16(a);
  std::optional<std::wstring> wide_b = Utf8ToUtf16(b);
  if (!wide_a || !wide_b) return BytesEqualIgnoringAsciiCase(a, b);
  std::optional<std::wstring> nfd_a = Decomposed(*wide_a);
  std::optional<std::wstring> nfd_b = Decomposed(*wide_b);
  if (!nfd_a || !nfd_b) return std::nullopt;
  int order =
      ::CompareStringOrdinal(nfd_a->data(), static_cast<int>(nfd_a->size()),
                             nfd_b->data(), static_cast<int>(nfd_b->size()), TRUE);
  if (order == 0) return std::nullopt;  // the call failed
  return order == CSTR_EQUAL;
}

}  // namespace orbent::platform
