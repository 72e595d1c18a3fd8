# The set-up assistant: displays over XRandR, the desktop's settings over GSettings and
# D-Bus, the previous version's settings and files.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SETUP_XRANDR REQUIRED IMPORTED_TARGET x11 xrandr)
pkg_check_modules(SETUP_GIO REQUIRED IMPORTED_TARGET gio-2.0)
target_link_libraries(setup PUBLIC PkgConfig::SETUP_XRANDR PkgConfig::SETUP_GIO editor model)

# The displays changed for real: run under output/tests/xdummy-run.sh (Xorg's dummy
# driver with two outputs), not under Xvfb, which has no outputs to change.
if(TARGET setup_gui)
  add_executable(setup_multimonitor_tests tests/multimonitor/DisplayTwoOutputsTests.cpp)
  target_link_libraries(setup_multimonitor_tests PRIVATE setup_gui cantivo_gui_test_main PkgConfig::SETUP_XRANDR)
  target_compile_definitions(setup_multimonitor_tests PRIVATE CANTIVO_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  cantivo_warnings(setup_multimonitor_tests)
  cantivo_use_pch(setup_multimonitor_tests GUI)
  gtest_discover_tests(setup_multimonitor_tests PROPERTIES LABELS multimonitor TIMEOUT 120 DISCOVERY_TIMEOUT 60)
endif()
