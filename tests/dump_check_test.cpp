// A job told which dump its patch was made from: each kind of ROM with the
// right title ends as the player needs, and nothing is written for a ROM
// that is refused. The job on files and the web page's job in memory follow
// the one rule to the same bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "job_scene.h"
#include "orbent/dump_record.h"
#include "orbent/memory_patch_job.h"
#include "orbent/patch_job.h"
#include "orbent/rom_title.h"
#include "test_support.h"

namespace orbent {
namespace {

using testing::Bytes;

// A dump of 64 KiB whose data ends 8 KiB before its end, the rest 0xFF, and
// a patch that grows it to 96 KiB with records in the data, in the padding
// and past the dump's end.
constexpr size_t kDumpSize = 64 * 1024;
constexpr size_t kDataSize = kDumpSize - 8 * 1024;

Bytes MakeDump() {
  Bytes dump = testing::MakeRom("MARLOCKVESTA", kDumpSize);
  std::fill(dump.begin() + kDataSize, dump.end(), uint8_t{0xFF});
  return dump;
}

Bytes MakePatch() {
  return testing::MakeCpf(96 * 1024, {{0x1000, {1, 2, 3}},
                                      {static_cast<uint32_t>(kDataSize + 10), {4, 5}},
                                      {static_cast<uint32_t>(kDumpSize + 100), {6}}});
}

Bytes Flipped(Bytes bytes, size_t at) {
  bytes[at] ^= 0x01;
  return bytes;
}

class DumpCheckTest : public ::testing::Test, protected testing::JobScene {
 protected:
  DumpCheckTest() : JobScene("dump.gba", 16) {
    testing::WriteFile(patch_path_, patch_);
    record_.original = FiguresOf(dump_);
    record_.result = FiguresOf(result_);
    record_.padding_start = kDataSize;
    record_.padding_byte = 0xFF;
  }

  PatchJobResult Run(const Bytes& rom, bool with_record = true) {
    testing::WriteFile(rom_path(), rom);
    PatchJobOptions options;
    options.patch_path = patch_path_;
    if (with_record) options.dump_record = record_;
    return RunPatchJobDetailed(rom_path(), progress_, messages_, options);
  }

  MemoryPatchJobResult RunInMemory(const Bytes& rom, bool with_record = true) {
    MemoryPatchJobOptions options;
    options.patch = patch_;
    if (with_record) options.dump_record = record_;
    return RunPatchJobInMemory(rom, progress_, messages_, options);
  }

  testing::ScratchDir patch_dir_;
  const std::string patch_path_ = patch_dir_ / "patch.cpf";
  const Bytes patch_ = MakePatch();
  const Bytes dump_ = MakeDump();
  const Bytes result_ = testing::ApplyByHand(patch_, dump_);
  DumpRecord record_;
  NullProgressSink progress_;
  testing::RecordingMessages messages_;
};

TEST_F(DumpCheckTest, EachKindOfRomEndsAsThePlayerNeeds) {
  struct Case {
    const char* name;
    Bytes rom;
    bool patch_anyway;               // the player's answer, if asked
    bool asked;                      // told what was found, and asked
    std::optional<Refusal> refused;  // nothing written
    bool restored = false;
  };
  const Bytes trimmed(dump_.begin(), dump_.begin() + kDataSize);
  const Bytes half_trimmed(dump_.begin(), dump_.begin() + kDataSize + 4000);
  const Case cases[] = {
      {"the original", dump_, false, false, std::nullopt},
      {"trimmed to its data", trimmed, false, false, std::nullopt, true},
      {"trimmed in its padding", half_trimmed, false, false, std::nullopt, true},
      {"the result", result_, false, false, Refusal::kAlreadyPatched},
      {"a byte changed, not patched", Flipped(dump_, 0x2000), false, true,
       Refusal::kDifferentDump},
      {"a byte changed, patched anyway", Flipped(dump_, 0x2000), true, true,
       std::nullopt},
      {"trimmed and changed, patched anyway", Flipped(trimmed, 0x2000), true, true,
       std::nullopt},
      {"shorter than the data", Bytes(dump_.begin(), dump_.begin() + kDataSize - 1), true,
       true, std::nullopt},
      {"longer than the original",
       [&] {
         Bytes longer = dump_;
         longer.resize(kDumpSize * 2, 0xFF);
         return longer;
       }(),
       false, true, Refusal::kDifferentDump},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_ = {};
    messages_.patch_anyway = c.patch_anyway;
    std::filesystem::remove(testing::PathOf(output_path()));

    const PatchJobResult result = Run(c.rom);

    EXPECT_EQ(testing::ReadFile(rom_path()), c.rom);
    EXPECT_TRUE(testing::ListDir(tmp_.path()).empty());
    EXPECT_EQ(result.restored, c.restored);
    ASSERT_EQ(messages_.findings.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      const FileFigures found = FiguresOf(c.rom);
      EXPECT_EQ(result.found, found);
      EXPECT_EQ(messages_.findings[0], DifferentDumpFinding(found, record_.original));
    }
    if (c.refused) {
      EXPECT_EQ(result.outcome, PatchJobOutcome::WrongRom);
      EXPECT_EQ(result.refusal, *c.refused);
      EXPECT_FALSE(testing::Exists(output_path()));
      // The player who said no has had the last word.
      EXPECT_EQ(messages_.texts, *c.refused == Refusal::kAlreadyPatched
                                     ? std::vector<std::string>{kAlreadyPatchedMessage}
                                     : std::vector<std::string>{});
      continue;
    }
    EXPECT_EQ(result.outcome, PatchJobOutcome::Finished);
    // A ROM patched anyway is patched as it is, its missing end zeros as
    // for any ROM; a trimmed original gets its padding back.
    const Bytes expected = c.restored ? result_ : testing::ApplyByHand(patch_, c.rom);
    EXPECT_TRUE(testing::ReadFile(output_path()) == expected);
    std::string success = std::string(kPatchSucceededMessage) + "\n" + output_path();
    if (c.restored) success += "\n" + RestoredPaddingNote(record_);
    EXPECT_EQ(messages_.texts, std::vector<std::string>{success});

    // In memory: the same outcome and bytes, the success left to the page,
    // which says where the bytes went once it has them.
    messages_ = {};
    messages_.patch_anyway = c.patch_anyway;
    const MemoryPatchJobResult in_memory = RunInMemory(c.rom);
    EXPECT_EQ(in_memory.outcome, PatchJobOutcome::Finished);
    EXPECT_EQ(in_memory.restored, c.restored);
    EXPECT_EQ(in_memory.found, result.found);
    EXPECT_EQ(messages_.findings.size(), c.asked ? 1u : 0u);
    EXPECT_TRUE(messages_.texts.empty());
    EXPECT_TRUE(in_memory.output == expected);
    EXPECT_EQ(
        PatchSucceededText(output_path(), c.restored ? in_memory.record : std::nullopt),
        success);
  }
}

TEST_F(DumpCheckTest, InMemoryARefusedRomGetsTheFileJobsWordAndNoBytes) {
  struct Case {
    const char* name;
    Bytes rom;
    Refusal refusal;
    std::vector<std::string> texts;
  };
  Bytes other_title = dump_;
  other_title[kRomTitleOffset] = 'X';
  const Case cases[] = {
      {"another title", other_title, Refusal::kWrongTitle, {kWrongRomMessage}},
      {"nothing read", {}, Refusal::kWrongTitle, {kWrongRomMessage}},
      {"the result", result_, Refusal::kAlreadyPatched, {kAlreadyPatchedMessage}},
      // The player's "no" is the last word.
      {"another dump", Flipped(dump_, 0x2000), Refusal::kDifferentDump, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_ = {};
    messages_.patch_anyway = false;
    const MemoryPatchJobResult result = RunInMemory(c.rom);
    EXPECT_EQ(result.outcome, PatchJobOutcome::WrongRom);
    EXPECT_EQ(result.refusal, c.refusal);
    EXPECT_EQ(messages_.texts, c.texts);
    EXPECT_TRUE(result.output.empty());
  }
}

TEST_F(DumpCheckTest, WithoutARecordTheTitleAloneDecides) {
  const Bytes rom = Flipped(dump_, 0x2000);
  const PatchJobResult result = Run(rom, /*with_record=*/false);
  EXPECT_EQ(result.outcome, PatchJobOutcome::Finished);
  EXPECT_TRUE(messages_.findings.empty());
  EXPECT_FALSE(result.found.has_value());
  EXPECT_TRUE(testing::ReadFile(output_path()) == testing::ApplyByHand(patch_, rom));
  EXPECT_TRUE(RunInMemory(rom, /*with_record=*/false).output ==
              testing::ApplyByHand(patch_, rom));
  EXPECT_TRUE(messages_.findings.empty());
}

TEST_F(DumpCheckTest, TheFindingNamesBothDumpsAndTheLikelyCauses) {
  const FileFigures found{4'194'304, 0x0123ABCD, {}};
  const std::string finding = DifferentDumpFinding(found, record_.original);
  for (const std::string& part :
       {std::string("4,194,304바이트, CRC32 0123ABCD, SHA-1 ") + std::string(40, '0'),
        SizeText(kDumpSize) + "바이트, CRC32 " + Crc32Text(record_.original.crc32) +
            ", SHA-1 " + Sha1Text(record_.original.sha1),
        std::string("다른 판이나 다른 지역의 롬"), std::string("잘못 추출된 롬"),
        std::string("다른 패치가 이미 적용된 롬")}) {
    EXPECT_NE(finding.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(RestoredPaddingNote(record_),
            "롬파일 끝의 빈 영역이 잘려 있어, 원래 크기(65,536바이트)까지 0xFF로 채운 뒤 "
            "패치했습니다.");
}

}  // namespace
}  // namespace orbent
