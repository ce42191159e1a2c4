# The library as clients get it, made of the parts' objects (the static
# libraries vp_platform, vp_windows, ... that the build links inside itself):
#
#   libvendaris           the packages (windows, drawing, input, devices), the
#                         emulated PC with what the Linux host gives it, the
#                         screen's exports and the headless machine:
#                         Vendaris::Vendaris (shared), Vendaris::VendarisStatic
#   libvendaris-terminal  the terminal machine, with the pieces it shares with
#                         the web page: Vendaris::Terminal (shared),
#                         Vendaris::TerminalStatic
#
# The shared libraries carry the SONAME of the project's major version and
# export only what the installed headers declare: the sources are compiled
# with hidden visibility (the top-level CMakeLists.txt), the installed
# headers make their declarations visible, and the version script
# (vendaris.map) keeps the standard library's template code inside.
# Emscripten has no shared libraries: there only the static ones are made.
# The fuzz build instruments the parts for libFuzzer (fuzz/CMakeLists.txt):
# no library is made of them there.
if(VP_BUILD_FUZZ)
  return()
endif()

set(VP_LIBRARY_MAP ${CMAKE_CURRENT_LIST_DIR}/vendaris.map)
get_property(VP_HAVE_SHARED_LIBS GLOBAL PROPERTY TARGET_SUPPORTS_SHARED_LIBS)

# vp_library(TARGET KIND OUTPUT_NAME EXPORT_NAME PARTS part... [PUBLIC lib...]
# [PRIVATE lib...]): one library of KIND (SHARED or STATIC) from the objects of
# the PARTS, linking what they link, installed, and known as
# Vendaris::EXPORT_NAME in the build too.
function(vp_library target kind output export_name)
  cmake_parse_arguments(PARSE_ARGV 4 _l "" "" "PARTS;PUBLIC;PRIVATE")
  set(_objects "")
  set(_private ${_l_PRIVATE})
  foreach(_p ${_l_PARTS})
    list(APPEND _objects $<TARGET_OBJECTS:${_p}>)
    # What a part links besides the other parts (ncursesw for the terminal
    # machine, ...), the library links.
    get_target_property(_libs ${_p} LINK_LIBRARIES)
    foreach(_lib IN LISTS _libs)
      if(NOT _lib IN_LIST VP_LIBRARY_PARTS AND NOT _lib MATCHES "vp_warnings")
        list(APPEND _private ${_lib})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES _private)
  add_library(${target} ${kind} ${_objects})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${output} EXPORT_NAME ${export_name} LINKER_LANGUAGE CXX
    ARCHIVE_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
  target_include_directories(${target} INTERFACE
    $<BUILD_INTERFACE:${VP_BUILD_INCLUDEDIR}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_compile_features(${target} INTERFACE cxx_std_20)
  target_link_libraries(${target} PUBLIC ${_l_PUBLIC} PRIVATE ${_private})
  if(kind STREQUAL "SHARED")
    set_target_properties(${target} PROPERTIES
      VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
      LINK_DEPENDS ${VP_LIBRARY_MAP})
    target_link_options(${target} PRIVATE
      -Wl,--version-script=${VP_LIBRARY_MAP} -Wl,--no-undefined)
    # VP_DEMO_LTO optimises vpdemo at link time; the shared libraries take the
    # parts' ordinary object code (their objects are fat then).
    if(VP_LTO_LIBRARIES)
      set_target_properties(${target} PROPERTIES INTERPROCEDURAL_OPTIMIZATION OFF)
      target_link_options(${target} PRIVATE -fno-lto)
    endif()
  endif()
  add_library(Vendaris::${export_name} ALIAS ${target})
  install(TARGETS ${target} EXPORT VendarisTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev)
endfunction()

# Every part of either library.
set(VP_LIBRARY_PARTS vp_platform vp_windows vp_drawing vp_input vp_devices vp_terminal
  vp_machine_common)

set(_parts vp_platform vp_windows vp_drawing vp_input vp_devices)
vp_library(vendaris_static STATIC vendaris VendarisStatic PARTS ${_parts})
if(VP_HAVE_SHARED_LIBS)
  vp_library(vendaris SHARED vendaris Vendaris PARTS ${_parts})
else()
  add_library(Vendaris::Vendaris ALIAS vendaris_static)
endif()

if(TARGET vp_terminal)
  set(_parts vp_terminal vp_machine_common)
  vp_library(vendaris_terminal_static STATIC vendaris-terminal TerminalStatic PARTS ${_parts}
    PUBLIC vendaris_static)
  if(VP_HAVE_SHARED_LIBS)
    vp_library(vendaris_terminal SHARED vendaris-terminal Terminal PARTS ${_parts}
      PUBLIC vendaris)
  else()
    add_library(Vendaris::Terminal ALIAS vendaris_terminal_static)
  endif()
endif()
