# 64-bit Windows programs built on Debian with mingw-w64; the tests run
# under Wine.
set(ORBENT_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include("${CMAKE_CURRENT_LIST_DIR}/mingw_toolchain.cmake")

find_program(ORBENT_WINE wine REQUIRED)
# Now and then (about one start in a thousand here) Wine fails to start a
# program with "failed to map the shared user data": address randomisation
# put something where Windows keeps that page. The tests' programs, and what
# they start, run without it where the system allows that (3,000 starts, none
# failed); where it is refused, as in some containers, under plain wine.
find_program(ORBENT_SETARCH setarch)
set(no_randomisation_status 1)
if(ORBENT_SETARCH)
  execute_process(COMMAND "${ORBENT_SETARCH}" x86_64 -R true
                  RESULT_VARIABLE no_randomisation_status OUTPUT_QUIET ERROR_QUIET)
endif()
if(no_randomisation_status EQUAL 0)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${ORBENT_SETARCH}" x86_64 -R "${ORBENT_WINE}")
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR "${ORBENT_WINE}")
endif()
