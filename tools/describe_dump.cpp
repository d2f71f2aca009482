// describe-dump: records which ROM the embedded patch was made from. Reads
// the patch and the original ROM, checks the ROM's title, applies the patch
// to it with the engine's own reader, and writes the original's and the
// result's size, CRC-32 and SHA-1, and where the original's trailing padding
// begins, as C++ for the program to carry. The ROM itself is not kept.
//
// Usage: describe-dump PATCH.cpf ORIGINAL OUTPUT
//        describe-dump --none OUTPUT      (a program that checks the title alone)
// Prints the figures and exits 0, or prints why and exits 1.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cpf_record_walk.h"
#include "orbent/cpf_patch.h"
#include "orbent/dump_record.h"
#include "orbent/rom_title.h"
#include "orbent/sinks.h"
#include "whole_file.h"

namespace {

std::vector<uint8_t> ReadWhole(const std::string& path, uint64_t limit) {
  const uint64_t size = orbent::fixtures::FileSizeOf(path);
  if (size > limit) {
    throw std::runtime_error("\"" + path + "\": larger than " + std::to_string(limit) +
                             " bytes");
  }
  return orbent::fixtures::ReadWholeFile(path, size);
}

std::string FiguresSource(const orbent::FileFigures& figures) {
  std::ostringstream out;
  out << "{" << figures.size << "u, 0x" << orbent::Crc32Text(figures.crc32) << "u, {";
  for (size_t i = 0; i < figures.sha1.size(); ++i) {
    out << (i ? ", " : "") << unsigned{figures.sha1[i]};
  }
  out << "}}";
  return out.str();
}

void WriteAtomically(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw std::runtime_error("cannot write " + temporary);
  }
  std::filesystem::rename(temporary, path);
}

const char* const kHead =
    "// Written by describe-dump for this build: which ROM the embedded patch\n"
    "// was made from.\n";

std::string Describe(const std::string& patch_path, const std::string& rom_path) {
  const std::vector<uint8_t> patch_bytes = ReadWhole(patch_path, orbent::kMaxPatchSize);
  orbent::RequireCpfMagic(patch_bytes, patch_path);
  const orbent::CpfPatch patch = orbent::ParseCpf(patch_bytes, patch_path);

  // A ROM larger than any cartridge is no dump of one.
  std::vector<uint8_t> rom = ReadWhole(rom_path, uint64_t{1} << 30);
  std::string title;
  for (size_t i = 0;
       i < orbent::kRomTitleLength && orbent::kRomTitleOffset + i < rom.size() &&
       rom[orbent::kRomTitleOffset + i] != 0;
       ++i) {
    title += static_cast<char>(rom[orbent::kRomTitleOffset + i]);
  }
  if (title != orbent::ExpectedRomTitle) {
    throw std::runtime_error(
        "\"" + rom_path +
        "\" is not the ROM the patch is for: its title (at 0xA0) is \"" + title +
        "\", not \"" + std::string(orbent::ExpectedRomTitle) + "\"");
  }

  orbent::DumpRecord record;
  record.original = orbent::FiguresOf(rom);
  // The last run of one byte: what a tool that trims dumps cuts off.
  record.padding_start = rom.size();
  if (!rom.empty()) {
    record.padding_byte = rom.back();
    while (record.padding_start > 0 &&
           rom[record.padding_start - 1] == record.padding_byte) {
      --record.padding_start;
    }
  }

  std::vector<uint8_t> image = std::move(rom);
  image.resize(patch.target_size, 0);
  orbent::NullProgressSink progress;
  orbent::ApplyCpfRecords(
      patch_bytes,
      [&image](uint32_t offset, std::span<const uint8_t> data) {
        std::copy(data.begin(), data.end(), image.begin() + offset);
      },
      progress);
  record.result = orbent::FiguresOf(image);

  std::printf(
      "describe-dump: original %s bytes, CRC32 %s, SHA-1 %s; padding 0x%02X from %s\n"
      "describe-dump: result %s bytes, CRC32 %s, SHA-1 %s\n",
      orbent::SizeText(record.original.size).c_str(),
      orbent::Crc32Text(record.original.crc32).c_str(),
      orbent::Sha1Text(record.original.sha1).c_str(), unsigned{record.padding_byte},
      orbent::SizeText(record.padding_start).c_str(),
      orbent::SizeText(record.result.size).c_str(),
      orbent::Crc32Text(record.result.crc32).c_str(),
      orbent::Sha1Text(record.result.sha1).c_str());
  std::ostringstream out;
  out << kHead << "constexpr DumpRecord kRecordedDump{" << FiguresSource(record.original)
      << ", " << FiguresSource(record.result) << ", " << record.padding_start << "u, "
      << unsigned{record.padding_byte} << "u};\n"
      << "constexpr std::optional<DumpRecord> kEmbeddedDumpRecord = kRecordedDump;\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() == 2 && args[0] == "--none") {
      WriteAtomically(args[1], std::string(kHead) +
                                   "constexpr std::optional<DumpRecord> "
                                   "kEmbeddedDumpRecord = std::nullopt;\n");
      return 0;
    }
    if (args.size() != 3) {
      std::fprintf(stderr,
                   "usage: describe-dump PATCH.cpf ORIGINAL OUTPUT\n"
                   "       describe-dump --none OUTPUT\n");
      return 2;
    }
    WriteAtomically(args[2], Describe(args[0], args[1]));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "describe-dump: %s\n", error.what());
    return 1;
  }
  return 0;
}
