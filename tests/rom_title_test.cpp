/*
 * Checks that ReadRomTitle gives the title held in a ROM file's header, cut short or empty when
 * the file is too small to hold it. Table cases become bytes through WithField, go to a scratch
 * file and are read back by path. The result is compared with the expected text and, apart from
 * that, with ExpectedRomTitle. A second test covers paths that cannot be opened as files.
 */
#include "orbent/rom_title.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace orbent {
namespace {

using testing::Bytes;

struct TitleCase {
  const char* name;
  Bytes file;
  const char* title;
  bool matches;
};

// Bytes of the field that would fall past size are dropped: a size of 0xA5 keeps 0xA0 to 0xA4,
// which is "MARLO". The filler 0x55 is the letter U, so a read past twelve bytes would show in the
// title.
Bytes WithField(const std::string& field, size_t size) {
  Bytes rom(size, 0x55);
  for (size_t i = 0; i < field.size() && 0xA0 + i < size; ++i) {
    rom[0xA0 + i] = static_cast<uint8_t>(field[i]);
  }
  return rom;
}

TEST(ReadRomTitleTest, ReadsTheHeaderField) {
  const TitleCase cases[] = {
      {"exact title", WithField("MARLOCKVESTA", 0x200), "MARLOCKVESTA", true},
      {"longer field, 12 bytes read", WithField("MARLOCKVESTAXYZ", 0x200), "MARLOCKVESTA",
       true},
      {"file ends right after the field", WithField("MARLOCKVESTA", 0xAC), "MARLOCKVESTA",
       true},
      {"eleven letters and a zero", WithField(std::string("MARLOCKVEST\0", 12), 0x200),
       "MARLOCKVEST", false},
      {"lower case", WithField("marlockvesta", 0x200), "marlockvesta", false},
      {"field starts with zero", WithField(std::string("\0ARLOCKVESTA", 12), 0x200), "",
       false},
      {"file ends inside the field", WithField("MARLOCKVESTA", 0xA5), "MARLO", false},
      {"file ends before the field", Bytes(0x50, 0x41), "", false},
      {"empty file", Bytes(), "", false},
  };
  testing::ScratchDir dir;
  for (const TitleCase& c : cases) {
    std::string path = dir / "rom.gba";
    // Every case reuses the same path; WriteFile truncates, so a short file keeps nothing of the
    // longer one before it.
    testing::WriteFile(path, c.file);
    std::string title = ReadRomTitle(path);
    EXPECT_EQ(title, c.title) << c.name;
    EXPECT_EQ(title == ExpectedRomTitle, c.matches) << c.name;
  }
}

TEST(ReadRomTitleTest, UnopenableFilesGiveTheEmptyTitle) {
  testing::ScratchDir dir;
  EXPECT_EQ(ReadRomTitle(dir / "missing.gba"), "");
  EXPECT_EQ(ReadRomTitle(dir.path()), "");  // a directory
}

}  // namespace
}  // namespace orbent
