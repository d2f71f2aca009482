// How long the patch road takes with the built-in patch on an 8 MiB ROM,
// next to the least any implementation must do: read the ROM and write the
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
#include "embedded_resource.h"
#include "orbent/patch_job.h"
#include "orbent/patch_store.h"
#include "orbent/sinks.h"
#include "rom_builder.h"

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
    std::vector<uint8_t> rom = orbent::fixtures::MakeRom("MARLOCKVESTA", kRomSize);
    std::ofstream(rom_path(), std::ios::binary)
        .write(reinterpret_cast<const char*>(rom.data()),
               static_cast<std::streamsize>(rom.size()));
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

// The same job with the patch given as a file: no temporary patch is written.
void BM_RunPatchJobWithPatchFile(benchmark::State& state) {
  Workspace work;
  orbent::NullProgressSink progress;
  QuietMessages messages;
  orbent::PatchJobOptions options;
  options.patch_path = work.patch_path();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        orbent::RunPatchJobDetailed(work.rom_path(), progress, messages, options));
  }
  ReportPeakMemory(state);
}
BENCHMARK(BM_RunPatchJobWithPatchFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: read the ROM, write the 12 MiB result into a new file and (with
// fsync=1) flush it to disk, as any patcher that cannot lose data must.
void BM_FloorReadAndWrite(benchmark::State& state) {
  Workspace work;
  const bool flush = state.range(0) != 0;
  std::vector<char> rom(kRomSize);
  std::vector<char> output(kOutputSize, 'x');
  for (auto _ : state) {
    int in = ::open(work.rom_path().c_str(), O_RDONLY);
    benchmark::DoNotOptimize(::read(in, rom.data(), rom.size()));
    ::close(in);
    ::unlink(work.image_path().c_str());
    int fd = ::open(work.image_path().c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    benchmark::DoNotOptimize(::write(fd, output.data(), output.size()));
    if (flush) ::fsync(fd);
    ::close(fd);
  }
}
BENCHMARK(BM_FloorReadAndWrite)
    ->ArgName("fsync")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
