// Runs a fuzz target over the files named on the command line, without
// libFuzzer, so every build's test run replays the seed inputs (and any input
// that once found a fault, once it is added to fuzz/corpus/). The target
// aborts on a wrong result; this driver only feeds it.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    for (const auto& entry : std::filesystem::directory_iterator(argv[i])) {
      std::ifstream in(entry.path(), std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "cannot read %s\n", entry.path().string().c_str());
        return 1;
      }
      const std::vector<uint8_t> input{std::istreambuf_iterator<char>(in), {}};
      LLVMFuzzerTestOneInput(input.data(), input.size());
      ++count;
    }
  }
  std::printf("%d inputs replayed\n", count);
  return count > 0 ? 0 : 1;
}
