# The one order of layers, lowest first; each uses only what comes before it:
#   platform -> the Xlib layer -> frame -> render -> widgets -> app
# A lower layer that needs something from a higher one takes it as a callable or a value
# handed down at start-up (the window's actions, the theme). Two checks hold the order:
# tarnscan_check_link_order at configure time (a link upwards, and so every cycle, stops
# the configure) and tarnscan_check_includes at build time (cmake/check_includes.cmake).

# Folders by layer. Folders of one layer (the two Xlib sides) do not see each other;
# xlib/ is the contract both of them implement.
set(TARNSCAN_LAYER_FOLDERS platform xlib "x11_xlib|x11_win32" frame render widgets app)
# Folders that include no operating-system header: only the C++ standard library and
# <X11/...>, the Xlib boundary. Operating-system bodies live in platform/ and the Xlib
# folders.
set(TARNSCAN_OS_FREE_FOLDERS xlib frame render widgets app)
# What a folder keeps to itself: a header named internal.h or *_internal.h, and the
# headers listed here ("folder/file"). Only the folder's own files include them; every
# other header of a layer folder is public to the layers above it.
set(TARNSCAN_PRIVATE_HEADERS x11_win32/keysym_table.h)
# The libraries, lowest first.
set(TARNSCAN_LAYER_LIBRARIES tarnscan_platform vantle_x11 vantle_frame vantle_render
  vantle_widgets tarnscan_scan tarnscan_gui)

# The headers of the C++17 standard library.
set(TARNSCAN_STANDARD_HEADERS
  algorithm any array atomic bitset cassert cctype cerrno cfenv cfloat charconv chrono
  cinttypes climits clocale cmath codecvt complex condition_variable csetjmp csignal
  cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque
  exception execution filesystem forward_list fstream functional future initializer_list
  iomanip ios iosfwd iostream istream iterator limits list locale map memory
  memory_resource mutex new numeric optional ostream queue random ratio regex
  scoped_allocator set shared_mutex sstream stack stdexcept streambuf string string_view
  system_error thread tuple type_traits typeindex typeinfo unordered_map unordered_set
  utility valarray variant vector)

# tarnscan_check_link_order(ORDER <library>... DIRS <source-dir>...): every library
# target defined in DIRS is in ORDER, and each links (privately, publicly or through
# its interface) only libraries that come before it there. Anything else is a fatal
# error that names every such library and link.
function(tarnscan_check_link_order)
  cmake_parse_arguments(ARG "" "" "ORDER;DIRS" ${ARGN})
  string(REPLACE ";" " -> " shown "${ARG_ORDER}")
  set(problems "")
  foreach(dir IN LISTS ARG_DIRS)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t IN LISTS targets)
      get_target_property(type ${t} TYPE)
      if(type MATCHES "_LIBRARY$" AND NOT t IN_LIST ARG_ORDER)
        string(APPEND problems "\n  library ${t} has no place in the order")
      endif()
    endforeach()
  endforeach()
  foreach(lib IN LISTS ARG_ORDER)
    if(NOT TARGET ${lib})
      string(APPEND problems "\n  ${lib} is not a target")
      continue()
    endif()
    list(FIND ARG_ORDER ${lib} rank)
    get_target_property(direct ${lib} LINK_LIBRARIES)
    get_target_property(iface ${lib} INTERFACE_LINK_LIBRARIES)
    set(deps ${direct} ${iface})
    # A static library's private links show on its interface as $<LINK_ONLY:...>.
    list(TRANSFORM deps REPLACE "^\\$<LINK_ONLY:(.+)>$" "\\1")
    list(REMOVE_DUPLICATES deps)
    foreach(dep IN LISTS deps)
      list(FIND ARG_ORDER "${dep}" dep_rank)
      if(dep_rank GREATER_EQUAL rank)
        string(APPEND problems "\n  ${lib} links ${dep}, which does not come before it")
      endif()
    endforeach()
  endforeach()
  if(problems)
    message(FATAL_ERROR "layer order of libraries (${shown}):${problems}\n"
      "A lower layer takes what it needs from a higher one as a callable or a value "
      "handed down at start-up.")
  endif()
endfunction()

# tarnscan_check_includes(<root>): every #include of the .cc and .h files below the layer
# folders of <root> names a header of its own folder or a public one of a lower layer
# ("folder/file"; see TARNSCAN_PRIVATE_HEADERS), and the OS-free folders include, between <>, only standard headers and <X11/...>
# ("platform/win32.h" is an operating-system header too) and hold no file picked by
# platform (foo_posix.cc, foo_win32.cc, foo_xlib.cc). A fatal error lists every
# offending file and line.
function(tarnscan_check_includes root)
  set(rank 0)
  set(folders)
  foreach(layer IN LISTS TARNSCAN_LAYER_FOLDERS)
    string(REPLACE "|" ";" names "${layer}")
    foreach(name IN LISTS names)
      set(rank_${name} ${rank})
      list(APPEND folders ${name})
    endforeach()
    math(EXPR rank "${rank} + 1")
  endforeach()
  string(REPLACE ";" " -> " shown "${TARNSCAN_LAYER_FOLDERS}")
  set(problems "")
  foreach(folder IN LISTS folders)
    set(os_free FALSE)
    if(folder IN_LIST TARNSCAN_OS_FREE_FOLDERS)
      set(os_free TRUE)
    endif()
    file(GLOB_RECURSE files RELATIVE ${root} ${root}/${folder}/*.cc ${root}/${folder}/*.h)
    list(SORT files)
    foreach(file IN LISTS files)
      get_filename_component(name ${file} NAME)
      if(os_free AND name MATCHES "_(posix|win32|xlib)(_[a-z]+)?\\.(cc|h)$")
        string(APPEND problems "\n  ${file}: a body picked by platform; it belongs in platform/ "
          "or an Xlib folder")
      endif()
      file(STRINGS ${root}/${file} lines REGEX "^[ \t]*#[ \t]*include")
      foreach(line IN LISTS lines)
        set(why "")
        if(line MATCHES "include[ \t]*<([^>]+)>")
          set(header ${CMAKE_MATCH_1})
          # <nlohmann/...>: the header-only JSON library (nlohmann-json3-dev) --merge reads with.
          if(os_free AND NOT header MATCHES "^(X11|nlohmann)/" AND NOT header IN_LIST TARNSCAN_STANDARD_HEADERS)
            set(why "an operating-system header; its body belongs behind a header in platform/")
          endif()
        elseif(line MATCHES "include[ \t]*\"([^\"]+)\"")
          set(header ${CMAKE_MATCH_1})
          set(dir "")
          if(header MATCHES "^([^/]+)/")
            set(dir ${CMAKE_MATCH_1})
          endif()
          if(dir STREQUAL "")
            set(why "names no folder")
          elseif(NOT DEFINED rank_${dir})
            set(why "is in no layer folder")
          elseif(NOT dir STREQUAL folder AND NOT rank_${dir} LESS rank_${folder})
            set(why "is not below ${folder}/ in ${shown}")
          elseif(NOT dir STREQUAL folder AND (header MATCHES "/([^/]*_)?internal\\.h$"
                 OR header IN_LIST TARNSCAN_PRIVATE_HEADERS))
            set(why "is private to ${dir}/; include its public headers")
          elseif(os_free AND header STREQUAL "platform/win32.h")
            set(why "the door to <windows.h>, an operating-system header")
          endif()
        endif()
        if(why)
          string(STRIP "${line}" line)
          string(APPEND problems "\n  ${file}: ${line}: ${why}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(problems)
    message(FATAL_ERROR "layer order of includes:${problems}")
  endif()
endfunction()
