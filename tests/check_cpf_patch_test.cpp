// The build's check of the patch it embeds: check-cpf-patch accepts what the
// engine reads and stops the build, naming the fault, for anything else.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "orbent/cpf_patch.h"
#include "test_support.h"

namespace orbent {
namespace {

using testing::Bytes;

// Each case makes one departure from a patch that is accepted, so a refusal can be put down to
// that departure alone.
TEST(CheckCpfPatchTest, RefusesWhatTheProgramWouldRefuse) {
  // The second record ends at 60 + 4 = 64, exactly the target size, so this also shows that a
  // record may touch the end of the image.
  const Bytes good = testing::MakeCpf(64, {{0, {1, 2}}, {60, {3, 4, 5, 6}}});
  Bytes not_cpf = good;
  not_cpf[3] = '!';
  Bytes past_limit = testing::MakeCpf(0, {});
  // The target size is little-endian from byte 4, so these two bytes make 0x04000001, or 67108865,
  // one above the limit of 67108864.
  past_limit[4] = 0x01;  // kMaxTargetSize + 1
  past_limit[7] = 0x04;
  struct Case {
    const char* name;
    Bytes patch;
    int exit_code;
    const char* in_output;
  };
  // The good patch is 30 bytes long. Keeping 24 cuts the second record's four data bytes in half,
  // while a record at 61 with four bytes would end at 65 in an image of 64.
  const Case cases[] = {
      {"a patch the engine reads", good, 0, "2 records, target size 64 bytes"},
      {"not a CPF file", not_cpf, 1, "CPF 패치가 아닙니다"},
      {"shorter than a header and end marker", Bytes(good.begin(), good.begin() + 11), 1,
       "12바이트보다 짧습니다"},
      {"cut before the end marker", Bytes(good.begin(), good.end() - 2), 1,
       "끝 표시가 나오기 전에"},
      {"cut inside a record", Bytes(good.begin(), good.begin() + 24), 1,
       "데이터가 파일 끝을 넘어갑니다"},
      {"a record past the target size", testing::MakeCpf(64, {{61, {3, 4, 5, 6}}}), 1,
       "목표 크기"},
      {"an image past the limit", past_limit, 1, "한도인 67108864바이트"},
  };
  testing::ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / "patch.cpf";
    testing::WriteFile(path, c.patch);
    testing::ProgramResult r =
        testing::RunProgram(ORBENT_CHECK_CPF_PATCH_EXE, {path}, dir.path());
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    // Both streams are searched together, so the test does not fix which one carries the text.
    EXPECT_NE((r.out + r.err).find(c.in_output), std::string::npos) << r.out << r.err;
    EXPECT_NE((r.out + r.err).find(path), std::string::npos) << "names the file";
  }
}

TEST(CheckCpfPatchTest, RefusesAFileAboveThePatchLimitUnread) {
  testing::ScratchDir dir;
  const std::string path = dir / "big.cpf";
  testing::WriteFile(path, testing::MakeCpf(64, {}));
  // The file starts as a valid patch and is stretched to one byte over the limit, so the message
  // about the limit shows that size alone refused it.
  std::filesystem::resize_file(testing::PathOf(path), kMaxPatchSize + 1);
  testing::ProgramResult r =
      testing::RunProgram(ORBENT_CHECK_CPF_PATCH_EXE, {path}, dir.path());
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("한도인 134217728바이트"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace orbent
