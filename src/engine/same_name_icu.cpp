// The name rule of case-insensitive disks, with ICU's Unicode tables.
//
// ICU is opened the first time a pair of names needs its tables. Most pairs
// never do (SettledWithoutTables), and loading ICU, with the C++ run-time it
// brings, would otherwise be the larger part of the command line's start-up.
// Its C interface is used, whose functions carry ICU's version in their
// names (urename.h), so the library and the names are the ones the build
// saw.

#include <dlfcn.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>
#include <unicode/uvernum.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "same_name.h"

#define ORBENT_ICU_TEXT(x) #x
// The name as ICU exports it: "u_strFoldCase_72" for u_strFoldCase.
#define ORBENT_ICU_NAME(function) ORBENT_ICU_TEXT(function)

namespace orbent::platform {
namespace {

constexpr const char* kIcuLibrary =
    "libicuuc.so." ORBENT_ICU_NAME(U_ICU_VERSION_MAJOR_NUM);

struct Icu {
  decltype(&u_strFromUTF8) from_utf8;
  decltype(&u_strFoldCase) fold_case;
  decltype(&unorm2_getNFDInstance) nfd_instance;
  decltype(&unorm2_normalize) normalize;
};

template <typename Function>
bool Find(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(::dlsym(library, name));
  return function != nullptr;
}

// ICU, loaded once and kept; null when it cannot be loaded.
const Icu* LoadedIcu() {
  static const std::optional<Icu> icu = []() -> std::optional<Icu> {
    void* library = ::dlopen(kIcuLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return std::nullopt;
    Icu found{};
    if (Find(library, ORBENT_ICU_NAME(u_strFromUTF8), found.from_utf8) &&
        Find(library, ORBENT_ICU_NAME(u_strFoldCase), found.fold_case) &&
        Find(library, ORBENT_ICU_NAME(unorm2_getNFDInstance), found.nfd_instance) &&
        Find(library, ORBENT_ICU_NAME(unorm2_normalize), found.normalize)) {
      return found;
    }
    return std::nullopt;
  }();
  return icu ? &*icu : nullptr;
}

// What a name holds, from one pass over it.
struct NameTraits {
  bool valid_utf8 = true;
  bool ascii = true;
  bool hangul_syllable = false;  // U+AC00-U+D7A3
};

NameTraits TraitsOf(std::string_view text) {
  NameTraits traits;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  int32_t length = static_cast<int32_t>(text.size());
  int32_t i = 0;
  while (i < length) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) traits.valid_utf8 = false;
    if (c >= 0x80) traits.ascii = false;
    if (c >= 0xAC00 && c <= 0xD7A3) traits.hangul_syllable = true;
  }
  return traits;
}

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The answer for pairs that need no tables, valid UTF-8 both. An ASCII
// name's caseless form is its lower case, which is ASCII. A Hangul
// syllable's canonical decomposition is conjoining jamo (U+1100-U+11FF), by
// the standard's fixed algorithm, and case folding leaves jamo as they are:
// a name with a syllable never matches one of ASCII characters alone.
std::optional<bool> SettledWithoutTables(std::string_view a, const NameTraits& traits_a,
                                         std::string_view b, const NameTraits& traits_b) {
  if (traits_a.ascii && traits_b.ascii) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
  }
  if ((traits_a.ascii && traits_b.hangul_syllable) ||
      (traits_b.ascii && traits_a.hangul_syllable)) {
    return false;
  }
  return std::nullopt;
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
// syllable and its jamo, or "GBA" and "gba", come out alike.
std::optional<std::u16string> CaselessForm(const Icu& icu, std::string_view name) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfd = icu.nfd_instance(&status);
  if (U_FAILURE(status)) return std::nullopt;
  std::optional<std::u16string> text =
      Filled(name.size() + 1, [&](UChar* out, int32_t capacity, UErrorCode* error) {
        int32_t length = 0;
        icu.from_utf8(out, capacity, &length, name.data(),
                      static_cast<int32_t>(name.size()), error);
        return length;
      });
  if (!text) return std::nullopt;
  auto normalized = [&](const std::u16string& in) {
    return Filled(in.size() * 2 + 1,
                  [&](UChar* out, int32_t capacity, UErrorCode* error) {
                    return icu.normalize(nfd, in.data(), static_cast<int32_t>(in.size()),
                                         out, capacity, error);
                  });
  };
  std::optional<std::u16string> decomposed = normalized(*text);
  if (!decomposed) return std::nullopt;
  std::optional<std::u16string> folded = Filled(
      decomposed->size() + 1, [&](UChar* out, int32_t capacity, UErrorCode* error) {
        return icu.fold_case(out, capacity, decomposed->data(),
                             static_cast<int32_t>(decomposed->size()),
                             U_FOLD_CASE_DEFAULT, error);
      });
  if (!folded) return std::nullopt;
  return normalized(*folded);
}

}  // namespace

bool NamesMayBeOneFile(std::string_view a, std::string_view b) {
  if (a == b) return true;
  // ICU counts in int32_t, and a decomposed name can be a few times longer
  // than its bytes; no file name comes near this.
  if (a.size() > INT32_MAX / 4 || b.size() > INT32_MAX / 4) return false;
  const NameTraits traits_a = TraitsOf(a);
  const NameTraits traits_b = TraitsOf(b);
  if (!traits_a.valid_utf8 || !traits_b.valid_utf8) return false;
  if (std::optional<bool> settled = SettledWithoutTables(a, traits_a, b, traits_b)) {
    return *settled;
  }
  const Icu* icu = LoadedIcu();
  // Without ICU nothing can be said beyond the bytes.
  if (icu == nullptr) return false;
  std::optional<std::u16string> folded_a = CaselessForm(*icu, a);
  std::optional<std::u16string> folded_b = CaselessForm(*icu, b);
  return folded_a && folded_b && *folded_a == *folded_b;
}

}  // namespace orbent::platform
