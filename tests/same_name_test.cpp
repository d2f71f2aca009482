/*
 * Checks NamesMayBeOneFile, which tells whether two names could mean the same file on a disk that
 * ignores letter case or Unicode composition. Pairs from a table, with the expected answer, are
 * put to it in both orders.
 */
#include "same_name.h"

#include <gtest/gtest.h>

namespace orbent::platform {
namespace {

TEST(SameNameTest, NamesThatCaseInsensitiveDisksTakeForOne) {
  struct Case {
    const char* name;
    const char* a;
    const char* b;
    bool one_file;
  };
  // The first Hangul name has four syllables without a final consonant, so it decomposes into
  // eight jamo. The last case adds the final consonant: each syllable becomes U+1100, U+1161,
  // U+11A8. U+212A is the Kelvin sign, whose lower case is the plain letter k, so folding ASCII
  // letters alone would miss that pair.
  const Case cases[] = {
      {"identical", "모라비네 (K) [v0.9].gba", "모라비네 (K) [v0.9].gba", true},
      {"letter case", "모라비네 (K) [v0.9].gba", "모라비네 (k) [V0.9].GBA", true},
      {"Hangul decomposed into jamo", "모라비네 (K) [v0.9].gba",
       "\u1106\u1169\u1105\u1161\u1107\u1175\u1102\u1166 (K) [v0.9].gba", true},
      {"decomposed and in other case", "모라비네 (K) [v0.9].gba",
       "\u1106\u1169\u1105\u1161\u1107\u1175\u1102\u1166 (k) [V0.9].GBA", true},
      {"accented Latin, precomposed and combining", "\u00C9t\u00E9.gba",
       "e\u0301te\u0301.GBA", true},
      {"non-ASCII letter case", "\u00C4rger.gba", "\u00E4rger.gba", true},
      {"another name", "모라비네 (K) [v0.9].gba", "모라비네 (K) [v1.0].gba", false},
      {"a space more", "모라비네 (K) [v0.9].gba", "모라비네  (K) [v0.9].gba", false},
      {"full-width letters are other letters", "K.gba", "\uFF2B.gba", false},
      // A name that is not UTF-8 (a CP949 folder, say) is compared byte for
      // byte with ASCII letters folded, as FAT's up-case table does.
      {"invalid UTF-8, ASCII letters in other case", "rom\xFF.gba", "ROM\xFF.GBA", true},
      {"invalid UTF-8, same bytes", "rom\xFF.gba", "rom\xFF.gba", true},
      {"invalid UTF-8, other bytes", "rom\xFF.gba", "rom\xFE.gba", false},
      {"CP949 and the same letters in UTF-8", "\xC4\xAB\xB5\xE5", "카드", false},
      {"invalid UTF-8 and a valid name", "rom\xFF.gba", "rom.gba", false},
      {"empty", "", "", true},
      {"ASCII and Hangul", "rom.gba", "모라비네 (K) [v0.9].gba", false},
      {"a sign whose letter is ASCII", "\u212A.gba", "k.GBA", true},
      {"syllables of three jamo each", "각각각",
       "\u1100\u1161\u11A8\u1100\u1161\u11A8\u1100\u1161\u11A8", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NamesMayBeOneFile(c.a, c.b), c.one_file);
    // The answer must not depend on which name comes first, even when only one of them is valid
    // UTF-8.
    EXPECT_EQ(NamesMayBeOneFile(c.b, c.a), c.one_file);
  }
}

}  // namespace
}  // namespace orbent::platform
