# Build conventions shared by every folder.
#
#   <dir>/*.cpp            the folder's core library   <name>        (wxBase only, no display)
#   <dir>/gui/*.cpp        its window code             <name>_gui
#   <dir>/tests/*.cpp      core tests                  <name>_tests       label core
#   <dir>/tests/gui/*.cpp  window tests                <name>_gui_tests   label gui (Xvfb)
# Sources are globbed so that work in one folder never touches another folder's build file.

option(CANTIVO_WERROR "Treat warnings as errors" OFF)

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  # Paths relative to the source root and no working folder in the hash: a clean clone in
  # another folder finds the objects of this one in the cache.
  # The compiler writes a different precompiled header each time, so the cache is told
  # what went into it instead (the .sum beside it, written below).
  set(CMAKE_C_COMPILER_LAUNCHER env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_PCH_EXTERNAL_CHECKSUM=1 ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_C_COMPILER_LAUNCHER})
endif()

# What a precompiled header is made of: the compiler, the packages whose headers it takes
# and our header itself. Any change there changes the sum and so every object's key.
function(cantivo_pch_sum target)
  execute_process(COMMAND dpkg-query -W libwxgtk3.2-dev libwxbase3.2-dev libstdc++-12-dev libglib2.0-dev libgtk-3-dev
                  OUTPUT_VARIABLE packages ERROR_QUIET)
  set(headers "")
  foreach(header ${ARGN})
    file(SHA256 ${header} header_sum)
    string(APPEND headers " ${header_sum}")
  endforeach()
  string(SHA256 sum "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION} ${CMAKE_BUILD_TYPE} ${packages}${headers}")
  file(WRITE ${CMAKE_BINARY_DIR}/CMakeFiles/${target}.dir/cmake_pch.hxx.gch.sum "${target} ${sum}\n")
endfunction()

# Two precompiled headers: the standard library with wxBase for core code (which must
# not pull in inline window code), and the same plus the window headers for window code.
add_library(cantivo_pch_base STATIC ${CMAKE_SOURCE_DIR}/cmake/pch.cpp)
target_link_libraries(cantivo_pch_base PUBLIC wx::base)
target_compile_options(cantivo_pch_base PUBLIC -fpch-preprocess PRIVATE -Wall -Wextra)
target_precompile_headers(cantivo_pch_base PUBLIC ${CMAKE_SOURCE_DIR}/cmake/pch_base.h)
add_library(cantivo_pch_gui STATIC ${CMAKE_SOURCE_DIR}/cmake/pch.cpp)
target_link_libraries(cantivo_pch_gui PUBLIC wx::all)
target_compile_options(cantivo_pch_gui PUBLIC -fpch-preprocess PRIVATE -Wall -Wextra)
target_precompile_headers(cantivo_pch_gui PUBLIC ${CMAKE_SOURCE_DIR}/cmake/pch_gui.h)
cantivo_pch_sum(cantivo_pch_base ${CMAKE_SOURCE_DIR}/cmake/pch_base.h)
cantivo_pch_sum(cantivo_pch_gui ${CMAKE_SOURCE_DIR}/cmake/pch_base.h ${CMAKE_SOURCE_DIR}/cmake/pch_gui.h)

function(cantivo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(CANTIVO_WERROR)
    # GCC 12 reports std::string copies as overflows at -O2 and above (a known false
    # positive inside the standard library); it stays a warning. With optimisation it also
    # takes the inactive members of a std::variant for uninitialised reads.
    target_compile_options(${target} PRIVATE -Werror -Wno-error=stringop-overflow
                           $<$<NOT:$<CONFIG:Debug>>:-Wno-error=maybe-uninitialized>)
  endif()
endfunction()

# cantivo_use_pch(<target> [GUI])
function(cantivo_use_pch target)
  set(pch cantivo_pch_base)
  if(ARGV1 STREQUAL "GUI")
    set(pch cantivo_pch_gui)
  endif()
  # The shared header is built position-independent (-fPIC); executables must match it.
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${target} PRIVATE -fPIC)
  endif()
  target_precompile_headers(${target} REUSE_FROM ${pch})
  target_compile_options(${target} PRIVATE -fpch-preprocess)
endfunction()

# cantivo_library(<name> [GUI] [SOURCES extra...] [LIBS deps...] [GUI_LIBS deps...])
function(cantivo_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;GUI_LIBS" ${ARGN})
  file(GLOB core_src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB gui_src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gui/*.cpp)
  if(NOT core_src AND NOT A_SOURCES)
    message(STATUS "${name}: no sources yet")
    return()
  endif()
  add_library(${name} STATIC ${core_src} ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC wx::base ${A_LIBS})
  cantivo_warnings(${name})
  cantivo_use_pch(${name})
  if(gui_src)
    add_library(${name}_gui STATIC ${gui_src})
    target_link_libraries(${name}_gui PUBLIC ${name} wx::all ${A_GUI_LIBS})
    cantivo_warnings(${name}_gui)
    cantivo_use_pch(${name}_gui GUI)
  endif()
  cantivo_tests(${name})
endfunction()

# cantivo_dialogs(<folder> [LIBS deps...]): the dialogs of a lower folder, in dialogs/<folder>,
# built on that folder (its window library where it has one) and the dialog bases of controls/.
function(cantivo_dialogs folder)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  file(GLOB dialog_src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  add_library(${folder}_dialogs STATIC ${dialog_src})
  if(TARGET ${folder}_gui)
    target_link_libraries(${folder}_dialogs PUBLIC ${folder}_gui)
  else()
    target_link_libraries(${folder}_dialogs PUBLIC ${folder} wx::all)
  endif()
  target_link_libraries(${folder}_dialogs PUBLIC controls_gui ${A_LIBS})
  cantivo_warnings(${folder}_dialogs)
  cantivo_use_pch(${folder}_dialogs GUI)
endfunction()

# Test executables of a folder; called by cantivo_library, or alone for folders without a library.
# Sanitized programs run several times slower (the kill loops take minutes).
if(CANTIVO_SANITIZE)
  set(CANTIVO_TEST_TIMEOUT 600)
else()
  set(CANTIVO_TEST_TIMEOUT 120)
endif()

function(cantivo_tests name)
  file(GLOB core_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  file(GLOB gui_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/gui/*.cpp)
  if(core_tests)
    add_executable(${name}_tests ${core_tests})
    target_link_libraries(${name}_tests PRIVATE ${name} cantivo_test_main)
    target_compile_definitions(${name}_tests PRIVATE
      CANTIVO_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
      CANTIVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" CANTIVO_BINARY_DIR="${CMAKE_BINARY_DIR}")
    cantivo_warnings(${name}_tests)
    cantivo_use_pch(${name}_tests)
    gtest_discover_tests(${name}_tests PROPERTIES LABELS core TIMEOUT ${CANTIVO_TEST_TIMEOUT} DISCOVERY_TIMEOUT 60)
  endif()
  if(gui_tests)
    add_executable(${name}_gui_tests ${gui_tests})
    # A folder's window tests also test its dialogs (dialogs/<folder>, a layer above).
    if(EXISTS ${CMAKE_SOURCE_DIR}/dialogs/${name})
      target_link_libraries(${name}_gui_tests PRIVATE ${name}_dialogs)
    elseif(TARGET ${name}_gui)
      target_link_libraries(${name}_gui_tests PRIVATE ${name}_gui)
    else()
      target_link_libraries(${name}_gui_tests PRIVATE ${name})
    endif()
    target_link_libraries(${name}_gui_tests PRIVATE cantivo_gui_test_main)
    target_compile_definitions(${name}_gui_tests PRIVATE
      CANTIVO_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
      CANTIVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" CANTIVO_BINARY_DIR="${CMAKE_BINARY_DIR}")
    cantivo_warnings(${name}_gui_tests)
    cantivo_use_pch(${name}_gui_tests GUI)
    gtest_discover_tests(${name}_gui_tests PROPERTIES LABELS gui TIMEOUT ${CANTIVO_TEST_TIMEOUT} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
