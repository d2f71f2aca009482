# Size, CRC-32 and SHA-1 (dump_record.h's FiguresOf, file_hash.h) as a library
# of their own: the engine links it, and so does describe-dump, which records
# the original ROM also in the build machine's sub-build of a cross build
# (cmake/host_tools.cmake). libgcrypt on Linux; the system's own on Windows;
# its own CRC-32 and Boost's header-only SHA-1 in the web page.
include_guard(GLOBAL)

add_library(orbent_hash STATIC "${CMAKE_CURRENT_LIST_DIR}/file_hash_common.cpp")
target_include_directories(orbent_hash
  PUBLIC "${CMAKE_CURRENT_LIST_DIR}/include"
  PRIVATE "${CMAKE_CURRENT_LIST_DIR}")
if(EMSCRIPTEN)
  # Debian's Boost headers, seen through a folder of their own: the build
  # machine's /usr/include as a whole would shadow the module's C library.
  find_path(ORBENT_BOOST_INCLUDE_DIR boost/crc.hpp PATHS /usr/include
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(boost_only "${CMAKE_BINARY_DIR}/boost-include")
  file(MAKE_DIRECTORY "${boost_only}")
  file(CREATE_LINK "${ORBENT_BOOST_INCLUDE_DIR}/boost" "${boost_only}/boost" SYMBOLIC)
  target_sources(orbent_hash PRIVATE "${CMAKE_CURRENT_LIST_DIR}/crc32_slicing.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/file_hash_web.cpp")
  target_include_directories(orbent_hash SYSTEM PRIVATE "${boost_only}")
elseif(WIN32)
  target_sources(orbent_hash PRIVATE "${CMAKE_CURRENT_LIST_DIR}/file_hash_win.cpp")
  # bcrypt: SHA-1; ntdll: CRC-32.
  target_link_libraries(orbent_hash PRIVATE bcrypt ntdll)
else()
  include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/gcrypt.cmake")
  target_sources(orbent_hash PRIVATE "${CMAKE_CURRENT_LIST_DIR}/file_hash_gcrypt.cpp")
  target_link_libraries(orbent_hash PRIVATE Orbent::gcrypt)
endif()
