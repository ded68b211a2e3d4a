# Azimuth tables: the committed tables equal a fresh run of the generator, keep the properties
# the processing relies on, and rendered through the processor meet the quality goals against
# the measured set. Label "tables". They need the generator's libmysofa, so a build without it
# (a cross build for Windows) has none of them.
if(NOT TARGET BrimsoltTableCore)
    return()
endif()
file(GLOB BRIMSOLT_TABLE_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tables/*.cpp")
add_executable(BrimsoltTableTests ${BRIMSOLT_TABLE_TEST_SOURCES} "${CMAKE_CURRENT_SOURCE_DIR}/unit/TestMain.cpp")
brimsolt_link_shared_code(BrimsoltTableTests)
target_link_libraries(BrimsoltTableTests PRIVATE BrimsoltTableCore GTest::gtest)
target_compile_definitions(BrimsoltTableTests PRIVATE
    BRIMSOLT_TABLE_REPORT_DEFAULT_DIR="${CMAKE_BINARY_DIR}/test-artefacts/tables")
gtest_discover_tests(BrimsoltTableTests DISCOVERY_TIMEOUT 60 TEST_FILTER "-TableQuality.*" PROPERTIES LABELS tables)
# The quality comparison renders the six sample rates on six threads, and the generator fits on
# six: ctest counts them as six tests' worth of processors when it runs tests side by side.
gtest_discover_tests(BrimsoltTableTests DISCOVERY_TIMEOUT 60 TEST_FILTER "TableQuality.*"
    PROPERTIES LABELS tables PROCESSORS 6)

add_test(NAME TablesEqualAFreshGeneratorRun
    COMMAND "${CMAKE_COMMAND}"
        -DGENERATOR=$<TARGET_FILE:BrimsoltTableGen>
        -DFRESH=${CMAKE_BINARY_DIR}/test-artefacts/tables-fresh
        -DCOMMITTED=${PROJECT_SOURCE_DIR}/resources
        -P "${PROJECT_SOURCE_DIR}/tools/tablegen/CompareTables.cmake")
set_tests_properties(TablesEqualAFreshGeneratorRun PROPERTIES LABELS tables TIMEOUT 600 PROCESSORS 6)
