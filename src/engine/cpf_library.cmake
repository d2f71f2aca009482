# The CPF reader, with the errors it throws, as a library of its own: the
# engine links it, and so do the tools that read patches (check-cpf-patch),
# also in the build machine's sub-build of a cross build, which sees tools/
# alone (cmake/host_tools.cmake). Whichever of src/engine and tools comes
# first defines it.
include_guard(GLOBAL)

add_library(orbent_cpf STATIC
  "${CMAKE_CURRENT_LIST_DIR}/cpf_patch.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/errors.cpp")
target_include_directories(orbent_cpf
  PUBLIC "${CMAKE_CURRENT_LIST_DIR}/include"
  PRIVATE "${CMAKE_CURRENT_LIST_DIR}")
