# Runs the generator into a fresh folder and checks that every table equals the committed one byte
# for byte. Called by ctest as: cmake -DGENERATOR=... -DFRESH=... -DCOMMITTED=... -P CompareTables.cmake
file(REMOVE_RECURSE "${FRESH}")
execute_process(COMMAND "${GENERATOR}" --quiet "${FRESH}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the generator failed: ${status}")
endif()
foreach(table filter.bin volume.bin latency.bin)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${FRESH}/${table}" "${COMMITTED}/${table}"
                    RESULT_VARIABLE different)
    if(different)
        message(FATAL_ERROR "${table} differs from a fresh run of the generator; renew it with "
                            "BrimsoltTableGen resources/")
    endif()
    message(STATUS "${table} equals a fresh run")
endforeach()
