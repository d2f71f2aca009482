# 64-bit Windows programs built on Debian with mingw-w64; the tests run
# under Wine.
set(ORBENT_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include("${CMAKE_CURRENT_LIST_DIR}/mingw_toolchain.cmake")

# Wine must be there; the tests start it through scripts/wine-start, which
# keeps its rare start-up failures away (see there).
find_program(ORBENT_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-start")
