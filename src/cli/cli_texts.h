#pragma once

// Texts that only the command line shows; the job's own are the engine's
// (orbent/patch_job.h), shared with the window.

namespace orbent::cli {

// After the finding on a ROM that is not the recorded dump: the window asks
// there and then, the command line tells how to answer yes.
inline constexpr const char* kForceHint =
    "그래도 이 롬파일을 패치하려면 --force 옵션을 붙여 다시 실행해 주십시오.";

}  // namespace orbent::cli
