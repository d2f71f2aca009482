# libgcrypt, for the SHA-256 that `orbent-patch --info` prints and (on Linux)
# the ROM's CRC-32 and SHA-1 (src/engine/hash_library.cmake), as the target
# Orbent::gcrypt. Linux links the system's shared library; Windows links the
# static mingw-w64 build, so the program needs no DLL beside it.
include_guard(GLOBAL)
if(WIN32)
  find_path(ORBENT_GCRYPT_INCLUDE_DIR gcrypt.h REQUIRED)
  find_library(ORBENT_GCRYPT_LIBRARY NAMES libgcrypt.a REQUIRED)
  find_library(ORBENT_GPG_ERROR_LIBRARY NAMES libgpg-error.a REQUIRED)
  add_library(orbent_gcrypt INTERFACE)
  target_include_directories(orbent_gcrypt SYSTEM INTERFACE "${ORBENT_GCRYPT_INCLUDE_DIR}")
  # libgpg-error's static build uses Winsock.
  target_link_libraries(orbent_gcrypt INTERFACE
    "${ORBENT_GCRYPT_LIBRARY}" "${ORBENT_GPG_ERROR_LIBRARY}" ws2_32)
else()
  find_package(PkgConfig REQUIRED)
  # GLOBAL: the first to include this may be any folder of the tree.
  pkg_check_modules(ORBENT_GCRYPT REQUIRED IMPORTED_TARGET GLOBAL libgcrypt)
  add_library(orbent_gcrypt INTERFACE)
  target_link_libraries(orbent_gcrypt INTERFACE PkgConfig::ORBENT_GCRYPT)
endif()
add_library(Orbent::gcrypt ALIAS orbent_gcrypt)
