# Makes a man page of orbent-patch that names the dump this build records:
# the figures are the program's own, as `orbent-patch --info` prints them,
# so the page cannot say other than the program it comes with. Run by the
# build (cmake -P) once the program is built:
#   -DPROGRAM=<orbent-patch> -DPAGE_IN=<page.1.in> -DPAGE_OUT=<page.1>
#   -DPROJECT_VERSION=<version>
# The page takes @ORBENT_DUMP_FIGURES@: the "original ..." and "result ..."
# lines of --info, or its one line saying that nothing is recorded.
cmake_minimum_required(VERSION 3.25)

foreach(name PROGRAM PAGE_IN PAGE_OUT PROJECT_VERSION)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "man_page_with_dump.cmake needs -D${name}=...")
  endif()
endforeach()

execute_process(
  COMMAND "${PROGRAM}" --info
  OUTPUT_VARIABLE info
  ERROR_VARIABLE info_error
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --info failed (${status}): ${info_error}")
endif()

string(REPLACE "\n" ";" lines "${info}")
list(FILTER lines INCLUDE REGEX "^(original|result)[ :]")
if(NOT lines)
  message(FATAL_ERROR "${PROGRAM} --info names no dump:\n${info}")
endif()
list(JOIN lines "\n" ORBENT_DUMP_FIGURES)
configure_file("${PAGE_IN}" "${PAGE_OUT}" @ONLY)
