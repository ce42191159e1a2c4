# The folders' dependencies run one way: each part includes only itself and
# the parts it is allowed to build on, never a part above it. Run as
#   cmake -DVP_SOURCE_DIR=<source root> -P check.cmake
# A part is named by its folder; every project include ("x/y.h" or
# <vendaris/x/y.h>) in a part's headers and sources is checked against the
# list below. Programs (demo/, examples/, bench/, fuzz/, tests/) may include
# every part and are not checked.

cmake_minimum_required(VERSION 3.25)

# The parts from the bottom up, each with what it may include besides itself.
set(allowed_platform "")
set(allowed_host platform)
set(allowed_export platform)
set(allowed_export/pictures platform export)
set(allowed_windows platform)
set(allowed_drawing platform windows)
set(allowed_input platform windows)
set(allowed_devices platform windows drawing input)
set(allowed_machines/common platform)
set(allowed_machines/headless platform host export)
set(allowed_machines/terminal platform host export machines/common)
set(allowed_machines/web platform host export machines/common)
# The longer names first, so that export/pictures is not taken for export.
set(parts machines/headless machines/terminal machines/web machines/common export/pictures
    platform host export windows drawing input devices)

function(part_of path out)
  foreach(p IN LISTS parts)
    if(path MATCHES "^${p}/")
      set(${out} ${p} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

set(offenders "")
set(checked 0)
foreach(p IN LISTS parts)
  file(GLOB_RECURSE files RELATIVE ${VP_SOURCE_DIR} ${VP_SOURCE_DIR}/${p}/*.h ${VP_SOURCE_DIR}/${p}/*.cpp)
  foreach(f IN LISTS files)
    part_of(${f} own)
    if(NOT own STREQUAL p)
      continue()  # a file of a part inside this folder (export/pictures in export)
    endif()
    math(EXPR checked "${checked} + 1")
    file(STRINGS ${VP_SOURCE_DIR}/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "#[ \t]*include[ \t]*[<\"](vendaris/)?([a-z_]+/[^\">]+)[\">]")
        continue()
      endif()
      part_of(${CMAKE_MATCH_2} target)
      if(target STREQUAL "" OR target STREQUAL own)
        continue()
      endif()
      if(NOT target IN_LIST "allowed_${own}")
        list(APPEND offenders "${f}: ${own} includes ${target}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(checked LESS 50)
  message(FATAL_ERROR "only ${checked} files found under ${VP_SOURCE_DIR}: wrong source folder?")
endif()
if(offenders)
  list(JOIN offenders "\n" text)
  message(FATAL_ERROR "includes against the direction of the layers:\n${text}")
endif()
message(STATUS "layers: ${checked} files, every include runs downward")
