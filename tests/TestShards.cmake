# Run once a test program is linked: counts the tests it lists (every case of a table among them)
# and writes the ctest entries of its shards, each sized for SHARD_MS of a quiet machine's work at
# MS_A_TEST a test. The entries go to OUT, which the program's ctest file includes; OUT is left
# untouched when it would not change.
#   cmake -DPROGRAM=<file> -DNAME=<program> -DMS_A_TEST=<ms> -DSHARD_MS=<ms> -DPROPERTIES=<p|v|...>
#         -DOUT=<file> -P TestShards.cmake
# PROPERTIES are further ctest properties of every entry, and their values, parted by "|".
string(REPLACE "|" ";" PROPERTIES "${PROPERTIES}")
set(properties "")
foreach(p IN LISTS PROPERTIES)
  string(APPEND properties " [=[${p}]=]")
endforeach()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen "${PROGRAM}" --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE listed)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "${NAME} did not list its tests (${listed})")
endif()
# A test is listed on a line of its own, below its suite and indented (a case of a table with its
# value after it, which is not taken).
string(REGEX MATCHALL "\n  [^ \n#]+" tests "\n${listing}")
list(LENGTH tests count)
math(EXPR shards "(${count} * ${MS_A_TEST} + ${SHARD_MS} - 1) / ${SHARD_MS}")
if(shards LESS 1)
  set(shards 1)
endif()
math(EXPR last "${shards} - 1")
set(entries "# ${NAME}: ${count} tests at ${MS_A_TEST} ms a test, in ${shards} shards\n")
foreach(index RANGE ${last})
  set(entry "${NAME}/shard-${index}-of-${shards}")
  string(APPEND entries "add_test([=[${entry}]=] [=[${PROGRAM}]=])\n"
         "set_tests_properties([=[${entry}]=] PROPERTIES ENVIRONMENT "
         "[=[QT_QPA_PLATFORM=offscreen;ORVANTA_TEST_SUPERVISE=1;GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}]=]"
         " TIMEOUT 3600${properties})\n")
endforeach()
set(before "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" before)
endif()
if(NOT before STREQUAL entries)
  file(WRITE "${OUT}" "${entries}")
endif()
