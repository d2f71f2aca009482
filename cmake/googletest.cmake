# GoogleTest: the system's build on Linux. For Windows it is compiled with the
# cross compiler from the sources Debian's googletest package installs.
if(CMAKE_CROSSCOMPILING)
  set(ORBENT_GOOGLETEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH
      "GoogleTest sources to build for the target system")
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory("${ORBENT_GOOGLETEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest"
                   EXCLUDE_FROM_ALL SYSTEM)
  # It names its targets GTest::gtest and GTest::gtest_main as the system's
  # package does. Its own code is not held to the project's warning flags.
  foreach(gtest_target gtest gtest_main)
    target_compile_options(${gtest_target} PRIVATE -w)
  endforeach()
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)
# Each test program's cases are listed when ctest runs (and again only after
# the program changed), never as a step of the build: a build that runs its
# products can time out on a busy machine, and a cross build's programs run
# only through the emulator (Wine), which the build has no business starting.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
