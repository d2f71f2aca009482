# orbent_add_version_resource(TARGET DESCRIPTION): on Windows, gives the
# executable TARGET the version information Explorer shows (product name,
# version, the translation group as company). Does nothing elsewhere.
function(orbent_add_version_resource target description)
  if(NOT WIN32)
    return()
  endif()
  set(ORBENT_RC_FILE_NAME "${target}")
  set(ORBENT_RC_DESCRIPTION "${description}")
  set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/version.rc.in" "${rc}" @ONLY)
  target_sources(${target} PRIVATE "${rc}")
endfunction()
