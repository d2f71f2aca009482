// make-demo-rom: writes a stand-in Game Boy Advance ROM for trying and testing
// the patcher without a real cartridge dump. The header is laid out as a real
// cartridge's (entry branch, title, game code, fixed byte, complement check);
// the logo area stays zero and the rest is deterministic filler.
//
// Usage: make-demo-rom OUTPUT
//          the demo ROM: 8 MiB, its data followed by 0xFF padding as a
//          cartridge dump's, the ROM the stand-in build records
//        make-demo-rom --trimmed OUTPUT
//          the same dump with its padding cut off, as some tools trim ROMs
//        make-demo-rom OUTPUT TITLE [SIZE]
//          filler under another title, SIZE bytes (default 8 MiB)

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "rom_builder.h"

int main(int argc, char** argv) {
  using orbent::fixtures::kDemoRomDataSize;
  using orbent::fixtures::kDemoRomSize;
  std::vector<std::string> args(argv + 1, argv + argc);
  const bool trimmed = !args.empty() && args.front() == "--trimmed";
  if (trimmed) args.erase(args.begin());
  if (args.empty() || args.size() > 3 || (trimmed && args.size() != 1)) {
    std::fprintf(stderr,
                 "usage: make-demo-rom [--trimmed] OUTPUT\n"
                 "       make-demo-rom OUTPUT TITLE [SIZE]\n");
    return 2;
  }
  const std::string& output = args[0];
  std::vector<uint8_t> rom;
  if (args.size() == 1) {
    rom = orbent::fixtures::MakeDemoRom();
    if (trimmed) rom.resize(kDemoRomDataSize);
  } else {
    size_t size =
        args.size() > 2 ? std::strtoull(args[2].c_str(), nullptr, 0) : kDemoRomSize;
    rom = orbent::fixtures::MakeRom(args[1], size);
  }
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
