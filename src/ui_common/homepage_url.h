#pragma once

namespace orbent::ui {

// The translation group's homepage, opened by the hotspot in the window's
// bottom-right corner. Fixed at build time by the CMake cache variable
// ORBENT_HOMEPAGE_URL.
extern const char* const HomepageUrl;

}  // namespace orbent::ui
