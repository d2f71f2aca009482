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

#include "rom_builder.h"

namespace {

constexpr size_t kDefaultSize = 8 * 1024 * 1024;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: make-demo-rom OUTPUT [TITLE] [SIZE]\n");
    return 2;
  }
  std::string output = argv[1];
  std::string title = argc > 2 ? argv[2] : "MARLOCKVESTA";
  size_t size = argc > 3 ? std::strtoull(argv[3], nullptr, 0) : kDefaultSize;

  std::vector<uint8_t> rom = orbent::fixtures::MakeRom(title, size);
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
