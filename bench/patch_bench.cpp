// How long the patch road takes with the built-in patch on an 8 MiB ROM,
// next to the least any implementation must do: copy the ROM and write the
// 12 MiB result (once without and once with flushing it to disk, which the
// job does so that a crash cannot leave a torn output).
//
// Run: build/release/bench/orbent_bench [--benchmark_repetitions=5]

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "apply_patch.h"
#include "patch_job.h"
#include "patch_store.h"
#include "sinks.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kRomSize = 8 * 1024 * 1024;
constexpr size_t kOutputSize = 12 * 1024 * 1024;

class QuietMessages : public orbent::MessageSink {
 public:
  void ShowMessage(const std::string&) override {}
};

// A scratch directory with an 8 MiB ROM that carries the expected title.
class Workspace {
 public:
  Workspace() {
    std::string pattern = (fs::temp_directory_path() / "orbent-bench-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    std::vector<char> rom(kRomSize);
    for (size_t i = 0; i < rom.size(); ++i)
      rom[i] = static_cast<char>(i * 13 + (i >> 11));
    std::copy_n("MARLOCKVESTA", 12, rom.begin() + 0xA0);
    std::ofstream(rom_path(), std::ios::binary).write(rom.data(), rom.size());
    orbent::ExtractResourceToFile("CPF", "PATCH", patch_path());
  }
  ~Workspace() { fs::remove_all(dir_); }

  std::string rom_path() const { return (dir_ / "rom.gba").string(); }
  std::string patch_path() const { return (dir_ / "patch.cpf").string(); }
  std::string image_path() const { return (dir_ / "image.gba").string(); }

 private:
  fs::path dir_;
};

void ReportPeakMemory(benchmark::State& state) {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_ApplyPatch(benchmark::State& state) {
  Workspace work;
  orbent::NullProgressSink progress;
  QuietMessages messages;
  for (auto _ : state) {
    state.PauseTiming();
    fs::copy_file(work.rom_path(), work.image_path(),
                  fs::copy_options::overwrite_existing);
    state.ResumeTiming();
    benchmark::DoNotOptimize(
        orbent::ApplyPatch(work.image_path(), work.patch_path(), progress, messages));
  }
  ReportPeakMemory(state);
}
BENCHMARK(BM_ApplyPatch)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RunPatchJob(benchmark::State& state) {
  Workspace work;
  orbent::NullProgressSink progress;
  QuietMessages messages;
  for (auto _ : state) {
    benchmark::DoNotOptimize(orbent::RunPatchJob(work.rom_path(), progress, messages));
  }
  ReportPeakMemory(state);
}
BENCHMARK(BM_RunPatchJob)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: copy the ROM, then write 12 MiB over the copy.
void BM_FloorCopyAndWrite(benchmark::State& state) {
  Workspace work;
  const bool flush = state.range(0) != 0;
  std::vector<char> output(kOutputSize, 'x');
  for (auto _ : state) {
    fs::copy_file(work.rom_path(), work.image_path(),
                  fs::copy_options::overwrite_existing);
    int fd = ::open(work.image_path().c_str(), O_WRONLY | O_TRUNC);
    benchmark::DoNotOptimize(::write(fd, output.data(), output.size()));
    if (flush) ::fsync(fd);
    ::close(fd);
  }
}
BENCHMARK(BM_FloorCopyAndWrite)
    ->ArgName("fsync")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
