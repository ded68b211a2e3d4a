# Threads: automation and state calls on other threads while blocks are processed. The CI runs
# label "tsan" in a ThreadSanitizer tree (-DBRIMSOLT_SANITIZE=thread), where a data race fails it.
find_package(Threads REQUIRED)

file(GLOB BRIMSOLT_THREAD_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/threads/*.cpp")
add_executable(BrimsoltThreadTests ${BRIMSOLT_THREAD_TEST_SOURCES} "${CMAKE_CURRENT_SOURCE_DIR}/unit/TestMain.cpp")
target_include_directories(BrimsoltThreadTests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/support")
brimsolt_link_shared_code(BrimsoltThreadTests)
target_link_libraries(BrimsoltThreadTests PRIVATE GTest::gtest Threads::Threads)

add_test(NAME BinauralThreads COMMAND BrimsoltThreadTests)
set_tests_properties(BinauralThreads PROPERTIES
    LABELS tsan
    TIMEOUT 600
    ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1 suppressions=${CMAKE_CURRENT_SOURCE_DIR}/threads/tsan.supp")

# In a process of its own: the first editor there decodes the noise texture on helper threads.
add_test(NAME EditorBackgroundThreads COMMAND BrimsoltThreadTests --gtest_filter=EditorBackgroundThreads.*)
set_tests_properties(EditorBackgroundThreads PROPERTIES
    LABELS tsan
    TIMEOUT 600
    ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1 suppressions=${CMAKE_CURRENT_SOURCE_DIR}/threads/tsan.supp")
