# The command-line decoder: in-process end-to-end tests, and smoke tests of
# the built qire-decode.

add_executable(cli_tests cli_test.cpp)
target_link_libraries(cli_tests PRIVATE qire_cli qire_archive qire_audio qire_morse qire_synth qire_test_files
  GTest::gtest_main)
target_compile_definitions(cli_tests PRIVATE QIRE_SAMPLES_DIR="${PROJECT_SOURCE_DIR}/samples")
gtest_discover_tests(cli_tests TEST_PREFIX "cli." DISCOVERY_TIMEOUT 60)

function(qire_decode_smoke_test name status output)
  qire_smoke_test(cli.binary.${name} $<TARGET_FILE:qire-decode> ${status} "${output}" ${ARGN})
endfunction()

qire_decode_smoke_test(help 0 "^Usage: qire-decode \\[--format csv\\|report\\|json\\|text\\]" --help)
qire_decode_smoke_test(version 0 "^qire-decode ${PROJECT_VERSION}\n$" --version)
qire_decode_smoke_test(bad_usage 2 "^$" --format xml)
qire_decode_smoke_test(sample_csv 0
  "^file,frame,status,text,DTMF Command,.*\n[^\n]*pass-2026-11-30\\.log,2,ok,QIRE 89 CF AD 91 48 2D 2E A0 50 B4 E2,0,3\\.3094816,"
  ${PROJECT_SOURCE_DIR}/samples/pass-2026-11-30.log)
qire_decode_smoke_test(sample_report 0 "\r\n3\\.3 Volts          : 3\\.31 V\r\n"
  --format report ${PROJECT_SOURCE_DIR}/samples/pass-2026-11-30.log)
qire_decode_smoke_test(missing_file 1 "pass-2026-11-30\\.log,31,incomplete,QIRE89CFA,"
  ${PROJECT_SOURCE_DIR}/samples/no-such-pass.log ${PROJECT_SOURCE_DIR}/samples/pass-2026-11-30.log)
