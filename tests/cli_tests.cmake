# The command-line decoder: in-process end-to-end tests, and smoke tests of
# the built qire-decode.
#
# The smoke tests run this file as a script (cmake -P) with PROGRAM,
# EXPECT_STATUS and EXPECT_OUTPUT set and the program's arguments after the
# script's name: it runs the program once and checks the exit status and that
# standard output matches the regular expression.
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

add_executable(cli_tests cli_test.cpp)
target_link_libraries(cli_tests PRIVATE qire_cli GTest::gtest_main)
target_compile_definitions(cli_tests PRIVATE QIRE_SAMPLES_DIR="${PROJECT_SOURCE_DIR}/samples")
gtest_discover_tests(cli_tests TEST_PREFIX "cli." DISCOVERY_TIMEOUT 60)

function(qire_decode_smoke_test name status output)
  add_test(NAME cli.binary.${name}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:qire-decode> -DEXPECT_STATUS=${status}
            "-DEXPECT_OUTPUT=${output}" -P ${CMAKE_CURRENT_LIST_FILE} ${ARGN})
endfunction()

qire_decode_smoke_test(help 0 "^Usage: qire-decode \\[--format csv\\|report\\|json\\]" --help)
qire_decode_smoke_test(version 0 "^qire-decode ${PROJECT_VERSION}\n$" --version)
qire_decode_smoke_test(bad_usage 2 "^$" --format xml)
qire_decode_smoke_test(sample_csv 0
  "^file,frame,status,text,DTMF Command,.*\n[^\n]*pass-2026-11-30\\.log,2,ok,QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2,0,3\\.3094816,"
  ${PROJECT_SOURCE_DIR}/samples/pass-2026-11-30.log)
qire_decode_smoke_test(sample_report 0 "\r\n3\\.3 Volts          : 3\\.31 V\r\n"
  --format report ${PROJECT_SOURCE_DIR}/samples/pass-2026-11-30.log)
qire_decode_smoke_test(missing_file 1 "pass-2026-11-30\\.log,31,incomplete,QIRE89CFA,"
  ${PROJECT_SOURCE_DIR}/samples/no-such-pass.log ${PROJECT_SOURCE_DIR}/samples/pass-2026-11-30.log)
