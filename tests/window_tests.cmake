# The window, driven offscreen through its real controls.
find_package(Qt6 REQUIRED COMPONENTS Widgets Charts Svg Test)

add_executable(window_tests
  window_test_main.cpp
  window_fixture.cpp
  window_layout_test.cpp
  window_paste_test.cpp
  paste_store_test.cpp
  window_frame_view_test.cpp
  window_chart_test.cpp
  window_log_test.cpp
  window_settings_test.cpp
  window_picture_test.cpp
  window_about_test.cpp
  window_owner_test.cpp
  window_keyboard_test.cpp
  window_screen_test.cpp
  window_frames_test.cpp
  window_chart_lines_test.cpp
  window_export_test.cpp
  window_listen_test.cpp
  window_progress_test.cpp
  window_loading_test.cpp
  window_archive_test.cpp
  pixel_thinning_test.cpp
  window_sharing_test.cpp
  window_one_load_test.cpp
  window_start_time_test.cpp
)
target_link_libraries(window_tests PRIVATE qire_window qire_loading qire_output qire_synth qire_test_files Qt6::Svg Qt6::Test
  GTest::gtest)
# Where the rendering of the window is left for people to look at.
target_compile_definitions(window_tests PRIVATE
  QIRE_PICTURE_DIR="${CMAKE_CURRENT_BINARY_DIR}"
  QIRE_PROGRAM="$<TARGET_FILE:qire>"
  QIRE_CONVERTER_DIR="$<TARGET_FILE_DIR:nconvert>"
  QIRE_DECODE="$<TARGET_FILE:qire-decode>"
  QIRE_SAMPLES_DIR="${PROJECT_SOURCE_DIR}/samples"
)
add_dependencies(window_tests qire nconvert qire-decode)
# A screen of 1280 x 1024 pixels (the offscreen platform's own is 800 x 600,
# smaller than the window).
set(QIRE_TEST_SCREEN "offscreen:configfile=${CMAKE_CURRENT_SOURCE_DIR}/screen_1280x1024.json")
# The window keeps an archive in the user's data folder: the tests' own.
set(QIRE_TEST_DATA "XDG_DATA_HOME=${CMAKE_CURRENT_BINARY_DIR}/window-test-data")
gtest_discover_tests(window_tests
  DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=${QIRE_TEST_SCREEN};${QIRE_TEST_DATA}"
)
# The same screen at 200 % scale has 640 x 512 pixels of room: the window
# must shrink into it and scroll.
add_test(NAME window.screen_at_200_percent
  COMMAND window_tests --gtest_filter=ScreenTest.*)
set_tests_properties(window.screen_at_200_percent PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=${QIRE_TEST_SCREEN};QT_SCALE_FACTOR=2;${QIRE_TEST_DATA}")
# A small screen (1024 x 768), where the window must show its whole client
# area with the listening strip, and a wide one (1920 x 1080), where the
# frames table stands beside the window.
foreach(screen 1024x768 1920x1080)
  add_test(NAME window.screen_${screen}
    COMMAND window_tests --gtest_filter=ScreenTest.*)
  set_tests_properties(window.screen_${screen} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_SOURCE_DIR}/screen_${screen}.json;${QIRE_TEST_DATA}")
endforeach()

# One bad input through the real window, offscreen: bench/hostile measures
# it (time to answer again, peak memory). Not a test of its own.
add_executable(hostile_probe hostile_probe.cpp)
target_link_libraries(hostile_probe PRIVATE qire_window Qt6::Test)

# The real window program's command line (no window is shown for these).
set(QIRE_SMOKE_ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${QIRE_TEST_DATA}")
qire_smoke_test(window.binary.help $<TARGET_FILE:qire> 0 "^Usage: [^\n]*qire \\[options\\] \\[log\\]\n" --help)
qire_smoke_test(window.binary.version $<TARGET_FILE:qire> 0 "^qire ${PROJECT_VERSION}\n$" --version)
qire_smoke_test(window.binary.two_logs $<TARGET_FILE:qire> 2 "^$" a.log b.log)
qire_smoke_test(window.binary.bad_option $<TARGET_FILE:qire> 2 "^$" --bogus)
# Standard input is refused with a message (the window opens files).
qire_smoke_test(window.binary.standard_input $<TARGET_FILE:qire> 2 "^$" -)
unset(QIRE_SMOKE_ENVIRONMENT)

# The window listening to a real PulseAudio server: the script starts a
# private daemon, and this program listens to it while paplay plays a
# recording of one frame that the test writes, and closes the window while
# it listens. The sound plays in real time, so the test runs alone, not
# beside the suite's heaviest tests.
add_executable(window_pulse_tests window_test_main.cpp window_fixture.cpp window_pulse_test.cpp)
target_link_libraries(window_pulse_tests PRIVATE qire_window qire_loading qire_output qire_synth qire_test_files Qt6::Test
  GTest::gtest)
add_test(NAME window.listen_through_pulseaudio
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/pulse_listen_test $<TARGET_FILE:window_pulse_tests>)
set_tests_properties(window.listen_through_pulseaudio PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=${QIRE_TEST_SCREEN};${QIRE_TEST_DATA}" TIMEOUT 400 RUN_SERIAL TRUE)
