# Shared part of the mingw-w64 toolchain files: include it after setting
# ORBENT_MINGW_TRIPLE and CMAKE_SYSTEM_PROCESSOR.
set(CMAKE_SYSTEM_NAME Windows)

# The -posix compilers: their libstdc++ has std::thread and std::mutex.
set(CMAKE_C_COMPILER "${ORBENT_MINGW_TRIPLE}-gcc-posix")
set(CMAKE_CXX_COMPILER "${ORBENT_MINGW_TRIPLE}-g++-posix")
set(CMAKE_RC_COMPILER "${ORBENT_MINGW_TRIPLE}-windres")

# Libraries and headers come from the mingw-w64 tree only, never from the
# build machine's /usr; programs (windres, the host tools) from the build
# machine.
set(CMAKE_FIND_ROOT_PATH "/usr/${ORBENT_MINGW_TRIPLE}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One executable with nothing beside it: libgcc, libstdc++ and winpthread are
# linked in, so only Windows' own DLLs are imported.
# --no-insert-timestamp: the PE header carries no build time, so two builds of
# one commit give the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp")
