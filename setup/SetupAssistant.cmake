# The set-up assistant: displays over XRandR, the desktop's settings over GSettings and
# D-Bus, the previous version's settings and files.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SETUP_XRANDR REQUIRED IMPORTED_TARGET x11 xrandr)
pkg_check_modules(SETUP_GIO REQUIRED IMPORTED_TARGET gio-2.0)
target_link_libraries(setup PUBLIC PkgConfig::SETUP_XRANDR PkgConfig::SETUP_GIO editor model)

# The displays changed for real: run under output/tests/xdummy-run.sh (Xorg's dummy
# driver with two outputs), not under Xvfb, which has no outputs to change.
if(TARGET setup_gui)
  cantivo_window_tests(setup_multimonitor_tests LABEL multimonitor
    SOURCES tests/multimonitor/DisplayTwoOutputsTests.cpp LIBS setup_gui PkgConfig::SETUP_XRANDR)
endif()
