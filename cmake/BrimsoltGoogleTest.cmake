# GoogleTest for the tests: the installed package, or, in a cross build where none is installed for
# the target, compiled from the sources that Debian's googletest package puts in /usr/src/googletest.
# Either way the tests link GTest::gtest and GTest::gmock.
find_package(GTest QUIET)

if(NOT GTest_FOUND AND CMAKE_CROSSCOMPILING)
    set(BRIMSOLT_GOOGLETEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH
        "GoogleTest sources compiled for the target when no GTest package is found (cross builds)")
    if(NOT EXISTS "${BRIMSOLT_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt")
        message(FATAL_ERROR "No GTest package for the target and no GoogleTest sources in "
                            "${BRIMSOLT_GOOGLETEST_SOURCE_DIR} (Debian: googletest)")
    endif()
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
    add_subdirectory("${BRIMSOLT_GOOGLETEST_SOURCE_DIR}" googletest EXCLUDE_FROM_ALL)
    foreach(library gtest gmock)
        if(NOT TARGET GTest::${library})
            add_library(GTest::${library} ALIAS ${library})
        endif()
    endforeach()
    include(GoogleTest)
else()
    find_package(GTest REQUIRED)
endif()
