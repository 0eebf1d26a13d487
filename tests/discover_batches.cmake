# Lists the test program's tests and writes the CTest file that runs them in
# batches: each batch is one start of the program over a few tests of one
# suite (`--gtest_filter` with their names), so a suite's fixtures are set up
# once per batch and the program's start-up (the loader, the sanitizers'
# set-up and leak scan) is paid once per batch instead of once per test.
#
# Run after the program is linked, with:
#   TEST_EXECUTABLE  the test program
#   OUTPUT           the CTest file to write
#   WORKING_DIR      where the tests run
#   BATCH_SIZE       the most tests a batch holds
#   ALONE            suites whose tests each run in a batch of their own (a
#                    few long tests that ctest should run side by side)
#   MODULE_DIR       the modules' folder (NRW_MODULES of each run)

cmake_policy(VERSION 3.16)

execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIR}"
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE status
  TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${status}):\n${listing}")
endif()

# The listing: "Suite." lines, then "  Test" lines; a parameterised test or
# suite carries a "  # GetParam() = ..." comment, dropped here with the
# characters CMake's lists would read as separators.
string(REGEX REPLACE "[ \t]*#[^\n]*" "" listing "${listing}")
string(REPLACE ";" "" listing "${listing}")
string(REPLACE "[" "" listing "${listing}")
string(REPLACE "]" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(script "")
set(suite "")
set(batch "")
set(batch_count 0)
set(batch_index 0)
set(suite_tests "")

# Writes the tests of the suite just read, in batches of at most BATCH_SIZE
# of near-equal size.
function(write_suite)
  list(LENGTH suite_tests total)
  if(total EQUAL 0)
    return()
  endif()
  # ctest starts the costliest first: a test that runs alone is one of a
  # suite's few long ones, counted as four full batches.
  if(suite IN_LIST ALONE)
    set(size 1)
    math(EXPR cost "4 * ${BATCH_SIZE}")
  else()
    math(EXPR batches "(${total} + ${BATCH_SIZE} - 1) / ${BATCH_SIZE}")
    math(EXPR size "(${total} + ${batches} - 1) / ${batches}")
  endif()
  math(EXPR batches "(${total} + ${size} - 1) / ${size}")
  set(text "")
  set(index 0)
  set(number 1)
  while(index LESS total)
    list(SUBLIST suite_tests ${index} ${size} names)
    list(LENGTH names count)
    if(NOT suite IN_LIST ALONE)
      set(cost ${count})
    endif()
    set(filter "")
    foreach(name IN LISTS names)
      if(filter)
        string(APPEND filter ":")
      endif()
      string(APPEND filter "${suite}.${name}")
    endforeach()
    if(batches EQUAL 1)
      set(test_name "${suite}")
    else()
      set(test_name "${suite}#${number}")
    endif()
    string(APPEND text
      "add_test([==[${test_name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
      "set_tests_properties([==[${test_name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==] "
      "ENVIRONMENT [==[NRW_MODULES=${MODULE_DIR}]==] COST ${cost})\n")
    math(EXPR index "${index} + ${size}")
    math(EXPR number "${number} + 1")
  endwhile()
  set(script "${script}${text}" PARENT_SCOPE)
endfunction()

foreach(line IN LISTS lines)
  if(line MATCHES "^  +(.+)$")
    set(name "${CMAKE_MATCH_1}")
    string(STRIP "${name}" name)
    if(NOT name MATCHES "^DISABLED_")
      list(APPEND suite_tests "${name}")
    endif()
  elseif(line MATCHES "^([^ ].*)\\.$")
    write_suite()
    set(suite "${CMAKE_MATCH_1}")
    set(suite_tests "")
  endif()
endforeach()
write_suite()

file(WRITE "${OUTPUT}.new" "${script}")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
