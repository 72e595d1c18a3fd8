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

# The default linker takes most of a minute for the biggest test programs; a build has
# some hundred programs and modules to link. LLVM's linker links one in half the time of
# gold (binutils' second linker), which takes less than half the default's; the fastest
# one installed is used. (The fuzz build with clang keeps its own linker.)
include(CheckLinkerFlag)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  check_linker_flag(CXX -fuse-ld=lld CANTIVO_HAS_LLD)
  check_linker_flag(CXX -fuse-ld=gold CANTIVO_HAS_GOLD)
  if(CANTIVO_HAS_LLD)
    add_link_options(-fuse-ld=lld)
  elseif(CANTIVO_HAS_GOLD)
    add_link_options(-fuse-ld=gold)
  endif()
endif()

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
  if(CANTIVO_UNITY)
    set_property(GLOBAL APPEND PROPERTY CANTIVO_UNITY_TARGETS ${target})
  endif()
endfunction()

# Unity builds: a target's sources are compiled a batch at a time, each batch one compiler
# run over a generated file that includes them, so the headers they share are read and
# their templates instantiated once a batch instead of once a file (most of a file's
# compile). A name local to one file (anonymous namespace, static, a macro) is seen by the
# files after it in its batch, so scripts/check-unity.py makes the batches: no two files
# that share such a name go into one batch. The generated files name the sources relative
# to the source root, so the compiler cache serves a clone in another folder too.
option(CANTIVO_UNITY "Compile each target's sources in batches" ON)
set(CANTIVO_UNITY_BATCH 8 CACHE STRING "Sources compiled together in one unity batch")
if(CANTIVO_UNITY)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  # Once every folder is read, when every target's sources are known.
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL cantivo_unity_batches)
endif()

# The sources of a target that go into batches (relative to the source root) in
# <prefix>_batched, and those compiled alone in <prefix>_kept.
function(cantivo_unity_sources target prefix)
  get_target_property(sources ${target} SOURCES)
  get_target_property(target_dir ${target} SOURCE_DIR)
  set(kept "")
  set(batched "")
  foreach(src IN LISTS sources)
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${target_dir} NORMALIZE OUTPUT_VARIABLE path)
    cmake_path(IS_PREFIX CMAKE_SOURCE_DIR ${path} NORMALIZE inside)
    set(alone FALSE)
    # Generated sources, sources outside the tree and sources with options of their own
    # (optimised transitions, their own definitions) are compiled alone.
    if(NOT src MATCHES "\\.cpp$" OR NOT inside)
      set(alone TRUE)
    else()
      foreach(property COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES
                       SKIP_PRECOMPILE_HEADERS GENERATED)
        get_source_file_property(value ${path} TARGET_DIRECTORY ${target} ${property})
        if(value)
          set(alone TRUE)
        endif()
      endforeach()
    endif()
    if(alone)
      list(APPEND kept ${path})
    else()
      cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${CMAKE_SOURCE_DIR})
      list(APPEND batched ${path})
    endif()
  endforeach()
  set(${prefix}_kept ${kept} PARENT_SCOPE)
  set(${prefix}_batched ${batched} PARENT_SCOPE)
endfunction()

function(cantivo_unity_batches)
  get_property(targets GLOBAL PROPERTY CANTIVO_UNITY_TARGETS)
  set(request "")
  foreach(target IN LISTS targets)
    cantivo_unity_sources(${target} unity)
    list(LENGTH unity_batched count)
    if(count GREATER 1)
      string(APPEND request "${target}\t${unity_batched}\n")
    endif()
  endforeach()
  set(folder ${CMAKE_BINARY_DIR}/unity)
  file(CONFIGURE OUTPUT ${folder}/request.txt CONTENT "${request}" @ONLY)
  execute_process(COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/check-unity.py
                  --plan ${CANTIVO_UNITY_BATCH} ${folder}/request.txt ${folder}/batches.txt
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "scripts/check-unity.py could not make the unity batches")
  endif()
  file(STRINGS ${folder}/batches.txt lines)
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^([^\t]+)\t(.*)$" ignored "${line}")
    set(target ${CMAKE_MATCH_1})
    string(REPLACE "|" ";" files "${CMAKE_MATCH_2}")
    if(NOT DEFINED index_${target})
      set(index_${target} 0)
      list(APPEND planned ${target})
    endif()
    set(content "// Generated by the build: sources of ${target} compiled together.\n")
    foreach(path IN LISTS files)
      string(APPEND content "#include \"${path}\"\n")
    endforeach()
    set(unity_file ${folder}/${target}/batch${index_${target}}.cpp)
    file(CONFIGURE OUTPUT ${unity_file} CONTENT "${content}" @ONLY)
    list(APPEND unity_${target} ${unity_file})
    math(EXPR index_${target} "${index_${target}} + 1")
  endforeach()
  # Before anything is compiled, the build checks the batches again when a source has
  # changed since they were made (a new local name could meet its twin in a batch).
  set(checked_sources "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[^\t]+\t" "" files "${line}")
    string(REPLACE "|" ";" files "${files}")
    list(TRANSFORM files PREPEND ${CMAKE_SOURCE_DIR}/)
    list(APPEND checked_sources ${files})
  endforeach()
  add_custom_command(OUTPUT ${folder}/checked.stamp
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/check-unity.py ${CMAKE_BINARY_DIR}
            --stamp ${folder}/checked.stamp
    DEPENDS ${checked_sources} ${folder}/batches.txt ${CMAKE_SOURCE_DIR}/scripts/check-unity.py
    COMMENT "Checking that no unity batch holds two files that share a file-local name")
  add_custom_target(cantivo_unity_check DEPENDS ${folder}/checked.stamp)
  # Batches of targets no longer built (another configuration) would only mislead.
  file(GLOB folders LIST_DIRECTORIES true ${folder}/*)
  foreach(path IN LISTS folders)
    cmake_path(GET path FILENAME name)
    if(IS_DIRECTORY ${path} AND NOT name IN_LIST planned)
      file(REMOVE_RECURSE ${path})
    endif()
  endforeach()
  foreach(target IN LISTS planned)
    add_dependencies(${target} cantivo_unity_check)
    cantivo_unity_sources(${target} unity)
    set_property(TARGET ${target} PROPERTY SOURCES ${unity_kept} ${unity_${target}})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
    # A test fixture in a file's anonymous namespace is a base of the test classes; once the
    # file is included, the compiler takes it for a header's type shared between programs.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    # Batches left from a larger source list would mislead the check.
    file(GLOB stale ${folder}/${target}/*.cpp)
    list(REMOVE_ITEM stale ${unity_${target}})
    if(stale)
      file(REMOVE ${stale})
    endif()
  endforeach()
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

# Tests that need a process of their own when a program's tests share processes (see
# cantivo_suite_tests): they check or change what a process holds once.
set(CANTIVO_TESTS_ALONE
    RemoteServer.ItsLibrariesAreMappedOnlyWhenItStarts # the libraries mapped before it starts
    Discview.AMissingDecoderIsNamedToTheUser           # takes a decoder out of the media registry
    # A drag begun while the toolkit still ends the refused drag of the test before.
    DragDrop.AnExtendedDropAnsweringUseDropHandsTheDropToOnDrop)

# cantivo_suite_tests(<program> <label>)
# Registers the program's tests with CTest a test suite at a time: each suite's tests run
# in one process. Starting a test process costs about a tenth of a CPU second (loading
# some sixty libraries; a window test's process half a second with the toolkit's start),
# as much as many tests take themselves, so a process per test spent about half of the
# test stages' time starting processes. The sanitized build keeps a process
# per test (its runs are long and its reports name the test).
function(cantivo_suite_tests target label)
  if(CANTIVO_SANITIZE)
    gtest_discover_tests(${target} PROPERTIES LABELS ${label} TIMEOUT ${CANTIVO_TEST_TIMEOUT} DISCOVERY_TIMEOUT 60)
    return()
  endif()
  set(listed ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D PROGRAM=$<TARGET_FILE:${target}> -D OUT=${listed} -D LABEL=${label}
            -D TIMEOUT=${CANTIVO_TEST_TIMEOUT} -D WORKDIR=${CMAKE_CURRENT_BINARY_DIR}
            "-DALONE=${CANTIVO_TESTS_ALONE}" -P ${CMAKE_SOURCE_DIR}/cmake/SuiteTests.cmake
    BYPRODUCTS ${listed} VERBATIM)
  file(WRITE ${include}
       "if(EXISTS \"${listed}\")\n  include(\"${listed}\")\nelse()\n"
       "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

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
    cantivo_suite_tests(${name}_tests core)
  endif()
  if(gui_tests)
    # A folder's window tests also test its dialogs (dialogs/<folder>, a layer above).
    if(EXISTS ${CMAKE_SOURCE_DIR}/dialogs/${name})
      set(tested ${name}_dialogs)
    elseif(TARGET ${name}_gui)
      set(tested ${name}_gui)
    else()
      set(tested ${name})
    endif()
    cantivo_window_tests(${name}_gui_tests LABEL gui SUITES SOURCES ${gui_tests} LIBS ${tested})
  endif()
endfunction()

# cantivo_window_tests(<name> LABEL <label> [SERIAL] [SUITES] [TIMEOUT <seconds>]
#                      SOURCES <files...> LIBS <libraries...>)
# A window test program: a folder's own (above), or one of its programs apart, for tests that
# own the display's keyboard or pointer (SERIAL: one at a time, apart from other window
# tests), that need several monitors (label multimonitor, run under Xorg's dummy driver) or
# that set up the toolkit's environment their own way. SUITES: a test suite to a process
# (cantivo_suite_tests) instead of a process per test.
function(cantivo_window_tests name)
  cmake_parse_arguments(A "SERIAL;SUITES" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} cantivo_gui_test_main)
  target_compile_definitions(${name} PRIVATE
    CANTIVO_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
    CANTIVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" CANTIVO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  cantivo_warnings(${name})
  cantivo_use_pch(${name} GUI)
  if(A_SUITES)
    cantivo_suite_tests(${name} ${A_LABEL})
    return()
  endif()
  set(timeout ${CANTIVO_TEST_TIMEOUT})
  if(A_TIMEOUT)
    set(timeout ${A_TIMEOUT})
  endif()
  set(properties LABELS ${A_LABEL} TIMEOUT ${timeout})
  if(A_SERIAL)
    list(APPEND properties RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name} PROPERTIES ${properties} DISCOVERY_TIMEOUT 60)
endfunction()
