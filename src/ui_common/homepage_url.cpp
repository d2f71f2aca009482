/*
 * Defines the homepage address from a build macro, refusing to compile without it.
 */
#include "homepage_url.h"

#ifndef ORBENT_HOMEPAGE_URL
#error "ORBENT_HOMEPAGE_URL must be defined by the build"
#endif

namespace orbent::ui {

const char* const HomepageUrl = ORBENT_HOMEPAGE_URL;

}  // namespace orbent::ui
