# Adds a null-name guard to the generated getNamedResourceOriginalFilename (cmake -P script).
file(READ "${GENERATED_FILE}" source)

set(guard "if (resourceNameUTF8 == nullptr)\n        return nullptr;\n\n    ")
set(loop "for (unsigned int i = 0; i < (sizeof (namedResourceList) / sizeof (namedResourceList[0])); ++i)")

string(FIND "${source}" "${guard}${loop}" guarded)
if(guarded GREATER_EQUAL 0)
    return()
endif()

string(FIND "${source}" "${loop}" position)
if(position LESS 0)
    message(FATAL_ERROR "Unexpected resource lookup in ${GENERATED_FILE}: check the null-name guard")
endif()

string(REPLACE "${loop}" "${guard}${loop}" source "${source}")
file(WRITE "${GENERATED_FILE}" "${source}")
