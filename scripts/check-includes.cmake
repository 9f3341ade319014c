# Checks that the lower folders of Classes/ include one way:
#   Utilities   no other Classes folder
#   Catalogue   Utilities
#   Services    Utilities, Catalogue
#   Processing  Utilities, Catalogue, Services
# and none of them Shell or a screen folder. Each quoted include is found as the compiler
# finds it (beside the file, then on the include path) and judged by the folder it lands in.
#
#   cmake -DSOURCE_DIR=<repository> -P scripts/check-includes.cmake
#
# Prints every include the rules forbid and fails when there is one.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
    get_filename_component(SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

set(lower_folders Utilities Catalogue Services Processing)
set(allowed_Utilities Utilities)
set(allowed_Catalogue Utilities Catalogue)
set(allowed_Services Utilities Catalogue Services)
set(allowed_Processing Utilities Catalogue Services Processing)

# The include path of the Classes files, in the build's order.
set(classes_roots "${SOURCE_DIR}/Classes" "${SOURCE_DIR}/Platform")

# Sets ${out} to the file an include names, found as the compiler finds it, or to "".
function(resolve_include out from name)
    get_filename_component(dir "${from}" DIRECTORY)
    foreach(root IN ITEMS "${dir}" ${classes_roots})
        if(EXISTS "${root}/${name}" AND NOT IS_DIRECTORY "${root}/${name}")
            get_filename_component(found "${root}/${name}" ABSOLUTE)
            set(${out} "${found}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${out} "" PARENT_SCOPE)
endfunction()

set(violations 0)
foreach(folder IN LISTS lower_folders)
    file(GLOB_RECURSE sources "${SOURCE_DIR}/Classes/${folder}/*.h"
         "${SOURCE_DIR}/Classes/${folder}/*.cpp")
    list(SORT sources)
    foreach(source IN LISTS sources)
        file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
        file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" name
                   "${line}")
            resolve_include(target "${source}" "${name}")
            if(NOT target)
                continue()
            endif()
            file(RELATIVE_PATH inside "${SOURCE_DIR}/Classes" "${target}")
            if(inside MATCHES "^\\.\\./")
                continue()
            endif()
            string(REGEX MATCH "^[^/]+" reached "${inside}")
            if(inside STREQUAL reached)
                # A file at the top of Classes/ (main.cpp) belongs to no folder.
                set(reached "Classes/${inside}")
            endif()
            if(NOT reached IN_LIST allowed_${folder})
                list(JOIN allowed_${folder} ", " allowed)
                message(NOTICE "${shown}: includes \"${name}\" (Classes/${inside}); "
                        "${folder} may include only ${allowed} of Classes")
                math(EXPR violations "${violations} + 1")
            endif()
        endforeach()
    endforeach()
endforeach()

if(violations GREATER 0)
    message(FATAL_ERROR "${violations} include(s) against the folders' one-way order")
endif()
message(STATUS "Includes of the lower Classes folders keep their one-way order")
