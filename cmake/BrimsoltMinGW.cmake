# Windows builds with MinGW-w64: the plug-in DLL and every executable link the C++ runtime, libgcc
# and winpthreads statically, so the DLL imports only system DLLs and a host needs nothing beside it.
# Test discovery of a cross build runs when ctest runs (through the emulator), not while building.
if(MINGW)
    add_link_options(-static)
endif()

if(CMAKE_CROSSCOMPILING)
    set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()
