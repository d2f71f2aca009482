// check-cpf-patch: checks a CPF file with the engine's own reader, so the
// build refuses a patch that the program would refuse in every player's job:
// a file that does not begin with "CPF#", is cut short or damaged (a record
// past the target size, data or end marker past the end of the file), or is
// beyond the program's limits.
//
// Usage: check-cpf-patch PATCH.cpf
// Prints one line about an accepted patch and exits 0; prints why and exits 1
// for any other.

#include <cstdint>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "orbent/cpf_patch.h"
#include "orbent/errors.h"
#include "whole_file.h"

namespace {

std::vector<uint8_t> ReadWhole(const std::string& path) {
  const uint64_t size = orbent::fixtures::FileSizeOf(path);
  if (size > orbent::kMaxPatchSize) {
    throw orbent::PatchFormatError(
        path, "파일이 " + std::to_string(size) + "바이트로, 한도인 " +
                  std::to_string(orbent::kMaxPatchSize) + "바이트보다 큽니다");
  }
  return orbent::fixtures::ReadWholeFile(path, size);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: check-cpf-patch PATCH.cpf\n");
    return 2;
  }
  const std::string path = argv[1];
  try {
    const std::vector<uint8_t> bytes = ReadWhole(path);
    orbent::RequireCpfMagic(bytes, path);
    const orbent::CpfPatch patch = orbent::ParseCpf(bytes, path);
    std::string line = "check-cpf-patch: " + path + ": " +
                       std::to_string(patch.record_count) + " records, target size " +
                       std::to_string(patch.target_size) + " bytes\n";
    std::fputs(line.c_str(), stdout);
  } catch (const std::exception& error) {
    std::string line = std::string("check-cpf-patch: ") + error.what() + "\n";
    std::fputs(line.c_str(), stderr);
    // Who called it says what to do instead: the packaging scripts name
    // their option, the build its setting.
    std::fprintf(stderr, "check-cpf-patch: the program cannot carry this patch\n");
    return 1;
  }
  return 0;
}
