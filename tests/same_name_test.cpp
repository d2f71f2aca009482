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
      {"invalid UTF-8 compared as bytes", "rom\xFF.gba", "ROM\xFF.gba", false},
      {"invalid UTF-8, same bytes", "rom\xFF.gba", "rom\xFF.gba", true},
      {"empty", "", "", true},
      {"ASCII and Hangul", "rom.gba", "모라비네 (K) [v0.9].gba", false},
      {"a sign whose letter is ASCII", "\u212A.gba", "k.GBA", true},
      {"syllables of three jamo each", "각각각",
       "\u1100\u1161\u11A8\u1100\u1161\u11A8\u1100\u1161\u11A8", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NamesMayBeOneFile(c.a, c.b), c.one_file);
    EXPECT_EQ(NamesMayBeOneFile(c.b, c.a), c.one_file);
  }
}

}  // namespace
}  // namespace orbent::platform
