#pragma once

namespace orbent {

// Facts the build fixed about this program, for the front ends to tell the
// user.

// True when the embedded patch is the generated stand-in (CMake
// ORBENT_PATCH_FILE left empty) rather than the real translation: such a
// build patches the right ROM into an image no console runs, so every front
// end must say so where the user looks.
bool EmbeddedPatchIsStandIn();

// What the front ends show in such a build.
inline constexpr const char* kStandInNotice =
    "시험용 빌드: 실제 번역 대신 대체 패치가 들어 있어, 패치한 롬은 실행되지 않습니다.";

// The program's version, "MAJOR.MINOR.PATCH", from the CMake project version.
const char* ProgramVersion();

}  // namespace orbent
