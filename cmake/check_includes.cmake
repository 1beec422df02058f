# Build check: the include lines of the layer folders keep the one order of layers (a
# folder includes only the public headers of the layers below it) and name no
# operating-system header outside platform/ and the Xlib folders (the rules are in
# cmake/layers.cmake). Run as
#   cmake -DROOT=<source dir> -P cmake/check_includes.cmake
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)
if(NOT ROOT)
  message(FATAL_ERROR "check_includes: run with -DROOT=<source dir>")
endif()
tarnscan_check_includes(${ROOT})
