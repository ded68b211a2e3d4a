# Checks a Windows module (cmake -P, with -DMODULE=<dll> -DOBJDUMP=<objdump>): it must import only
# DLLs that every Windows installation has (no MinGW runtime beside it) and export the VST3 entry
# points GetPluginFactory, InitDll and ExitDll.
cmake_minimum_required(VERSION 3.22)
set(system_dlls
    advapi32 comctl32 comdlg32 crypt32 d2d1 d3d11 dwmapi dwrite dxgi gdi32 imm32 kernel32 msvcrt ole32
    oleaut32 opengl32 setupapi shell32 shlwapi ucrtbase user32 uxtheme version wininet winmm ws2_32 wsock32)

execute_process(COMMAND "${OBJDUMP}" -p "${MODULE}" OUTPUT_VARIABLE dump RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${MODULE} failed")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
set(foreign "")
foreach(line IN LISTS imports)
    string(REGEX REPLACE "DLL Name: ([^ \n]+)\\.[dD][lL][lL].*" "\\1" name "${line}")
    string(TOLOWER "${name}" name)
    if(NOT name IN_LIST system_dlls AND NOT name MATCHES "^api-ms-win-")
        list(APPEND foreign "${name}")
    endif()
endforeach()
message(STATUS "imports: ${imports}")
if(foreign)
    message(FATAL_ERROR "${MODULE} imports DLLs that are not part of Windows: ${foreign}")
endif()

foreach(entry GetPluginFactory InitDll ExitDll)
    if(NOT dump MATCHES "\\] ${entry}\n")
        message(FATAL_ERROR "${MODULE} does not export ${entry}")
    endif()
endforeach()
