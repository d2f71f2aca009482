// The name rule of case-insensitive disks, with ICU's Unicode tables.

#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <optional>
#include <string>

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

// Calls `fill(buffer, capacity, status)`, an ICU function that writes UTF-16
// and returns the length of all it has to write, with room enough.
template <typename Fill>
std::optional<std::u16string> Filled(size_t first_guess, Fill fill) {
  std::u16string text(first_guess, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = fill(text.data(), static_cast<int32_t>(text.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR && length > 0) {
    text.assign(static_cast<size_t>(length), u'\0');
    status = U_ZERO_ERROR;
    length = fill(text.data(), length, &status);
  }
  if (U_FAILURE(status) || length < 0) return std::nullopt;
  text.resize(static_cast<size_t>(length));
  return text;
}

// NFD(fold(NFD(name))): the canonical caseless form, so a precomposed
// syllable and its jamo, or "GBA" and "gba", come out alike. Nothing when ICU
// fails (its data missing, memory exhausted).
std::optional<std::u16string> CaselessForm(std::string_view name) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
  if (U_FAILURE(status)) return std::nullopt;
  std::optional<std::u16string> text =
      Filled(name.size() + 1, [&](UChar* out, int32_t capacity, UErrorCode* error) {
        int32_t length = 0;
        u_strFromUTF8(out, capacity, &length, name.data(),
                      static_cast<int32_t>(name.size()), error);
        return length;
      });
  if (!text) return std::nullopt;
  auto normalized = [&](const std::u16string& in) {
    return Filled(
        in.size() * 2 + 1, [&](UChar* out, int32_t capacity, UErrorCode* error) {
          return unorm2_normalize(nfd, in.data(), static_cast<int32_t>(in.size()), out,
                                  capacity, error);
        });
  };
  std::optional<std::u16string> decomposed = normalized(*text);
  if (!decomposed) return std::nullopt;
  std::optional<std::u16string> folded = Filled(
      decomposed->size() + 1, [&](UChar* out, int32_t capacity, UErrorCode* error) {
        return u_strFoldCase(out, capacity, decomposed->data(),
                             static_cast<int32_t>(decomposed->size()),
                             U_FOLD_CASE_DEFAULT, error);
      });
  if (!folded) return std::nullopt;
  return normalized(*folded);
}

}  // namespace

std::optional<bool> NamesMayBeOneFile(std::string_view a, std::string_view b) {
  if (a == b) return true;
  if (!IsValidUtf8(a) || !IsValidUtf8(b)) return BytesEqualIgnoringAsciiCase(a, b);
  // ICU counts in int32_t, and a decomposed name can be a few times longer
  // than its bytes; no file name comes near this.
  if (a.size() > INT32_MAX / 4 || b.size() > INT32_MAX / 4) return std::nullopt;
  std::optional<std::u16string> folded_a = CaselessForm(a);
  std::optional<std::u16string> folded_b = CaselessForm(b);
  if (!folded_a || !folded_b) return std::nullopt;
  return *folded_a == *folded_b;
}

}  // namespace orbent::platform
