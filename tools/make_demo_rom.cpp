// make-demo-rom: writes a stand-in Game Boy Advance ROM for trying and testing
// the patcher without a real cartridge dump. The header is laid out as a real
// cartridge's (entry branch, title, game code, fixed byte, complement check);
// the logo area stays zero and the rest is deterministic filler.
//
// Usage: make-demo-rom OUTPUT [TITLE] [SIZE]
//   TITLE defaults to MARLOCKVESTA (the game the patch is for); SIZE to 8 MiB.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kDefaultSize = 8 * 1024 * 1024;
constexpr size_t kHeaderSize = 0xC0;

void PutU32(std::vector<uint8_t>& rom, size_t pos, uint32_t value) {
  for (int i = 0; i < 4; ++i) rom[pos + i] = static_cast<uint8_t>(value >> (8 * i));
}

std::vector<uint8_t> MakeRom(const std::string& title, size_t size) {
  std::vector<uint8_t> rom(size);
  // Filler first, so the header below overwrites it.
  uint64_t state = 0x4D41524C4F434BULL;
  for (size_t i = 0; i < size; ++i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    rom[i] = static_cast<uint8_t>(state >> 56);
  }
  if (size < kHeaderSize) return rom;
  std::memset(rom.data(), 0, kHeaderSize);
  PutU32(rom, 0x00, 0xEA00002E);  // b 0x080000C0, past the header
  std::memcpy(&rom[0xA0], title.data(), std::min<size_t>(title.size(), 12));
  std::memcpy(&rom[0xAC], "AMVK", 4);  // game code
  std::memcpy(&rom[0xB0], "01", 2);    // maker code
  rom[0xB2] = 0x96;                    // fixed value every cartridge carries
  uint8_t check = 0;
  for (size_t i = 0xA0; i < 0xBD; ++i) check = static_cast<uint8_t>(check - rom[i]);
  rom[0xBD] = static_cast<uint8_t>(check - 0x19);
  return rom;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: make-demo-rom OUTPUT [TITLE] [SIZE]\n");
    return 2;
  }
  std::string output = argv[1];
  std::string title = argc > 2 ? argv[2] : "MARLOCKVESTA";
  size_t size = argc > 3 ? std::strtoull(argv[3], nullptr, 0) : kDefaultSize;

  std::vector<uint8_t> rom = MakeRom(title, size);
  std::string temp = output + ".tmp";
  std::FILE* file = std::fopen(temp.c_str(), "wb");
  if (file == nullptr) {
    std::perror(temp.c_str());
    return 1;
  }
  bool ok = std::fwrite(rom.data(), 1, rom.size(), file) == rom.size();
  ok = std::fclose(file) == 0 && ok;
  if (!ok || std::rename(temp.c_str(), output.c_str()) != 0) {
    std::perror(output.c_str());
    std::remove(temp.c_str());
    return 1;
  }
  return 0;
}
