# libgcrypt, the system's shared library, for the SHA-256 that
# `orbent-patch --info` prints and the ROM's CRC-32 and SHA-1
# (src/engine/hash_library.cmake), as the target Orbent::gcrypt. Linux only:
# on Windows both come from the system's own BCrypt.
include_guard(GLOBAL)
if(WIN32)
  message(FATAL_ERROR "libgcrypt is for the Linux build; Windows hashes with BCrypt")
endif()
find_package(PkgConfig REQUIRED)
# GLOBAL: the first to include this may be any folder of the tree.
pkg_check_modules(ORBENT_GCRYPT REQUIRED IMPORTED_TARGET GLOBAL libgcrypt)
add_library(orbent_gcrypt INTERFACE)
target_link_libraries(orbent_gcrypt INTERFACE PkgConfig::ORBENT_GCRYPT)
add_library(Orbent::gcrypt ALIAS orbent_gcrypt)
