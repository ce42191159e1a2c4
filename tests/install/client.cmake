# Run by CTest in script mode with VP_MODE set; see CMakeLists.txt beside it.
cmake_minimum_required(VERSION 3.25)
set(prefix ${VP_WORK_DIR}/prefix)

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}")
  endif()
endfunction()

# Builds examples/NAME against the installed tree in PREFIX, into BUILD. The
# package is found in the prefix alone: no build tree, no package registry.
function(build_example name prefix build)
  file(REMOVE_RECURSE ${build})
  run("configure ${name}" ${CMAKE_COMMAND} -S ${VP_SOURCE_DIR}/examples/${name} -B ${build}
    -G ${VP_GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    -DCMAKE_CXX_COMPILER=${VP_CXX_COMPILER}
    "-DCMAKE_CXX_FLAGS=${VP_CXX_FLAGS}"
    -DCMAKE_BUILD_TYPE=${VP_BUILD_TYPE})
  run("build ${name}" ${CMAKE_COMMAND} --build ${build} --parallel)
endfunction()

# needs(PROGRAM WANTED UNWANTED): PROGRAM's dynamic section names the library
# WANTED (unless empty) and no library that begins with UNWANTED (unless empty).
function(needs program wanted unwanted)
  execute_process(COMMAND readelf -d ${program} OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "readelf -d ${program} failed")
  endif()
  if(wanted AND NOT dynamic MATCHES "\\(NEEDED\\)[^\n]*\\[${wanted}\\]")
    message(FATAL_ERROR "${program} does not load ${wanted}:\n${dynamic}")
  endif()
  if(unwanted AND dynamic MATCHES "\\(NEEDED\\)[^\n]*\\[${unwanted}")
    message(FATAL_ERROR "${program} loads ${unwanted}:\n${dynamic}")
  endif()
endfunction()

# Runs examples/hello's program and compares its screens with expected.txt.
function(check_hello program)
  execute_process(COMMAND ${program} RESULT_VARIABLE rc OUTPUT_VARIABLE screens
    ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${program} exited with ${rc}:\n${err}")
  endif()
  # The screens' rows end in blanks; the expected file keeps them without.
  string(REGEX REPLACE " +\n" "\n" screens "${screens}")
  file(READ ${VP_EXPECTED} expected)
  if(NOT screens STREQUAL expected)
    file(WRITE ${program}.txt "${screens}")
    message(FATAL_ERROR "the screens of ${program} differ from ${VP_EXPECTED} "
      "(got ${program}.txt):\n${screens}")
  endif()
endfunction()

if(VP_MODE STREQUAL "prefix")
  file(REMOVE_RECURSE ${prefix})
  run("install" ${CMAKE_COMMAND} --install ${VP_BUILD_DIR} --prefix ${prefix})
  file(GLOB_RECURSE headers ${prefix}/include/*.h)
  list(LENGTH headers count)
  if(count LESS 10)
    message(FATAL_ERROR "only ${count} headers installed under ${prefix}/include")
  endif()
  # The library is libvendaris and libvendaris-terminal, each shared (with
  # the SONAME of the major version) and static; none of the parts it is
  # made of is installed.
  file(GLOB libdirs ${prefix}/lib ${prefix}/lib64 ${prefix}/lib/*-linux-gnu*)
  set(libs "")
  foreach(d IN LISTS libdirs)
    file(GLOB found RELATIVE ${d} ${d}/lib*.so* ${d}/lib*.a)
    list(APPEND libs ${found})
  endforeach()
  list(SORT libs)
  set(expected "")
  set(names vendaris)
  if(VP_HAVE_TERMINAL)
    list(APPEND names vendaris-terminal)
  endif()
  foreach(n IN LISTS names)
    list(APPEND expected lib${n}.a lib${n}.so lib${n}.so.${VP_VERSION_MAJOR} lib${n}.so.${VP_VERSION})
  endforeach()
  list(SORT expected)
  if(NOT libs STREQUAL expected)
    message(FATAL_ERROR "installed libraries: ${libs}\nexpected: ${expected}")
  endif()
  # An installed vpdemo names the folder its documents were installed in, not
  # the build's make run.
  if(EXISTS ${prefix}/bin/vpdemo)
    execute_process(COMMAND ${prefix}/bin/vpdemo --help RESULT_VARIABLE rc OUTPUT_VARIABLE help)
    string(FIND "${help}" "installed copies are in\n  ${prefix}/share/vpdemo\n" names)
    if(NOT rc EQUAL 0 OR NOT EXISTS ${prefix}/share/vpdemo/VENDARIS.DOC OR names EQUAL -1
       OR help MATCHES "make run")
      message(FATAL_ERROR "the installed vpdemo --help (exit ${rc}) does not name "
        "${prefix}/share/vpdemo:\n${help}")
    endif()
  endif()

elseif(VP_MODE STREQUAL "headers")
  # What a client may include. Every fault found is listed, each with the
  # header it is in.
  set(faults "")
  # A header in an internal/ folder is the project's own and is never
  # installed; nothing else of such a folder is either.
  file(GLOB_RECURSE installed LIST_DIRECTORIES true RELATIVE ${prefix} ${prefix}/*)
  list(FILTER installed INCLUDE REGEX "(^|/)internal(/|$)")
  foreach(f IN LISTS installed)
    list(APPEND faults "${f}: installed from an internal/ folder")
  endforeach()
  # Every installed header includes the others through the vendaris/ prefix
  # (a quoted include, or a path of ours without the prefix, would find a
  # client's own folder of the same name first), and only installed ones.
  file(GLOB_RECURSE headers RELATIVE ${prefix}/include ${prefix}/include/*.h)
  foreach(h IN LISTS headers)
    if(NOT h MATCHES "^vendaris/")
      list(APPEND faults "${h}: installed outside include/vendaris")
    endif()
    file(READ ${prefix}/include/${h} text)
    # A header that declares anything makes it visible outside the shared
    # library, from the first declaration to the end.
    if(text MATCHES "\nnamespace " AND NOT (text MATCHES "\n#pragma GCC visibility push\\(default\\)"
                                             AND text MATCHES "\n#pragma GCC visibility pop\n*$"))
      list(APPEND faults "${h}: no #pragma GCC visibility push(default) ... pop around its declarations")
    endif()
    # Every header a comment names (folder/name.h, from the include root or
    # the header's own folder) is installed too.
    get_filename_component(dir ${h} DIRECTORY)
    # The system's headers that it includes are the system's.
    string(REGEX MATCHALL "[A-Za-z0-9_/]+\\.h[^A-Za-z0-9_]" named "${text}")
    string(REGEX MATCHALL "\n#[ \t]*include[ \t]*<[A-Za-z0-9_/]+\\.h>" system "${text}")
    list(TRANSFORM system REPLACE ".*<(.*)>" "\\1")
    list(REMOVE_DUPLICATES named)
    foreach(n IN LISTS named)
      string(REGEX REPLACE ".$" "" n "${n}")
      if(n IN_LIST system AND NOT n MATCHES "^vendaris/")
        continue()
      endif()
      if(NOT EXISTS ${prefix}/include/vendaris/${n} AND NOT EXISTS ${prefix}/include/${dir}/${n}
         AND NOT EXISTS ${prefix}/include/${n} AND NOT n STREQUAL "vendaris/stop-at-the-error-above")
        list(APPEND faults "${h}: names ${n}, which is not installed")
      endif()
    endforeach()
    file(STRINGS ${prefix}/include/${h} includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS includes)
      string(STRIP "${line}" line)
      if(line MATCHES "\"" OR line MATCHES "<(platform|host|export|machines|windows|drawing|input|devices|demo)/")
        list(APPEND faults "${h}: includes a path without the vendaris/ prefix: ${line}")
      elseif(line MATCHES "<(vendaris/[^>]*)>")
        # platform/config.h names a header that is never there on purpose: it
        # ends a compilation below C++20 right after the #error.
        if(NOT EXISTS ${prefix}/include/${CMAKE_MATCH_1}
           AND NOT (h STREQUAL "vendaris/platform/config.h"
                    AND CMAKE_MATCH_1 STREQUAL "vendaris/stop-at-the-error-above"))
          list(APPEND faults "${h}: includes <${CMAKE_MATCH_1}>, which is not installed")
        endif()
      endif()
    endforeach()
  endforeach()

  # Every installed header compiles alone, and twice in a row, in a client
  # that links the installed targets (their include folders and compiler
  # options): one source file for each header, built past failures so that
  # each header that fails is found.
  set(build ${VP_WORK_DIR}/headers)
  file(REMOVE_RECURSE ${build})
  set(sources "")
  foreach(h IN LISTS headers)
    string(MAKE_C_IDENTIFIER "${h}" name)
    file(WRITE ${build}/src/${name}.cpp "#include <${h}>\n#include <${h}>\n")
    list(APPEND sources src/${name}.cpp)
  endforeach()
  list(JOIN sources " " sources)
  file(WRITE ${build}/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(headers LANGUAGES CXX)
find_package(Vendaris REQUIRED)
add_library(headers OBJECT ${sources})
target_link_libraries(headers PRIVATE Vendaris::Vendaris)
if(TARGET Vendaris::Terminal)
  target_link_libraries(headers PRIVATE Vendaris::Terminal)
endif()
")
  run("configure the header check" ${CMAKE_COMMAND} -S ${build} -B ${build}/build
    -G ${VP_GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    -DCMAKE_CXX_COMPILER=${VP_CXX_COMPILER}
    "-DCMAKE_CXX_FLAGS=${VP_CXX_FLAGS}"
    -DCMAKE_BUILD_TYPE=${VP_BUILD_TYPE})
  set(keep_going "")
  if(VP_GENERATOR MATCHES "Makefiles")
    set(keep_going -- -k)
  elseif(VP_GENERATOR MATCHES "Ninja")
    set(keep_going -- -k 0)
  endif()
  cmake_host_system_information(RESULT jobs QUERY NUMBER_OF_LOGICAL_CORES)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${build}/build --parallel ${jobs} ${keep_going}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  # A header compiled when its object file was made.
  file(GLOB_RECURSE objects ${build}/build/*.cpp.o)
  list(TRANSFORM objects REPLACE ".*/" "")
  set(compiled 0)
  foreach(h IN LISTS headers)
    string(MAKE_C_IDENTIFIER "${h}" name)
    if("${name}.cpp.o" IN_LIST objects)
      math(EXPR compiled "${compiled} + 1")
    else()
      list(APPEND faults "${h}: does not compile alone (the compiler's words are above)")
    endif()
  endforeach()
  if(NOT rc EQUAL 0 AND compiled EQUAL 0)
    list(APPEND faults "the header check did not build:")
  endif()
  if(faults)
    if(NOT rc EQUAL 0)
      # The compiler's words, without the build's progress lines.
      string(REGEX REPLACE "\\[ *[0-9]+%\\] [^\n]*\n" "" out "${out}")
      message(NOTICE "${out}")
    endif()
    list(JOIN faults "\n  " faults)
    message(FATAL_ERROR "the installed headers under ${prefix}/include:\n  ${faults}")
  endif()

  # Below C++20 each header stops at once with the library's one message: the
  # #error and the missing header that ends the compilation after it, and no
  # error from the code the old standard cannot read.
  separate_arguments(cxx_flags UNIX_COMMAND "${VP_CXX_FLAGS}")
  foreach(h IN LISTS headers)
    string(MAKE_C_IDENTIFIER "${h}" name)
    execute_process(COMMAND ${VP_CXX_COMPILER} ${cxx_flags} -std=c++17 -fsyntax-only
        -I${prefix}/include ${build}/src/${name}.cpp
      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    string(REGEX MATCHALL "[^\n]*error: [^\n]*" errors "${out}")
    list(LENGTH errors count)
    set(first "")
    if(count GREATER 0)
      list(GET errors 0 first)
    endif()
    if(rc EQUAL 0 OR NOT count EQUAL 2
       OR NOT first MATCHES "error: (#error )?\"Vendaris needs C\\+\\+20 or later: compile with -std=c\\+\\+20"
       OR NOT out MATCHES "fatal error: [^\n]*vendaris/stop-at-the-error-above")
      list(APPEND faults "${h}: a C++17 compile does not stop with the library's #error alone:\n${out}")
    endif()
  endforeach()
  if(faults)
    list(JOIN faults "\n  " faults)
    message(FATAL_ERROR "the installed headers under ${prefix}/include:\n  ${faults}")
  endif()
  list(LENGTH headers count)
  message(STATUS "${count} installed headers: none internal, each compiles alone and includes "
    "only installed ones, and each stops a C++17 compile with the library's #error")

elseif(VP_MODE STREQUAL "hello")
  # The example sets no language standard: the target brings C++20. It loads
  # the shared library.
  file(STRINGS ${VP_SOURCE_DIR}/examples/hello/CMakeLists.txt standard REGEX "CMAKE_CXX_STANDARD")
  if(standard)
    message(FATAL_ERROR "examples/hello sets the language standard itself: ${standard}")
  endif()
  build_example(hello ${prefix} ${VP_WORK_DIR}/hello)
  needs(${VP_WORK_DIR}/hello/client "libvendaris.so.${VP_VERSION_MAJOR}" "")
  check_hello(${VP_WORK_DIR}/hello/client)

elseif(VP_MODE STREQUAL "static")
  # The same client on the static library, and the terminal example on the
  # static terminal library: no library of ours is loaded.
  set(build ${VP_WORK_DIR}/static)
  file(REMOVE_RECURSE ${build})
  set(terminal_lines "")
  if(VP_HAVE_TERMINAL)
    set(terminal_lines "add_executable(hello_terminal ${VP_SOURCE_DIR}/examples/terminal/main.cpp)
target_link_libraries(hello_terminal PRIVATE Vendaris::TerminalStatic)
")
  endif()
  file(WRITE ${build}/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(static_client LANGUAGES CXX)
find_package(Vendaris ${VP_VERSION_MAJOR} REQUIRED)
add_executable(client ${VP_SOURCE_DIR}/examples/hello/main.cpp)
target_link_libraries(client PRIVATE Vendaris::VendarisStatic)
${terminal_lines}")
  run("configure the static client" ${CMAKE_COMMAND} -S ${build} -B ${build}/build
    -G ${VP_GENERATOR} -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    -DCMAKE_CXX_COMPILER=${VP_CXX_COMPILER} "-DCMAKE_CXX_FLAGS=${VP_CXX_FLAGS}"
    -DCMAKE_BUILD_TYPE=${VP_BUILD_TYPE})
  run("build the static client" ${CMAKE_COMMAND} --build ${build}/build --parallel)
  needs(${build}/build/client "" "libvendaris")
  check_hello(${build}/build/client)
  if(VP_HAVE_TERMINAL)
    needs(${build}/build/hello_terminal "" "libvendaris")
  endif()

elseif(VP_MODE STREQUAL "pkgconfig")
  # The compiler line that pkg-config gives, and nothing else.
  find_program(pkg_config NAMES pkg-config pkgconf REQUIRED)
  file(GLOB pc_dirs ${prefix}/lib*/pkgconfig ${prefix}/lib/*/pkgconfig)
  list(JOIN pc_dirs ":" pc_path)
  set(ENV{PKG_CONFIG_PATH} "${pc_path}")
  execute_process(COMMAND ${pkg_config} --cflags --libs vendaris RESULT_VARIABLE rc
    OUTPUT_VARIABLE flags ERROR_VARIABLE err OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pkg-config vendaris failed:\n${err}")
  endif()
  # The client chooses its language standard, and a client that never uses
  # the terminal gets none of ncursesw's definitions.
  if(flags MATCHES "(^| )-std=" OR flags MATCHES "-D_DEFAULT_SOURCE|-D_XOPEN_SOURCE")
    message(FATAL_ERROR "pkg-config vendaris gives a standard or curses definitions: ${flags}")
  endif()
  if(NOT flags MATCHES "(^| )-lvendaris( |$)")
    message(FATAL_ERROR "pkg-config vendaris does not link libvendaris: ${flags}")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  # The scratch prefix is not where the loader looks: the client says it.
  execute_process(COMMAND ${pkg_config} --variable=libdir vendaris
    OUTPUT_VARIABLE libdir OUTPUT_STRIP_TRAILING_WHITESPACE)
  list(APPEND flags -Wl,-rpath,${libdir})
  separate_arguments(cxx_flags UNIX_COMMAND "${VP_CXX_FLAGS}")
  file(MAKE_DIRECTORY ${VP_WORK_DIR}/pkgconfig)
  run("compile with pkg-config" ${VP_CXX_COMPILER} ${cxx_flags} -std=c++20
    -o ${VP_WORK_DIR}/pkgconfig/client ${VP_SOURCE_DIR}/examples/hello/main.cpp ${flags})
  check_hello(${VP_WORK_DIR}/pkgconfig/client)
  # A C++23 client stays C++23 with pkg-config's flags after its own: the
  # example compiled as C++23, and a probe that fails below it.
  set(cxx23 -std=c++23)
  execute_process(COMMAND ${VP_CXX_COMPILER} -std=c++23 -E -x c++ /dev/null
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL 0)
    set(cxx23 -std=c++2b)
  endif()
  file(WRITE ${VP_WORK_DIR}/pkgconfig/cxx23.cpp "#include <vendaris/all.h>
static_assert(__cplusplus > 202002L, \"compiled below C++23\");
")
  run("compile a C++23 probe with pkg-config" ${VP_CXX_COMPILER} ${cxx_flags} ${cxx23}
    -fsyntax-only ${VP_WORK_DIR}/pkgconfig/cxx23.cpp ${flags})
  run("compile a C++23 client with pkg-config" ${VP_CXX_COMPILER} ${cxx_flags} ${cxx23}
    -o ${VP_WORK_DIR}/pkgconfig/client23 ${VP_SOURCE_DIR}/examples/hello/main.cpp ${flags})
  check_hello(${VP_WORK_DIR}/pkgconfig/client23)
  if(VP_HAVE_TERMINAL)
    # The terminal example through vendaris-terminal; without a terminal it
    # refuses with its own name and code 2.
    execute_process(COMMAND ${pkg_config} --cflags --libs vendaris-terminal RESULT_VARIABLE rc
      OUTPUT_VARIABLE flags ERROR_VARIABLE err OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "pkg-config vendaris-terminal failed:\n${err}")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(APPEND flags -Wl,-rpath,${libdir})
    set(program ${VP_WORK_DIR}/pkgconfig/hello_terminal)
    run("compile with pkg-config vendaris-terminal" ${VP_CXX_COMPILER} ${cxx_flags} -std=c++20
      -o ${program} ${VP_SOURCE_DIR}/examples/terminal/main.cpp ${flags})
    execute_process(COMMAND ${program} INPUT_FILE /dev/null RESULT_VARIABLE rc
      OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 2 OR NOT err MATCHES "^hello_terminal: needs a terminal")
      message(FATAL_ERROR "${program} without a terminal: exit ${rc}, message:\n${err}")
    endif()
  endif()

elseif(VP_MODE STREQUAL "screen_test")
  build_example(screen_test ${prefix} ${VP_WORK_DIR}/screen_test)
  run("the client's own tests" ${VP_WORK_DIR}/screen_test/screen_test)

elseif(VP_MODE STREQUAL "terminal")
  build_example(terminal ${prefix} ${VP_WORK_DIR}/terminal)
  run("the terminal client in tmux" ${VP_TERMINAL_CHECK} ${VP_WORK_DIR}/terminal/hello_terminal)

elseif(VP_MODE STREQUAL "exports")
  # Each shared library exports only what the installed headers declare.
  file(GLOB libraries ${prefix}/lib*/libvendaris*.so.*.*.* ${prefix}/lib/*/libvendaris*.so.*.*.*)
  if(NOT libraries)
    message(FATAL_ERROR "no shared library installed under ${prefix}")
  endif()
  execute_process(COMMAND ${VP_EXPORTS_CHECK} ${prefix}/include ${libraries}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  message(STATUS "${out}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "a library exports what the installed headers do not declare")
  endif()

elseif(VP_MODE STREQUAL "without_terminal")
  # A build without the terminal machine, installed apart from this build:
  # no terminal library, header or pkg-config file, and a client of the
  # library alone.
  set(build ${VP_WORK_DIR}/without_terminal/build)
  set(other_prefix ${VP_WORK_DIR}/without_terminal/prefix)
  file(REMOVE_RECURSE ${VP_WORK_DIR}/without_terminal)
  run("configure the build without the terminal machine" ${CMAKE_COMMAND} -S ${VP_SOURCE_DIR} -B ${build}
    -G ${VP_GENERATOR} -DVP_BUILD_TESTS=OFF -DVP_BUILD_TERMINAL=OFF
    -DCMAKE_CXX_COMPILER=${VP_CXX_COMPILER} "-DCMAKE_CXX_FLAGS=${VP_CXX_FLAGS}"
    -DCMAKE_BUILD_TYPE=${VP_BUILD_TYPE})
  cmake_host_system_information(RESULT jobs QUERY NUMBER_OF_LOGICAL_CORES)
  run("build the library" ${CMAKE_COMMAND} --build ${build} --parallel ${jobs})
  run("install the library" ${CMAKE_COMMAND} --install ${build} --prefix ${other_prefix})
  file(GLOB_RECURSE terminal_files ${other_prefix}/*terminal*)
  if(terminal_files OR EXISTS ${other_prefix}/bin/vpdemo)
    message(FATAL_ERROR "a build without the terminal machine installed ${terminal_files} ${other_prefix}/bin")
  endif()
  build_example(hello ${other_prefix} ${VP_WORK_DIR}/without_terminal/hello)
  needs(${VP_WORK_DIR}/without_terminal/hello/client "libvendaris.so.${VP_VERSION_MAJOR}" "")
  check_hello(${VP_WORK_DIR}/without_terminal/hello/client)

else()
  message(FATAL_ERROR "unknown VP_MODE '${VP_MODE}'")
endif()
message(STATUS "install.${VP_MODE}: as expected")
