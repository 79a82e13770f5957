# Smoke tests of the built programs. This file runs as a script (cmake -P)
# with PROGRAM, EXPECT_STATUS and EXPECT_OUTPUT set and the program's
# arguments after the script's name: it runs the program once and checks the
# exit status and that standard output matches the regular expression.
# Included by the tests' CMakeLists, it defines qire_smoke_test().
if(CMAKE_SCRIPT_MODE_FILE)
  # The program's arguments are those after "-P <this file>".
  set(args "")
  set(state options)
  math(EXPR last "${CMAKE_ARGC} - 1")
  foreach(i RANGE ${last})
    if(state STREQUAL "arguments")
      list(APPEND args "${CMAKE_ARGV${i}}")
    elseif(state STREQUAL "script")
      set(state arguments)
    elseif(CMAKE_ARGV${i} STREQUAL "-P")
      set(state script)
    endif()
  endforeach()
  execute_process(COMMAND "${PROGRAM}" ${args}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status STREQUAL EXPECT_STATUS)
    message(FATAL_ERROR "exit status ${status}, expected ${EXPECT_STATUS}\nstderr: ${err}")
  endif()
  if(NOT out MATCHES "${EXPECT_OUTPUT}")
    message(FATAL_ERROR "output does not match '${EXPECT_OUTPUT}':\n${out}")
  endif()
  return()
endif()

set(QIRE_SMOKE_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

# qire_smoke_test(NAME PROGRAM STATUS OUTPUT-REGEX [ARGUMENT...]) with
# ENVIRONMENT taken from the variable QIRE_SMOKE_ENVIRONMENT when set.
function(qire_smoke_test name program status output)
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=${program} -DEXPECT_STATUS=${status}
            "-DEXPECT_OUTPUT=${output}" -P ${QIRE_SMOKE_SCRIPT} ${ARGN})
  if(QIRE_SMOKE_ENVIRONMENT)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${QIRE_SMOKE_ENVIRONMENT}")
  endif()
endfunction()
