// What the build says about the embedded patch is true of the bytes it
// embedded.

#include "orbent/build_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "orbent/patch_store.h"

namespace orbent {
namespace {

std::vector<char> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(BuildInfoTest, StandInFlagMatchesEmbeddedBytes) {
  const std::vector<char> stand_in = ReadFile(ORBENT_STAND_IN_PATCH_FILE);
  ASSERT_FALSE(stand_in.empty());
  const auto embedded = EmbeddedPatch();
  const bool embeds_stand_in = std::ranges::equal(
      embedded, stand_in, [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); });
  EXPECT_EQ(EmbeddedPatchIsStandIn(), embeds_stand_in);
}

}  // namespace
}  // namespace orbent
