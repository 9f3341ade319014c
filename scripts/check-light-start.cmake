# Fails when a program needs QtWebEngine or Qt Multimedia at its start: those libraries cost a
# start tens of milliseconds before main() and are loaded with the platform's plugins when first
# used. Reads each program's NEEDED entries with objdump.
#
#   cmake -DOBJDUMP=<objdump> -DPROGRAMS="<program>;<program>" -P scripts/check-light-start.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT OBJDUMP OR NOT PROGRAMS)
    message(FATAL_ERROR "usage: cmake -DOBJDUMP=<objdump> -DPROGRAMS=<programs> -P ${CMAKE_CURRENT_LIST_FILE}")
endif()

set(heavy "")
foreach(program IN LISTS PROGRAMS)
    if(NOT EXISTS "${program}")
        message(FATAL_ERROR "${program} is not built")
    endif()
    execute_process(COMMAND "${OBJDUMP}" -p "${program}" OUTPUT_VARIABLE headers
                    RESULT_VARIABLE status ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${OBJDUMP} cannot read ${program}: ${errors}")
    endif()
    string(REGEX MATCHALL "NEEDED +[^\n]+" needed "${headers}")
    if(NOT needed)
        message(FATAL_ERROR "${program} names no libraries it needs: not a dynamic program?")
    endif()
    foreach(entry IN LISTS needed)
        if(entry MATCHES "libQt6(WebEngine|Multimedia)[^ ]*")
            list(APPEND heavy "${program}: ${CMAKE_MATCH_0}")
        endif()
    endforeach()
endforeach()

if(heavy)
    list(JOIN heavy "\n  " lines)
    message(FATAL_ERROR "loaded at start, though only plugins should load them:\n  ${lines}")
endif()
message(STATUS "no program needs QtWebEngine or Qt Multimedia at its start")
