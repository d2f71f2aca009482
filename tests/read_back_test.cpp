// The job reads its output back from the disk before putting it in place:
// on the road with a dump record (compared with the recorded result) and on
// the road without (compared with what was written), a disk that gives back
// other bytes, or cannot be read, leaves nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "job_scene.h"
#include "orbent/dump_record.h"
#include "orbent/errors.h"
#include "orbent/patch_job.h"
#include "platform_files.h"
#include "test_support.h"

namespace orbent {
namespace {

using testing::Bytes;

// A little over one read-back step (1 MiB), and an output whose end is on
// no sector's boundary: the last read gets less than it asks for.
constexpr size_t kReadBackRomSize = size_t{1} << 20;
constexpr uint32_t kReadBackTarget = (1u << 20) + 4096 + 3;
constexpr const char* kReadBackRomName = "rom.gba";

struct ReadBackRoad {
  const char* name;
  bool with_record;
  // The file system refuses the read past its cache, and the output is
  // read through it (its cached pages dropped first on Linux).
  bool refuse_uncached;
};
constexpr ReadBackRoad kReadBackRoads[] = {
    {"with a record", true, false},
    {"without a record", false, false},
    {"with a record, through the cache", true, true},
    {"without a record, through the cache", false, true},
};

// One read the job made: where, and how much.
struct ReadBackChunk {
  uint64_t offset;
  size_t size;
  bool operator==(const ReadBackChunk&) const = default;
};

class ReadBackTest : public ::testing::Test, protected testing::JobScene {
 protected:
  ReadBackTest() : JobScene(kReadBackRomName, kReadBackRomSize) {
    testing::WriteFile(patch_path(), patch_);
  }
  ~ReadBackTest() override { platform::SetReadBackFilterForTesting({}); }

  std::string patch_path() const { return patches_ / "p.cpf"; }

  PatchJobOptions OptionsFor(const ReadBackRoad& road) const {
    PatchJobOptions options;
    options.patch_path = patch_path();
    if (road.with_record) {
      DumpRecord record;
      record.original = FiguresOf(rom_);
      record.result = FiguresOf(output_);
      record.padding_start = rom_.size();
      options.dump_record = record;
    }
    return options;
  }

  // Fails the read-back with `read_back_fault` (0: never), and refuses the
  // read past the cache where the road says so.
  void InjectFaults(const ReadBackRoad& road, int read_back_fault) {
    uncached_asked_ = 0;
    platform::SetFaultHookForTesting(
        [this, road, read_back_fault](std::string_view operation, const std::string&) {
          if (operation == "read-back-uncached") {
            ++uncached_asked_;
            return road.refuse_uncached ? EINVAL : 0;
          }
          return operation == "read-back" ? read_back_fault : 0;
        });
  }

  PatchJobResult Run(const PatchJobOptions& options) {
    return RunPatchJobDetailed(rom_path(), progress_, messages_, options);
  }

  testing::ScratchDir patches_;
  const Bytes patch_ = testing::MakeCpf(
      kReadBackTarget, {{0x100, {1, 2, 3}}, {kReadBackTarget - 2, {9, 9}}});
  const Bytes output_ = testing::ApplyByHand(patch_, rom_);
  int uncached_asked_ = 0;
  testing::RecordingProgress progress_;
  testing::RecordingMessages messages_;
};

TEST_F(ReadBackTest, TheWholeOutputIsReadBackInOrder) {
  for (const ReadBackRoad& road : kReadBackRoads) {
    SCOPED_TRACE(road.name);
    InjectFaults(road, 0);
    std::vector<ReadBackChunk> chunks;
    platform::SetReadBackFilterForTesting(
        [&chunks](uint64_t offset, std::span<uint8_t> bytes) {
          chunks.push_back({offset, bytes.size()});
        });

    EXPECT_EQ(Run(OptionsFor(road)).outcome, PatchJobOutcome::Finished);

    EXPECT_TRUE(testing::ReadFile(output_path()) == output_);
    ASSERT_FALSE(chunks.empty());
    uint64_t next = 0;
    for (const ReadBackChunk& chunk : chunks) {
      EXPECT_EQ(chunk.offset, next);
      next += chunk.size;
    }
    EXPECT_EQ(next, output_.size());
#ifdef _WIN32
    // The handle past the cache opened (Wine reads through the cache
    // anyway), so the first read was made with it.
    EXPECT_EQ(uncached_asked_, 1);
#endif
  }
}

TEST_F(ReadBackTest, ADiskThatGivesBackOtherBytesOrNoneLeavesNothing) {
  const struct {
    const char* name;
    uint64_t flip_at;  // the output's byte the disk gives back changed; or
    int read_fault;    // a read that fails with this error
    FileFault fault;
  } cases[] = {
      {"a byte flipped in the last, short read", kReadBackTarget - 1, 0,
       FileFault::kReadBackDiffers},
      {"a byte flipped in the first read", 0x101, 0, FileFault::kReadBackDiffers},
      {"a read that fails", UINT64_MAX, EIO, FaultFromErrno(EIO)},
  };
  const Bytes earlier = {7, 7, 7};
  for (const ReadBackRoad& road : kReadBackRoads) {
    for (const auto& c : cases) {
      for (bool earlier_output : {false, true}) {
        SCOPED_TRACE(std::string(road.name) + ", " + c.name +
                     (earlier_output ? ", over an earlier output" : ""));
        if (earlier_output) testing::WriteFile(output_path(), earlier);
        InjectFaults(road, c.read_fault);
        platform::SetReadBackFilterForTesting(
            [&c](uint64_t offset, std::span<uint8_t> bytes) {
              if (c.flip_at >= offset && c.flip_at - offset < bytes.size()) {
                bytes[c.flip_at - offset] ^= 0x01;
              }
            });

        try {
          Run(OptionsFor(road));
          ADD_FAILURE() << "no error";
        } catch (const IoError& e) {
          EXPECT_EQ(e.action(), FileAction::kVerifyIn);
          EXPECT_EQ(e.fault(), c.fault);
          EXPECT_EQ(e.path(), work_.path());
          const std::string named = "\"" + work_.path() + "\" 폴더에";
          EXPECT_EQ(std::string(e.what()).substr(0, named.size()), named) << e.what();
        }

        std::vector<std::string> beside_rom = {kReadBackRomName};
        if (earlier_output) {
          EXPECT_EQ(testing::ReadFile(output_path()), earlier);
          beside_rom.push_back(std::string(PatchedRomFileName));
          std::sort(beside_rom.begin(), beside_rom.end());
        }
        EXPECT_EQ(testing::ListDir(work_.path()), beside_rom);
        EXPECT_EQ(testing::ReadFile(rom_path()), rom_);
        EXPECT_TRUE(testing::ListDir(tmp_.path()).empty());
        std::filesystem::remove(testing::PathOf(output_path()));
      }
    }
  }
}

TEST_F(ReadBackTest, AJobWithoutTheReadBackReadsNothingBack) {
  for (const ReadBackRoad& road : kReadBackRoads) {
    SCOPED_TRACE(road.name);
    InjectFaults(road, 0);
    int reads = 0;
    platform::SetReadBackFilterForTesting([&reads](uint64_t, std::span<uint8_t> bytes) {
      ++reads;
      bytes[0] ^= 0x01;
    });
    PatchJobOptions options = OptionsFor(road);
    options.read_back = false;

    EXPECT_EQ(Run(options).outcome, PatchJobOutcome::Finished);

    EXPECT_EQ(reads, 0);
    EXPECT_EQ(uncached_asked_, 0);
    EXPECT_TRUE(testing::ReadFile(output_path()) == output_);
  }
}

}  // namespace
}  // namespace orbent
