# Lists a test program's tests and writes one CTest test per test suite into OUT: the
# suite's tests run in one process, one after another, as the program runs them when
# started alone. A test named in ALONE (Suite.Test, separated by ";") runs in a process of
# its own and is left out of its suite's process: it checks or changes what a process
# holds once (its mapped libraries, the media registry).
#
#   cmake -D PROGRAM=<file> -D OUT=<file> -D LABEL=<label> -D TIMEOUT=<s a test>
#         -D WORKDIR=<folder> [-D ALONE=<names>] -P SuiteTests.cmake
cmake_minimum_required(VERSION 3.20)

execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKDIR}"
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "Listing the tests of ${PROGRAM} failed (${result}):\n${listing}\n${errors}")
endif()

# Suite lines end in "." (a "# TypeParam" note may follow); test lines are indented.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
set(suite)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(count_${suite} 0)
    set(alone_${suite})
  elseif(line MATCHES "^  ([^ ]+)" AND suite)
    set(test "${CMAKE_MATCH_1}")
    if("${suite}.${test}" IN_LIST ALONE)
      list(APPEND alone_${suite} "${suite}.${test}")
    else()
      math(EXPR count_${suite} "${count_${suite}} + 1")
    endif()
  endif()
endforeach()

set(text "")
macro(add_one name filter count)
  # A process running several tests may take their time together, within bounds that
  # still end a hung one.
  math(EXPR limit "${TIMEOUT} + (${count} - 1) * ${TIMEOUT} / 4")
  if(limit GREATER 900)
    set(limit 900)
  endif()
  string(APPEND text "add_test([=[${name}]=] [==[${PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
                     "set_tests_properties([=[${name}]=] PROPERTIES LABELS ${LABEL} TIMEOUT ${limit}"
                     " WORKING_DIRECTORY [==[${WORKDIR}]==])\n")
endmacro()
foreach(suite IN LISTS suites)
  if(count_${suite} GREATER 0)
    set(filter "${suite}.*")
    if(alone_${suite})
      list(JOIN alone_${suite} ":" left)
      string(APPEND filter "-${left}")
    endif()
    add_one("${suite}.*" "${filter}" ${count_${suite}})
  endif()
  foreach(test IN LISTS alone_${suite})
    add_one("${test}" "${test}" 1)
  endforeach()
endforeach()
file(WRITE "${OUT}" "${text}")
