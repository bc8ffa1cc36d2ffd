# Runs one program of a build step and keeps what it writes to itself unless it fails: a step that
# succeeds prints nothing, one that fails shows everything the program wrote and its exit status.
# (The replay tool that takes the screenshots says "replay: script ended" on standard error when
# its script runs out, as it should on the command line; in a build that line is noise.)
#   cmake -P run_quietly.cmake PROGRAM [ARGUMENTS...]
# The program runs in the current folder.
set(first 0)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(CMAKE_ARGV${i} STREQUAL "-P")
    math(EXPR first "${i} + 2")
    break()
  endif()
endforeach()
if(first EQUAL 0 OR first GREATER last)
  message(FATAL_ERROR "usage: cmake -P run_quietly.cmake PROGRAM [ARGUMENTS...]")
endif()
set(command)
foreach(i RANGE ${first} ${last})
  # A semicolon would split the argument in CMake's list.
  string(REPLACE ";" "\\;" argument "${CMAKE_ARGV${i}}")
  list(APPEND command "${argument}")
endforeach()
execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status STREQUAL "0")
  list(JOIN command " " shown)
  message(FATAL_ERROR "${shown} failed (${status}):\n${out}${err}")
endif()
