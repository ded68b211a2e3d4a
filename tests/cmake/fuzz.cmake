# libFuzzer targets for the state block reader and for block processing; only in the fuzzer tree
# (clang, ASan, UBSan). Both run for the same time; new inputs go to a corpus in the build tree.
if(BRIMSOLT_SANITIZE STREQUAL "fuzzer")
    set(BRIMSOLT_FUZZ_SECONDS 60 CACHE STRING "How long each fuzz test runs, in seconds")

    # brimsolt_add_fuzzer(<target> <test> <source> <corpus folder in the build tree> [seed folders...])
    function(brimsolt_add_fuzzer target test source corpus)
        add_executable(${target} "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${source}")
        brimsolt_link_shared_code(${target})
        target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/support")
        # libFuzzer's own library would come before a shared sanitizer runtime; a fuzzer loads no
        # plug-in module, so it takes the static runtime.
        target_link_options(${target} PRIVATE -fsanitize=fuzzer -static-libsan)
        add_test(NAME ${test}
            COMMAND ${target} -max_total_time=${BRIMSOLT_FUZZ_SECONDS} -timeout=30 -rss_limit_mb=4096
                    "${CMAKE_BINARY_DIR}/${corpus}" ${ARGN})
        set_tests_properties(${test} PROPERTIES LABELS fuzz)
        file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/${corpus}")
    endfunction()

    brimsolt_add_fuzzer(BrimsoltStateFuzzer StateFuzzer StateFuzzer.cpp fuzz-corpus "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus")
    brimsolt_add_fuzzer(BrimsoltProcessingFuzzer ProcessingFuzzer ProcessingFuzzer.cpp processing-fuzz-corpus
                        "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/processing-corpus")
endif()
