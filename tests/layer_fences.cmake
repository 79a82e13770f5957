# The layers as the build enforces them: each probe is one source file that
# includes a header its library may not use, built against that library only.
# The test passes when the build stops at that very include, so a library
# that can see a higher layer (or Qt, for the plain C++ ones) makes it fail.
function(qire_layer_fence name library header)
  set(probe ${CMAKE_CURRENT_BINARY_DIR}/layer_fences/${name}.cpp)
  file(WRITE ${probe} "// Must not build: ${library} may not include ${header}.\n#include <${header}>\n")
  add_library(fence_${name} OBJECT EXCLUDE_FROM_ALL ${probe})
  target_link_libraries(fence_${name} PRIVATE ${library})
  add_test(NAME fence.${name} COMMAND ${CMAKE_COMMAND} --build ${PROJECT_BINARY_DIR} --target fence_${name})
  string(REPLACE "." "\\." pattern "${header}")
  set_tests_properties(fence.${name} PROPERTIES
    PASS_REGULAR_EXPRESSION "${pattern}: No such file or directory"
    RESOURCE_LOCK layer_fences)
endfunction()

qire_layer_fence(telemetry_without_input qire_telemetry qire/input/log_file.h)
qire_layer_fence(telemetry_without_output qire_telemetry qire/output/frame_report.h)
qire_layer_fence(telemetry_without_qt qire_telemetry QObject)
qire_layer_fence(input_without_output qire_input qire/output/report_file.h)
qire_layer_fence(input_without_widgets qire_input QWidget)
qire_layer_fence(loading_without_qt qire_loading QObject)
qire_layer_fence(output_without_input qire_output qire/input/log_file.h)
qire_layer_fence(output_without_window qire_output qire/window/main_window.h)
qire_layer_fence(cli_without_window qire_cli qire/window/main_window.h)
qire_layer_fence(telemetry_without_archive qire_telemetry qire/archive/archive.h)
qire_layer_fence(archive_without_qt qire_archive QObject)
qire_layer_fence(archive_without_output qire_archive qire/output/frame_writer.h)
qire_layer_fence(archive_without_sharing qire_archive qire/sharing/sids_sender.h)
if(QIRE_GUI)
  qire_layer_fence(sharing_without_widgets qire_sharing QWidget)
  qire_layer_fence(sharing_without_window qire_sharing qire/window/main_window.h)
endif()
qire_layer_fence(morse_without_qt qire_morse QObject)
qire_layer_fence(morse_without_audio qire_morse qire/audio/recording_reader.h)
qire_layer_fence(audio_without_qt qire_audio QObject)
qire_layer_fence(audio_without_morse qire_audio qire/morse/cw_decoder.h)
qire_layer_fence(reception_without_qt qire_reception QObject)
qire_layer_fence(reception_without_output qire_reception qire/output/frame_writer.h)
qire_layer_fence(reception_without_cli qire_reception qire/cli/decode_run.h)
if(QIRE_GUI)
  qire_layer_fence(listen_without_widgets qire_listen QWidget)
  qire_layer_fence(reception_without_listen qire_reception qire/listen/decoding_worker.h)
endif()

# The synthesiser (test and benchmark audio) and the tests' support (frame
# scoring among it) are in no program that users run.
set(qire_programs $<TARGET_FILE:qire-decode>)
if(QIRE_GUI)
  list(APPEND qire_programs $<TARGET_FILE:qire>)
endif()
add_test(NAME fence.programs_without_synth
  COMMAND sh -c "! nm -C \"$@\" | grep -q 'qire::synth::\\|qire::test::'" sh ${qire_programs})
