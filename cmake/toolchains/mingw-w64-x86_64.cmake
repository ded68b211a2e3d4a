# Cross build for Windows x86-64 with MinGW-w64 (Debian: g++-mingw-w64-x86-64-posix, posix threads).
# Use: cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake \
#          -DBRIMSOLT_JUCE_SOURCE_DIR=/path/to/JUCE-7
# The executables run here through Wine (CMAKE_CROSSCOMPILING_EMULATOR), so ctest runs the tests.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BRIMSOLT_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BRIMSOLT_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BRIMSOLT_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${BRIMSOLT_MINGW_PREFIX}-windres)
# The target's pkg-config (mingw-w64-tools) sees only packages built for MinGW, never the host's.
set(PKG_CONFIG_EXECUTABLE ${BRIMSOLT_MINGW_PREFIX}-pkg-config CACHE FILEPATH "pkg-config for the target")

set(CMAKE_FIND_ROOT_PATH /usr/${BRIMSOLT_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Wine runs the cross-built programs (test discovery and ctest). WINEPREFIX comes from the caller's
# environment; WINEDEBUG=-all keeps Wine's own messages out of the test output.
find_program(BRIMSOLT_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(BRIMSOLT_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDEBUG=-all ${BRIMSOLT_WINE})
endif()
