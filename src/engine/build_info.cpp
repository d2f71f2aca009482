/*
 * Exposes two values fixed by build macros; compilation stops if either is undefined, and a
 * non-zero flag reads as true.
 */
#include "orbent/build_info.h"

#if !defined(ORBENT_EMBEDDED_PATCH_IS_STAND_IN) || !defined(ORBENT_PROGRAM_VERSION)
#error "ORBENT_EMBEDDED_PATCH_IS_STAND_IN and ORBENT_PROGRAM_VERSION come from the build"
#endif

namespace orbent {

bool EmbeddedPatchIsStandIn() { return ORBENT_EMBEDDED_PATCH_IS_STAND_IN != 0; }

const char* ProgramVersion() { return ORBENT_PROGRAM_VERSION; }

}  // namespace orbent
