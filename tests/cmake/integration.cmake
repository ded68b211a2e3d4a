# Integration tests: load the built VST3 bundle through our own host code, exactly as a host does.
set(BRIMSOLT_VST3_BUNDLE "$<TARGET_FILE_DIR:Brimsolt_VST3>/../..")

file(GLOB BRIMSOLT_INTEGRATION_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/integration/*.cpp")
add_executable(BrimsoltIntegrationTests ${BRIMSOLT_INTEGRATION_TEST_SOURCES})
brimsolt_link_compiled_juce(BrimsoltIntegrationTests BrimsoltHostKit)
target_include_directories(BrimsoltIntegrationTests PRIVATE "${PROJECT_SOURCE_DIR}/tools/host" "${PROJECT_SOURCE_DIR}/tests/support")
target_link_libraries(BrimsoltIntegrationTests PRIVATE GTest::gtest)
if(WIN32)
    # The editor window test asks DXGI whether the display reports vertical blanks.
    target_link_libraries(BrimsoltIntegrationTests PRIVATE dxgi)
endif()
target_compile_definitions(BrimsoltIntegrationTests PRIVATE
    BRIMSOLT_VST3_BUNDLE="${BRIMSOLT_VST3_BUNDLE}"
    BRIMSOLT_HOST_TOOL="$<TARGET_FILE:brimsolt-host>"
    BRIMSOLT_TEST_ARTEFACTS_DIR="${CMAKE_BINARY_DIR}/test-artefacts")
add_dependencies(BrimsoltIntegrationTests Brimsolt_VST3 brimsolt-host)
gtest_discover_tests(BrimsoltIntegrationTests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS integration)

# The plug-in's shared object must not need any symbol that nothing provides; a Windows DLL must
# import only Windows' own DLLs and export the VST3 entry points.
if(WIN32)
    if(CMAKE_OBJDUMP)
        add_test(NAME PluginImportsOnlySystemLibraries
            COMMAND "${CMAKE_COMMAND}" -DMODULE=$<TARGET_FILE:Brimsolt_VST3> -DOBJDUMP=${CMAKE_OBJDUMP}
                    -P "${PROJECT_SOURCE_DIR}/cmake/CheckWindowsModule.cmake")
        set_tests_properties(PluginImportsOnlySystemLibraries PROPERTIES LABELS integration)
    endif()
else()
    add_test(NAME PluginHasNoUnresolvedSymbols
        COMMAND sh -c "! ldd -r \"$<TARGET_FILE:Brimsolt_VST3>\" 2>&1 | grep -E 'undefined symbol|not found'")
    set_tests_properties(PluginHasNoUnresolvedSymbols PROPERTIES LABELS integration)
endif()
