# The publisher's identity (packaging/identity.conf, or the file
# ORBENT_IDENTITY_FILE names), read once for the whole build into
#   ORBENT_GROUP_NAME, ORBENT_PUBLISHER, ORBENT_HOMEPAGE_URL,
#   ORBENT_MAINTAINER, ORBENT_APPSTREAM_ID
# and ORBENT_PICTURES_DIR, the folder of the window's background pictures:
# resources/ for the stand-in's identity, else the same pictures drawn again
# with the file's name and homepage (tools/make_assets.sh) in the build tree.
# A value that could not stand where it goes stops the build with the reason.
# `cmake -DORBENT_IDENTITY_FILE=FILE -P cmake/identity.cmake` checks FILE
# alone, as the packaging scripts do before they switch a tree to it.
include_guard(GLOBAL)
if(CMAKE_SCRIPT_MODE_FILE)
  get_filename_component(PROJECT_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

set(orbent_default_identity "${PROJECT_SOURCE_DIR}/packaging/identity.conf")
set(ORBENT_IDENTITY_FILE "" CACHE FILEPATH
    "Publisher's identity (name, homepage, addresses); empty: packaging/identity.conf")
if(ORBENT_IDENTITY_FILE)
  get_filename_component(orbent_identity "${ORBENT_IDENTITY_FILE}" ABSOLUTE)
else()
  set(orbent_identity "${orbent_default_identity}")
endif()

function(orbent_identity_fail)
  string(JOIN "" why ${ARGN})
  message(FATAL_ERROR "The identity file ${orbent_identity}: ${why}")
endfunction()

# key = value lines; # starts a comment line.
function(orbent_read_identity file prefix)
  if(NOT EXISTS "${file}")
    orbent_identity_fail("there is no such file")
  endif()
  file(STRINGS "${file}" lines ENCODING UTF-8)
  foreach(key name publisher homepage maintainer appstream_id)
    set(value "")
    set(seen 0)
    foreach(line IN LISTS lines)
      if(line MATCHES "^[ \t]*${key}[ \t]*=[ \t]*(.*[^ \t])[ \t]*$")
        set(value "${CMAKE_MATCH_1}")
        math(EXPR seen "${seen} + 1")
      endif()
    endforeach()
    if(NOT seen EQUAL 1)
      orbent_identity_fail("'${key} = …' must be there once (found ${seen} times)")
    endif()
    set(${prefix}_${key} "${value}" PARENT_SCOPE)
  endforeach()
endfunction()

orbent_read_identity("${orbent_identity}" id)
if(NOT CMAKE_SCRIPT_MODE_FILE)
  set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               "${orbent_identity}")
endif()

# Each value goes into C strings, resource scripts, XML and control files:
# none may hold what would need escaping there.
foreach(key name publisher homepage maintainer appstream_id)
  if(id_${key} MATCHES "[\"\\\\<>&]" AND NOT key STREQUAL "maintainer")
    orbent_identity_fail("${key} may not hold \" \\ < > or &: ${id_${key}}")
  endif()
endforeach()
# ImageMagick, which prints the name and the homepage on the picture, reads
# % as an escape and a leading @ as a file to print.
if(id_name MATCHES "%|^@")
  orbent_identity_fail("name may not hold % nor begin with @: ${id_name}")
endif()
if(NOT id_homepage MATCHES "^https?://[A-Za-z0-9.-]+(:[0-9]+)?(/[A-Za-z0-9._~/-]*)?$")
  orbent_identity_fail("homepage must be an http or https address: ${id_homepage}")
endif()
if(NOT id_maintainer MATCHES "^[^<>\"\\\\&]+ <[^<>@ \"]+@[^<>@ \"]+>$")
  orbent_identity_fail("maintainer must be 'Name <address>': ${id_maintainer}")
endif()
# AppStream: reverse domain name, lower-case, at least three parts.
if(NOT id_appstream_id MATCHES "^[a-z][a-z0-9_]*(\\.[a-z0-9_]+)(\\.[a-z0-9_]+)+$")
  orbent_identity_fail("appstream_id must be lower-case reverse domain name parts "
                       "(like org.example.orbent_patcher): ${id_appstream_id}")
endif()

if(CMAKE_SCRIPT_MODE_FILE)
  return()
endif()

set(ORBENT_GROUP_NAME "${id_name}")
set(ORBENT_PUBLISHER "${id_publisher}")
set(ORBENT_HOMEPAGE_URL "${id_homepage}")
set(ORBENT_MAINTAINER "${id_maintainer}")
set(ORBENT_APPSTREAM_ID "${id_appstream_id}")

# The pictures print the name and the homepage: the checked-in ones are drawn
# with the default file's.
orbent_read_identity("${orbent_default_identity}" default)
if(id_name STREQUAL default_name AND id_homepage STREQUAL default_homepage)
  set(ORBENT_PICTURES_DIR "${PROJECT_SOURCE_DIR}/resources")
else()
  set(ORBENT_PICTURES_DIR "${PROJECT_BINARY_DIR}/pictures")
  set(drawn_for "${ORBENT_PICTURES_DIR}/drawn-for")
  set(wanted "${id_name}\n${id_homepage}\n")
  set(have "")
  if(EXISTS "${drawn_for}")
    file(READ "${drawn_for}" have)
  endif()
  if(NOT have STREQUAL wanted)
    message(STATUS "Drawing the background pictures for ${id_name}, ${id_homepage}")
    execute_process(
      COMMAND "${CMAKE_COMMAND}" -E env "ORBENT_GROUP_NAME=${id_name}"
              "ORBENT_HOMEPAGE_URL=${id_homepage}"
              "${PROJECT_SOURCE_DIR}/tools/make_assets.sh" --backgrounds "${ORBENT_PICTURES_DIR}"
      RESULT_VARIABLE drawn OUTPUT_QUIET)
    if(NOT drawn EQUAL 0)
      message(FATAL_ERROR "tools/make_assets.sh could not draw the pictures (${drawn})")
    endif()
    file(WRITE "${drawn_for}" "${wanted}")
  endif()
endif()
