# Programs the build itself runs. A native build runs its own targets; a cross
# build cannot run what it makes, so it builds the tools a second time for the
# build machine, in a sub-build of its own.
#
# Sets ORBENT_HOST_MAKE_STAND_IN_PATCH, ORBENT_HOST_CHECK_CPF_PATCH,
# ORBENT_HOST_MAKE_DEMO_ROM and ORBENT_HOST_DESCRIBE_DUMP: what to name as
# COMMAND and DEPENDS of a custom command that generates the stand-in patch,
# checks the patch to embed, makes the demo ROM or records the original ROM.
if(CMAKE_CROSSCOMPILING)
  include(ExternalProject)
  set(host_tools_dir "${CMAKE_BINARY_DIR}/host-tools")
  set(ORBENT_HOST_MAKE_STAND_IN_PATCH "${host_tools_dir}/tools/make-stand-in-patch")
  set(ORBENT_HOST_CHECK_CPF_PATCH "${host_tools_dir}/tools/check-cpf-patch")
  set(ORBENT_HOST_MAKE_DEMO_ROM "${host_tools_dir}/tools/make-demo-rom")
  set(ORBENT_HOST_DESCRIBE_DUMP "${host_tools_dir}/tools/describe-dump")
  # Through ccache like the rest of the build: the 64-bit and the 32-bit
  # Windows trees build the same tools for the same machine.
  string(REPLACE ";" "|" host_launcher "${orbent_launcher}")
  ExternalProject_Add(orbent_host_tools
    SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/host_tools"
    BINARY_DIR "${host_tools_dir}"
    LIST_SEPARATOR |
    CMAKE_ARGS
      "-DORBENT_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
      -DCMAKE_BUILD_TYPE=Release
      -DCMAKE_CXX_COMPILER=c++
      "-DCMAKE_CXX_COMPILER_LAUNCHER=${host_launcher}"
    BUILD_COMMAND "${CMAKE_COMMAND}" --build . --target make-stand-in-patch check-cpf-patch
                  make-demo-rom describe-dump
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS "${ORBENT_HOST_MAKE_STAND_IN_PATCH}" "${ORBENT_HOST_CHECK_CPF_PATCH}"
                     "${ORBENT_HOST_MAKE_DEMO_ROM}" "${ORBENT_HOST_DESCRIBE_DUMP}"
    INSTALL_COMMAND "")
else()
  set(ORBENT_HOST_MAKE_STAND_IN_PATCH make-stand-in-patch)
  set(ORBENT_HOST_CHECK_CPF_PATCH check-cpf-patch)
  set(ORBENT_HOST_MAKE_DEMO_ROM make-demo-rom)
  set(ORBENT_HOST_DESCRIBE_DUMP describe-dump)
endif()
