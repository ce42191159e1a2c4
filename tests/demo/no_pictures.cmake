# vpdemo built without the pictures (VP_PICTURES off, as on a machine without
# libpng or giflib): --gif is refused with one line and the exit status of a
# bad option, before the terminal is looked at. A build of its own, kept
# between runs so that a second run builds only what changed. Run as
#   cmake -DVP_SOURCE_DIR=... -DVP_WORK_DIR=... -DVP_GENERATOR=...
#         -DVP_CXX_COMPILER=... -DVP_CXX_FLAGS=... -P no_pictures.cmake

cmake_minimum_required(VERSION 3.25)

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}")
  endif()
endfunction()

set(build ${VP_WORK_DIR}/build)
run("configure the build without pictures" ${CMAKE_COMMAND} -S ${VP_SOURCE_DIR} -B ${build}
  -G ${VP_GENERATOR} -DVP_PICTURES=OFF -DVP_BUILD_TESTS=OFF -DVP_BUILD_DEMO=ON
  -DCMAKE_CXX_COMPILER=${VP_CXX_COMPILER} "-DCMAKE_CXX_FLAGS=${VP_CXX_FLAGS}"
  -DCMAKE_BUILD_TYPE=Debug)
cmake_host_system_information(RESULT jobs QUERY NUMBER_OF_LOGICAL_CORES)
run("build vpdemo without pictures" ${CMAKE_COMMAND} --build ${build} --parallel ${jobs}
  --target vpdemo)

execute_process(COMMAND ${build}/vpdemo --fast --gif ${VP_WORK_DIR}/x.gif
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err INPUT_FILE /dev/null)
set(want "vpdemo: --gif: this vpdemo was built without GIF pictures (libpng and giflib)\n")
if(NOT rc EQUAL 2 OR NOT out STREQUAL "" OR NOT err STREQUAL want)
  message(FATAL_ERROR "vpdemo --gif without pictures: exit ${rc}, output '${out}', "
    "error '${err}'; wanted exit 2 and the error '${want}'")
endif()
if(EXISTS ${VP_WORK_DIR}/x.gif)
  message(FATAL_ERROR "vpdemo --gif without pictures made the file it refused")
endif()
# The other options still run: --help answers as always.
execute_process(COMMAND ${build}/vpdemo --help RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "--gif FILE")
  message(FATAL_ERROR "vpdemo --help without pictures: exit ${rc}:\n${out}")
endif()
