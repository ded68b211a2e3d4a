# Warnings: a clean build prints none. Our own code is compiled with the framework's recommended
# warning flags and has no warnings; CI turns them into errors with BRIMSOLT_WARNINGS_AS_ERRORS.
# The framework's own sources, compiled into our targets, stay as they are, and two of their
# warnings are silenced for those files only: with JUCE 7, GCC 12's -Wdangling-pointer in
# juce_ListenerList.h (a local iterator registered for the length of a call and removed before
# it returns, a false positive); with JUCE 8, -Wmultichar in the VST3 SDK's four-character
# chunk ids.
option(BRIMSOLT_WARNINGS_AS_ERRORS "Treat warnings in the project's own sources as errors" OFF)

# Every target defined in `directory` and in the folders below it.
function(_brimsolt_targets_below directory out)
    get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)

    foreach(subdirectory IN LISTS subdirectories)
        _brimsolt_targets_below("${subdirectory}" below)
        list(APPEND targets ${below})
    endforeach()

    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Call once, after every target exists: the framework's module sources lose the two warnings
# above, and with BRIMSOLT_WARNINGS_AS_ERRORS the project's own C++ sources (not the
# framework's, not generated files) fail on any warning.
function(brimsolt_apply_warning_policy)
    file(GLOB framework_sources "${JUCE_MODULES_DIR}/*/*.cpp" "${JUCE_MODULES_DIR}/*/*.mm")
    _brimsolt_targets_below("${PROJECT_SOURCE_DIR}" targets)

    if(MSVC)
        set(as_errors /WX)
    else()
        set(as_errors -Werror)
    endif()

    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
            continue()
        endif()

        set_property(SOURCE ${framework_sources} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS
            $<$<CXX_COMPILER_ID:GNU>:-Wno-dangling-pointer> $<$<NOT:$<CXX_COMPILER_ID:MSVC>>:-Wno-multichar>)

        if(NOT BRIMSOLT_WARNINGS_AS_ERRORS)
            continue()
        endif()

        get_target_property(sources ${target} SOURCES)
        get_target_property(target_directory ${target} SOURCE_DIR)
        set(own_sources "")

        foreach(source IN LISTS sources)
            get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${target_directory}")
            string(FIND "${path}" "${PROJECT_SOURCE_DIR}/" in_project)
            string(FIND "${path}" "${PROJECT_BINARY_DIR}/" in_build)
            set(in_framework -1)
            if(BRIMSOLT_JUCE_SOURCE_DIR)
                get_filename_component(framework_dir "${BRIMSOLT_JUCE_SOURCE_DIR}" ABSOLUTE)
                string(FIND "${path}" "${framework_dir}/" in_framework)
            endif()
            if(in_project EQUAL 0 AND NOT in_build EQUAL 0 AND NOT in_framework EQUAL 0 AND path MATCHES "\\.(c|cc|cpp|mm)$")
                list(APPEND own_sources "${path}")
            endif()
        endforeach()

        if(own_sources)
            set_property(SOURCE ${own_sources} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS ${as_errors})
        endif()
    endforeach()
endfunction()
