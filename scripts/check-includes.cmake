# Checks two rules of the includes:
#
# 1. The lower folders of Classes/ include one way:
#      Utilities   no other Classes folder
#      Catalogue   Utilities
#      Services    Utilities, Catalogue
#      Processing  Utilities, Catalogue, Services
#    and none of them Shell or a screen folder.
# 2. A Platform header is named from the Platform folder ("Platform/Services/PhotoLibrary.h"),
#    in every tree, so that it never reads like Classes/Services; only a header beside the
#    including file may go by its bare name.
#
# Each quoted include is found as the compiler finds it (beside the file, then on the include
# path of the file's tree) and judged by where it lands.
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

# The include path of each tree, in the build's order; the repository itself is there for the
# Platform headers.
set(trees Classes LocalService Platform tests bench fuzz Resources)
set(roots_Classes Classes .)
set(roots_LocalService LocalService .)
set(roots_Platform .)
set(roots_tests tests/support Classes LocalService .)
set(roots_bench tests/support Classes LocalService .)
set(roots_fuzz tests/support Classes LocalService .)
set(roots_Resources Classes LocalService .)

set(violations 0)

function(report text)
    message(NOTICE "${text}")
    math(EXPR count "${violations} + 1")
    set(violations ${count} PARENT_SCOPE)
endfunction()

# Sets ${out} to the file an include of a tree's file names, found as the compiler finds it,
# relative to the repository; "" when it is not in the repository.
function(resolve_include out tree from name)
    get_filename_component(dir "${from}" DIRECTORY)
    set(places "${dir}")
    foreach(root IN LISTS roots_${tree})
        list(APPEND places "${SOURCE_DIR}/${root}")
    endforeach()
    foreach(place IN LISTS places)
        if(EXISTS "${place}/${name}" AND NOT IS_DIRECTORY "${place}/${name}")
            get_filename_component(found "${place}/${name}" ABSOLUTE)
            file(RELATIVE_PATH found "${SOURCE_DIR}" "${found}")
            set(${out} "${found}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${out} "" PARENT_SCOPE)
endfunction()

foreach(tree IN LISTS trees)
    file(GLOB_RECURSE sources "${SOURCE_DIR}/${tree}/*.h" "${SOURCE_DIR}/${tree}/*.cpp")
    list(SORT sources)
    foreach(source IN LISTS sources)
        file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
        set(folder "")
        if(shown MATCHES "^Classes/([^/]+)/")
            set(folder "${CMAKE_MATCH_1}")
        endif()
        file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" name
                   "${line}")
            resolve_include(target ${tree} "${source}" "${name}")

            # 2: a Platform header reached by another name than its own from the Platform
            # folder, or named as it is inside Platform ("Core/Bundle.h"), which no longer
            # resolves.
            get_filename_component(beside "${source}" DIRECTORY)
            if(name MATCHES "^Platform/" OR (NOT name MATCHES "/" AND EXISTS "${beside}/${name}"))
                # Named from the Platform folder, or a header beside the file.
            elseif(target MATCHES "^Platform/")
                report("${shown}: includes \"${name}\", a Platform header: write \"${target}\"")
            elseif(NOT target AND EXISTS "${SOURCE_DIR}/Platform/${name}")
                report("${shown}: includes \"${name}\", a Platform header: \
write \"Platform/${name}\"")
            endif()

            # 1: the folders a lower Classes folder may reach.
            if(folder IN_LIST lower_folders AND target MATCHES "^Classes/([^/]+)/")
                set(reached "${CMAKE_MATCH_1}")
                if(NOT reached IN_LIST allowed_${folder})
                    list(JOIN allowed_${folder} ", " allowed)
                    report("${shown}: includes \"${name}\" (${target}), \
but ${folder} may include only ${allowed} of Classes")
                endif()
            endif()
        endforeach()
    endforeach()
endforeach()

if(violations GREATER 0)
    message(FATAL_ERROR "${violations} include(s) against the rules above")
endif()
message(STATUS "Includes keep the lower Classes folders one way and name Platform headers "
               "from the Platform folder")
