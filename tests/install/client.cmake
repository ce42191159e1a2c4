# Run by CTest in script mode; see CMakeLists.txt beside it.
set(prefix ${VP_WORK_DIR}/prefix)
set(build ${VP_WORK_DIR}/build)
file(REMOVE_RECURSE ${VP_WORK_DIR})

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}")
  endif()
endfunction()

run("install" ${CMAKE_COMMAND} --install ${VP_BUILD_DIR} --prefix ${prefix})

# Every installed header includes the others through the vendaris/ prefix:
# a quoted include, or a path of ours without the prefix, would find a
# client's own folder of the same name first.
file(GLOB_RECURSE headers ${prefix}/include/*.h)
list(LENGTH headers count)
if(count LESS 10)
  message(FATAL_ERROR "only ${count} headers installed under ${prefix}/include")
endif()
foreach(h IN LISTS headers)
  if(NOT h MATCHES "^${prefix}/include/vendaris/")
    message(FATAL_ERROR "header installed outside include/vendaris: ${h}")
  endif()
  file(STRINGS ${h} includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    if(line MATCHES "\"" OR line MATCHES "<(platform|windows|drawing|input|devices|demo)/")
      message(FATAL_ERROR "${h} includes a path without the vendaris/ prefix: ${line}")
    endif()
  endforeach()
endforeach()
# The terminal machine's parts stay inside it.
foreach(internal cell_style keys mouse_tracker pacing terminfo)
  if(EXISTS ${prefix}/include/vendaris/platform/terminal/${internal}.h)
    message(FATAL_ERROR "internal header installed: platform/terminal/${internal}.h")
  endif()
endforeach()
# The package is found in the prefix alone: no build tree, no package registry.
run("configure the client" ${CMAKE_COMMAND} -S ${VP_CLIENT_DIR} -B ${build} -G ${VP_GENERATOR}
  -DCMAKE_PREFIX_PATH=${prefix}
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
  -DCMAKE_CXX_COMPILER=${VP_CXX_COMPILER}
  "-DCMAKE_CXX_FLAGS=${VP_CXX_FLAGS}"
  -DCMAKE_BUILD_TYPE=${VP_BUILD_TYPE})
run("build the client" ${CMAKE_COMMAND} --build ${build} --parallel)

execute_process(COMMAND ${build}/client RESULT_VARIABLE rc OUTPUT_VARIABLE screens
  ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the client exited with ${rc}:\n${err}")
endif()
# The screens' rows end in blanks; the expected file keeps them without.
string(REGEX REPLACE " +\n" "\n" screens "${screens}")
file(READ ${VP_EXPECTED} expected)
if(NOT screens STREQUAL expected)
  file(WRITE ${VP_WORK_DIR}/actual.txt "${screens}")
  message(FATAL_ERROR "the client's screens differ from ${VP_EXPECTED} "
    "(got ${VP_WORK_DIR}/actual.txt):\n${screens}")
endif()
message(STATUS "client output matches ${VP_EXPECTED}")
