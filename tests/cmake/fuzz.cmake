# libFuzzer target for the state block reader; only in the fuzzer tree (clang, ASan, UBSan).
if(BRIMSOLT_SANITIZE STREQUAL "fuzzer")
    set(BRIMSOLT_FUZZ_SECONDS 60 CACHE STRING "How long the fuzz test runs, in seconds")
    add_executable(BrimsoltStateFuzzer "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/StateFuzzer.cpp")
    brimsolt_link_shared_code(BrimsoltStateFuzzer)
    target_link_options(BrimsoltStateFuzzer PRIVATE -fsanitize=fuzzer)
    add_test(NAME StateFuzzer
        COMMAND BrimsoltStateFuzzer -max_total_time=${BRIMSOLT_FUZZ_SECONDS} -timeout=30 -rss_limit_mb=4096
                "${CMAKE_BINARY_DIR}/fuzz-corpus" "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus")
    set_tests_properties(StateFuzzer PROPERTIES LABELS fuzz)
    file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz-corpus")
endif()
