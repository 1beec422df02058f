# Source selection by file name: every folder keeps one concern per file, and the
# platform picks whole files. foo_posix.cc builds everywhere but Windows, foo_linux.cc
# only on Linux, foo_win32.cc only on Windows, foo_xlib.cc only against the system's
# Xlib (not Windows). The same
# holds with a role after the platform word: foo_posix_test.cc, foo_xlib_bench.cc.

# tarnscan_platform_filter(<list-var>): drops the files of the other platform, in place.
function(tarnscan_platform_filter var)
  set(kept)
  foreach(f IN LISTS ${var})
    get_filename_component(name ${f} NAME)
    if(WIN32 AND name MATCHES "_(posix|linux|xlib)(_[a-z]+)?\\.cc$")
      continue()
    endif()
    if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" AND name MATCHES "_linux(_[a-z]+)?\\.cc$")
      continue()
    endif()
    if(NOT WIN32 AND name MATCHES "_win32(_[a-z]+)?\\.cc$")
      continue()
    endif()
    list(APPEND kept ${f})
  endforeach()
  set(${var} ${kept} PARENT_SCOPE)
endfunction()

# tarnscan_sources(<out-var> <dir> [ONLY <file-name-regex>] [EXCLUDE <file-name-regex>...])
function(tarnscan_sources out dir)
  cmake_parse_arguments(ARG "" "ONLY" "EXCLUDE" ${ARGN})
  file(GLOB files CONFIGURE_DEPENDS ${dir}/*.cc)
  tarnscan_platform_filter(files)
  set(kept)
  foreach(f IN LISTS files)
    get_filename_component(name ${f} NAME)
    set(skip FALSE)
    if(ARG_ONLY AND NOT name MATCHES "${ARG_ONLY}")
      set(skip TRUE)
    endif()
    foreach(rx IN LISTS ARG_EXCLUDE)
      if(name MATCHES "${rx}")
        set(skip TRUE)
      endif()
    endforeach()
    if(NOT skip)
      list(APPEND kept ${f})
    endif()
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# tarnscan_library(<name> <dir> [ONLY ...] [EXCLUDE ...] [LIBS ...]): a static library of
# a folder's sources (those named by the ONLY regex, less the EXCLUDE ones).
function(tarnscan_library name dir)
  cmake_parse_arguments(ARG "" "ONLY" "EXCLUDE;LIBS" ${ARGN})
  tarnscan_sources(srcs ${dir} ONLY "${ARG_ONLY}" EXCLUDE ${ARG_EXCLUDE})
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE tarnscan_warnings)
endfunction()
