// The name rule of case-insensitive disks, with ICU's Unicode tables.

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <optional>

#include "same_name.h"

namespace orbent::platform {
namespace {

bool IsValidUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  int32_t length = static_cast<int32_t>(text.size());
  int32_t i = 0;
  while (i < length) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

// NFD(fold(NFD(name))): the canonical caseless form, so a precomposed
// syllable and its jamo, or "GBA" and "gba", come out alike.
std::optional<icu::UnicodeString> CaselessForm(std::string_view name) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  if (U_FAILURE(status)) return std::nullopt;
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
  icu::UnicodeString folded = nfd->normalize(text, status);
  folded.foldCase();
  icu::UnicodeString result = nfd->normalize(folded, status);
  if (U_FAILURE(status)) return std::nullopt;
  return result;
}

}  // namespace

bool NamesMayBeOneFile(std::string_view a, std::string_view b) {
  if (a == b) return true;
  if (a.size() > INT32_MAX || b.size() > INT32_MAX || !IsValidUtf8(a) ||
      !IsValidUtf8(b)) {
    return false;
  }
  std::optional<icu::UnicodeString> folded_a = CaselessForm(a);
  std::optional<icu::UnicodeString> folded_b = CaselessForm(b);
  // Without ICU's data nothing can be said beyond the bytes.
  return folded_a && folded_b && *folded_a == *folded_b;
}

}  // namespace orbent::platform
