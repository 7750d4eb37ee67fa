# Tests, benchmarks and fuzzers are left out of a build with BUILD_TESTING off, so that the
# program alone builds without GoogleTest.

# rcbeam_test(NAME SOURCES src... LIBS lib... [ENVIRONMENT var=value...] [NOT_LISTED])
# A GoogleTest executable whose cases CTest lists one by one; with NOT_LISTED, the caller lists
# them itself, as when they run under several set-ups each.
function(rcbeam_test name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(ARG "NOT_LISTED" "" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} test_support GTest::gtest GTest::gtest_main)
  if(NOT ARG_NOT_LISTED)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
endfunction()

# rcbeam_benchmark(NAME SOURCES src... LIBS lib...)
# A Google Benchmark program; built when the library is there, never run as a test.
function(rcbeam_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT BUILD_TESTING OR NOT benchmark_FOUND OR RCBEAM_SANITIZE)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} test_support benchmark::benchmark)
endfunction()

# rcbeam_fuzzer(NAME SOURCES src... LIBS lib... CORPUS dir [SECONDS n] [MAX_LEN bytes])
# A libFuzzer harness, run by CTest for a bounded time over a copy of its corpus. With MAX_LEN,
# inputs up to that many bytes from the first run on: libFuzzer would otherwise raise its length
# limit from the longest seed only slowly, too slowly for a run this short.
function(rcbeam_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS;SECONDS;MAX_LEN" "SOURCES;LIBS" ${ARGN})
  if(NOT BUILD_TESTING OR NOT RCBEAM_FUZZ)
    return()
  endif()
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 20)
  endif()
  set(length "")
  if(ARG_MAX_LEN)
    set(length "-max_len=${ARG_MAX_LEN} -len_control=0 ")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} test_support)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} -E env UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
                   sh -c "rm -rf '${work}' && cp -r '${ARG_CORPUS}' '${work}' && \
exec '$<TARGET_FILE:${name}>' -max_total_time=${ARG_SECONDS} -timeout=5 \
-rss_limit_mb=2048 ${length}-print_final_stats=1 '${work}'")
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_SECONDS}0)
endfunction()

# rcbeam_program_test(NAME SOURCES src... [LIBS lib...] [DEFINITIONS def...])
# A test of the built program as a user runs it: RCBEAM_BINARY names the executable, which is
# built first.
function(rcbeam_program_test name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;DEFINITIONS" ${ARGN})
  find_package(Qt6 REQUIRED COMPONENTS Core)
  rcbeam_test(${name} SOURCES ${ARG_SOURCES} LIBS Qt6::Core ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE RCBEAM_BINARY="$<TARGET_FILE:rcbeam>"
                                             ${ARG_DEFINITIONS})
  add_dependencies(${name} rcbeam)
endfunction()
