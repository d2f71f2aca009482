# CLI11, header-only, as the target CLI11::CLI11. A cross build uses the
# build machine's copy of the headers, but only those: the include directory
# it gets holds nothing but CLI/, so the build machine's C library headers
# never reach the target compiler.
if(CMAKE_CROSSCOMPILING)
  find_path(ORBENT_CLI11_INCLUDE_DIR CLI/CLI.hpp NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(cli11_only "${CMAKE_BINARY_DIR}/cli11-include")
  file(MAKE_DIRECTORY "${cli11_only}")
  file(CREATE_LINK "${ORBENT_CLI11_INCLUDE_DIR}/CLI" "${cli11_only}/CLI" SYMBOLIC)
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  target_include_directories(CLI11::CLI11 SYSTEM INTERFACE "${cli11_only}")
else()
  find_package(CLI11 REQUIRED)
endif()
