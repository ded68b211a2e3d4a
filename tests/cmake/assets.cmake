# The committed artwork must be exactly what its generator makes from the sources in tools/artwork.
find_program(BRIMSOLT_PYTHON3 python3)
if(BRIMSOLT_PYTHON3 AND EXISTS "${PROJECT_SOURCE_DIR}/tools/artwork/check.sh")
    add_test(NAME ArtworkIsReproducible COMMAND sh "${PROJECT_SOURCE_DIR}/tools/artwork/check.sh")
    set_tests_properties(ArtworkIsReproducible PROPERTIES LABELS assets)
endif()
