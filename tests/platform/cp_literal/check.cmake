# A _cp literal with a character that code page 866 lacks stops the compiler
# with a message that names the character and its place in the literal, at
# the literal's line. Run as
#   cmake -DCXX=<compiler> -DCXX_ID=<GNU|Clang> -DINCLUDE=<build include dir> -P check.cmake
cmake_minimum_required(VERSION 3.25)

set(source ${CMAKE_CURRENT_LIST_DIR}/missing_character.cpp)
set(flags -std=c++20 -fsyntax-only -I${INCLUDE})

# The file compiles without the faulty literal, so that the failure below is its own.
execute_process(COMMAND ${CXX} ${flags} ${source} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "missing_character.cpp does not compile without the faulty literal:\n${out}")
endif()

execute_process(COMMAND ${CXX} ${flags} -DVP_MISSING_CHARACTER ${source} RESULT_VARIABLE rc
                OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc EQUAL 0)
  message(FATAL_ERROR "a _cp literal with the euro sign compiled")
endif()
if(CXX_ID STREQUAL "Clang")
  set(named "character_not_in_code_page_866<U'\\\\u20ac', 9>")
else()
  set(named "character_not_in_code_page_866<vp::detail::CodePointName{\"U\\+20AC\"}, 9>")
endif()
set(expected
    "${named}"
    "missing_character.cpp:11:[0-9]+"
    "a _cp literal holds a character that code page 866 lacks")
foreach(e IN LISTS expected)
  if(NOT out MATCHES "${e}")
    message(FATAL_ERROR "the compiler's message lacks \"${e}\":\n${out}")
  endif()
endforeach()
message(STATUS "the compiler's message names the character:\n${out}")
