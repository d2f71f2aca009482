#pragma once

// What every test of a whole patch job starts from: a ROM with the right
// title in a scratch folder, a temporary directory of the test's own, and no
// file operation made to fail once the test is over.

#include <cstddef>
#include <string>
#include <utility>

#include "orbent/patch_job.h"
#include "platform_files.h"
#include "test_support.h"

namespace orbent::testing {

class JobScene {
 protected:
  JobScene(std::string rom_name, size_t rom_size)
      : rom_name_(std::move(rom_name)), rom_(MakeRom("MARLOCKVESTA", rom_size)) {
    WriteFile(rom_path(), rom_);
  }
  ~JobScene() { platform::SetFaultHookForTesting({}); }

  std::string rom_path() const { return work_ / rom_name_; }
  std::string output_path() const { return work_ / std::string(PatchedRomFileName); }

  ScratchDir work_;
  ScratchDir tmp_;
  TmpDirOverride tmp_override_{tmp_.path()};

 private:
  std::string rom_name_;

 protected:
  Bytes rom_;
};

}  // namespace orbent::testing
