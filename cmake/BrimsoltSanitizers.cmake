# Sanitizer trees instrument every target, the framework included, so that reports point at real code.
if(BRIMSOLT_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -g -O1 -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(BRIMSOLT_SANITIZE STREQUAL "fuzzer")
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "The fuzzer tree needs clang (CXX=clang++-14)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -g -O1 -fno-omit-frame-pointer)
    # The tree also runs the unit and integration tests. The plug-in module is linked with
    # --no-undefined, and clang keeps the sanitizer runtime out of shared objects, so every target
    # links the shared runtime and finds it through an rpath.
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-resource-dir
                    OUTPUT_VARIABLE BRIMSOLT_CLANG_RESOURCE_DIR OUTPUT_STRIP_TRAILING_WHITESPACE)
    add_link_options(-fsanitize=address,undefined -shared-libsan "-Wl,-rpath,${BRIMSOLT_CLANG_RESOURCE_DIR}/lib/linux")
elseif(NOT BRIMSOLT_SANITIZE STREQUAL "")
    message(FATAL_ERROR "Unknown BRIMSOLT_SANITIZE value '${BRIMSOLT_SANITIZE}'")
endif()
