// Whole-process timings: orbent-patch, start-up included, against
// orbent-floor (floor.c), the least any patcher must do to make the same
// output. Each command is started as a new process; the two run in turn,
// A B A B …, and the figure is the median of the ratios pair by pair, which
// holds when the machine's speed drifts. Peak memory is each child's own
// (wait4).
//
// Two roads: the built-in patch, and the same patch given with --patch. With
// --order COUNT, patches of COUNT one-byte records in descending and in
// jumping order are timed against the same records in ascending order.
//
// Usage: orbent_process_bench [--runs N] [--order COUNT]... [--dir DIR] [--job EXE]
// DIR (default: the temporary directory) holds the ROM, the patches and the
// outputs; time it on the disk you care about. EXE (default: the orbent-patch
// of this build) is the program timed, for instance an earlier build.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "cpf_reference.h"
#include "orbent/patch_store.h"
#include "rom_builder.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kRomSize = 8 * 1024 * 1024;
constexpr uint32_t kTargetSize = 12 * 1024 * 1024;

struct Run {
  double wall_seconds;
  long peak_kib;
};

double Now() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Runs `argv` with its standard streams on /dev/null; throws unless it exits 0.
Run RunOnce(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  double start = Now();
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd) ::dup2(null, fd);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) throw std::runtime_error("wait4 failed");
  double wall = Now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(argv[0] + " did not exit with 0 (status " +
                             std::to_string(status) + ")");
  }
  return {wall, usage.ru_maxrss};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle]
                                : (values[middle - 1] + values[middle]) / 2;
}

// Times `a` against `b` in turn and prints one row of the table.
// The medians of a comparison, in milliseconds: of each side, and of what A
// took more than B pair by pair (steadier than the difference of the first
// two when the disk's pace drifts).
struct Medians {
  double a_ms;
  double b_ms;
  double a_minus_b_ms;
};

Medians Compare(const char* name, const std::vector<std::string>& a,
                const std::vector<std::string>& b, int runs) {
  RunOnce(a);  // warm-up: caches, the disk's first allocation
  RunOnce(b);
  std::vector<double> a_walls, b_walls, ratios, differences;
  long a_peak = 0, b_peak = 0;
  for (int i = 0; i < runs; ++i) {
    Run ra = RunOnce(a);
    Run rb = RunOnce(b);
    a_walls.push_back(ra.wall_seconds);
    b_walls.push_back(rb.wall_seconds);
    ratios.push_back(ra.wall_seconds / rb.wall_seconds);
    differences.push_back(ra.wall_seconds - rb.wall_seconds);
    a_peak = std::max(a_peak, ra.peak_kib);
    b_peak = std::max(b_peak, rb.peak_kib);
  }
  auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
  std::printf("| %s | %.1f | %.1f | %.3f (%.3f–%.3f) | %.1f | %.1f |\n", name,
              Median(a_walls) * 1e3, Median(b_walls) * 1e3, Median(ratios), *low, *high,
              static_cast<double>(a_peak) / 1024.0, static_cast<double>(b_peak) / 1024.0);
  std::fflush(stdout);
  return {Median(a_walls) * 1e3, Median(b_walls) * 1e3, Median(differences) * 1e3};
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Runs `make` in a child process and waits for it; throws if it fails.
void MakeFilesInChild(const std::function<void()>& make) {
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    try {
      make();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "orbent_process_bench: %s\n", e.what());
      ::_exit(1);
    }
    ::_exit(0);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    throw std::runtime_error("making the files failed");
  }
}

enum class Order { kAscending, kDescending, kJumping };

// `count` one-byte records spread evenly over the target, in `order`; the
// same records whatever the order.
std::vector<uint8_t> OrderedPatch(uint64_t count, Order order) {
  // A step that visits every index once: a prime that does not divide count.
  uint64_t step = 1'000'003;
  while (count % step == 0) step += 2;
  orbent::fixtures::CpfWriter writer(kTargetSize, 12 + 7 * count);
  for (uint64_t k = 0; k < count; ++k) {
    uint64_t i = order == Order::kAscending    ? k
                 : order == Order::kDescending ? count - 1 - k
                                               : (k * step) % count;
    const uint8_t data = static_cast<uint8_t>(i);
    writer.Add(static_cast<uint32_t>(i * kTargetSize / count), {&data, 1});
  }
  return std::move(writer).Finish();
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 11;
  std::vector<uint64_t> order_counts;
  fs::path base = fs::temp_directory_path();
  std::string job = ORBENT_PATCH_EXE;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--order" && i + 1 < argc) {
      order_counts.push_back(std::strtoull(argv[++i], nullptr, 10));
    } else if (arg == "--dir" && i + 1 < argc) {
      base = argv[++i];
    } else if (arg == "--job" && i + 1 < argc) {
      job = argv[++i];
    } else {
      std::fprintf(
          stderr,
          "usage: orbent_process_bench [--runs N] [--order COUNT]... [--dir DIR] "
          "[--job EXE]\n");
      return 2;
    }
  }
  std::string pattern = (base / "orbent-process-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path dir = pattern;
  const std::string rom = (dir / "rom.gba").string();
  const std::string patch = (dir / "patch.cpf").string();
  const std::string floor_output = (dir / "floor.gba").string();
  const std::string floor = ORBENT_FLOOR_EXE;
  int status = 0;
  try {
    // The files are made by a child: a child's peak memory starts from this
    // process's, so this one stays small.
    MakeFilesInChild([&] {
      // The demo ROM, which the stand-in build records as the original.
      WriteBytes(rom, orbent::fixtures::MakeDemoRom());
      std::span<const uint8_t> embedded = orbent::EmbeddedPatch();
      WriteBytes(patch, std::vector<uint8_t>(embedded.begin(), embedded.end()));
    });

    std::printf("%d pairs after one warm-up pair, 8 MiB ROM, 12 MiB output, in %s\n",
                runs, dir.c_str());
    std::printf("No peak reads below %.1f MiB, that of /bin/true started from here.\n\n",
                static_cast<double>(RunOnce({"/bin/true"}).peak_kib) / 1024.0);
    std::printf(
        "| A against B | A ms | B ms | A/B, median of pairs (min–max) | "
        "A peak MiB | B peak MiB |\n|---|---|---|---|---|---|\n");
    const std::vector<std::string> floor_run = {floor, rom, floor_output};
    // The output proven by reading it back, and not: the read-back's cost
    // against one plain read of the output from the disk.
    Compare("orbent-patch ROM / floor", {job, rom}, floor_run, runs);
    Compare("orbent-patch --no-read-back ROM / floor", {job, "--no-read-back", rom},
            floor_run, runs);
    Compare("orbent-patch --patch FILE ROM / floor", {job, "--patch", patch, rom},
            floor_run, runs);
    Compare("orbent-patch --patch FILE --no-read-back ROM / floor",
            {job, "--patch", patch, "--no-read-back", rom}, floor_run, runs);
    const Medians read_back =
        Compare("orbent-patch ROM / orbent-patch --no-read-back ROM", {job, rom},
                {job, "--no-read-back", rom}, runs);
    const std::string output = (dir / "모라비네 (K) [v0.9].gba").string();
    const Medians one_read = Compare("floor --read OUTPUT / /bin/true",
                                     {floor, "--read", output}, {"/bin/true"}, runs);
    std::printf(
        "\nThe read-back costs %.1f ms; one read of the output from the disk, %.1f ms "
        "(medians of the pairs' differences).\n",
        read_back.a_minus_b_ms, one_read.a_minus_b_ms);

    for (uint64_t count : order_counts) {
      const std::string ascending = (dir / "ascending.cpf").string();
      const std::string descending = (dir / "descending.cpf").string();
      const std::string jumping = (dir / "jumping.cpf").string();
      MakeFilesInChild([&] {
        WriteBytes(ascending, OrderedPatch(count, Order::kAscending));
        WriteBytes(descending, OrderedPatch(count, Order::kDescending));
        WriteBytes(jumping, OrderedPatch(count, Order::kJumping));
      });
      std::string label = std::to_string(count) + " records";
      Compare((label + " descending / ascending").c_str(),
              {job, "--patch", descending, rom}, {job, "--patch", ascending, rom}, runs);
      Compare((label + " jumping / ascending").c_str(), {job, "--patch", jumping, rom},
              {job, "--patch", ascending, rom}, runs);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orbent_process_bench: %s\n", e.what());
    status = 1;
  }
  fs::remove_all(dir);
  return status;
}
