# 32-bit Windows programs built on Debian with mingw-w64. Built so that the
# 32-bit road keeps compiling and linking; nothing here can run them, so
# there is no emulator (the windows-i686 preset leaves the tests out).
set(ORBENT_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
include("${CMAKE_CURRENT_LIST_DIR}/mingw_toolchain.cmake")
