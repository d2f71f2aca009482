// The figures of a file as each system's own hashing computes them (libgcrypt
// on Linux, BCrypt and ntdll on Windows, the page's own CRC-32 and Boost's
// SHA-1 in the web page), against values that the ROM databases and any
// other tool give for the same bytes.

#include "file_hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "orbent/dump_record.h"

namespace orbent {
namespace {

// 3 MiB whose last part is padding, as a dump's is: bytes counting up modulo
// a prime (no run repeats at a power of two), then 0xFF from kFigurePaddingAt.
constexpr size_t kFigureBufferSize = size_t{3} << 20;
constexpr size_t kFigurePaddingAt = 2428941;

std::vector<uint8_t> PaddedPattern() {
  std::vector<uint8_t> bytes(kFigureBufferSize, 0xFF);
  for (size_t i = 0; i < kFigurePaddingAt; ++i) bytes[i] = static_cast<uint8_t>(i % 251);
  return bytes;
}

// Its figures as Python's zlib.crc32 and hashlib.sha1 give them.
constexpr uint32_t kPatternCrc32 = 0xB37DB008;
constexpr const char* kPatternSha1 = "48209129A1152E440E8AFA5D84FBB83F5F4E68B2";

TEST(FileHashTest, KnownBytesGiveTheirKnownFigures) {
  const struct {
    const char* name;
    std::string text;
    uint32_t crc32;
    const char* sha1;
  } cases[] = {
      {"nothing", "", 0x00000000, "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
      {"the check string", "123456789", 0xCBF43926,
       "F7C3BC1D808E04732ADF679965CCC34CA7AE3441"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FileFigures figures = FiguresOf(
        std::span(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size()));
    EXPECT_EQ(figures.size, c.text.size());
    EXPECT_EQ(Crc32Text(figures.crc32), Crc32Text(c.crc32));
    EXPECT_EQ(Sha1Text(figures.sha1), c.sha1);
  }
}

TEST(FileHashTest, PiecesInAnyCutGiveTheFiguresOfTheWhole) {
  const std::vector<uint8_t> bytes = PaddedPattern();
  const std::span<const uint8_t> all(bytes);
  const std::span<const uint8_t> data = all.first(kFigurePaddingAt);
  const FileFigures whole = FiguresOf(all);
  EXPECT_EQ(whole.size, kFigureBufferSize);
  EXPECT_EQ(Crc32Text(whole.crc32), Crc32Text(kPatternCrc32));
  EXPECT_EQ(Sha1Text(whole.sha1), kPatternSha1);

  const struct {
    const char* name;
    bool with_sha1;
    void (*feed)(FileHash& hash, std::span<const uint8_t> all,
                 std::span<const uint8_t> data);
  } cases[] = {
      {"uneven pieces", true,
       [](FileHash& hash, std::span<const uint8_t> all, std::span<const uint8_t>) {
         // Odd sizes, and a piece of nothing.
         constexpr size_t kSizes[] = {1, 0, 4093, 65537, 1 << 20, 7, 999'999};
         for (size_t i = 0; !all.empty(); ++i) {
           const size_t now = std::min(all.size(), kSizes[i % std::size(kSizes)]);
           hash.Update(all.first(now));
           all = all.subspan(now);
         }
       }},
      {"the data, then the padding", true,
       [](FileHash& hash, std::span<const uint8_t>, std::span<const uint8_t> data) {
         hash.Update(data);
         hash.Update(std::vector<uint8_t>(kFigureBufferSize - kFigurePaddingAt, 0xFF));
       }},
      {"without the SHA-1", false,
       [](FileHash& hash, std::span<const uint8_t> all, std::span<const uint8_t>) {
         hash.Update(all.first(12345));
         hash.Update(all.subspan(12345));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FileHash hash(c.with_sha1);
    c.feed(hash, all, data);
    EXPECT_EQ(hash.size(), kFigureBufferSize);
    FileFigures expected = whole;
    if (!c.with_sha1) expected.sha1 = {};
    EXPECT_EQ(hash.Finish(), expected);
  }
}

TEST(FileHashTest, FiguresAreWrittenAsPeopleReadThem) {
  const struct {
    uint64_t size;
    const char* text;
  } sizes[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {8'388'608, "8,388,608"},
      {12'582'912, "12,582,912"},
      {UINT64_MAX, "18,446,744,073,709,551,615"},
  };
  for (const auto& c : sizes) EXPECT_EQ(SizeText(c.size), c.text) << c.size;

  EXPECT_EQ(Crc32Text(0), "00000000");
  EXPECT_EQ(Crc32Text(0xA), "0000000A");
  EXPECT_EQ(Crc32Text(0xCBF43926), "CBF43926");

  std::array<uint8_t, 20> sha1{};
  EXPECT_EQ(Sha1Text(sha1), std::string(40, '0'));
  for (size_t i = 0; i < sha1.size(); ++i)
    sha1[i] = static_cast<uint8_t>(i * 0x11 + 0x0F);
  EXPECT_EQ(Sha1Text(sha1), "0F2031425364758697A8B9CADBECFD0E1F304152");
}

}  // namespace
}  // namespace orbent
