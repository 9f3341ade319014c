# Checks four rules of the includes:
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
# 3. The files at the root of Classes (the program's start, the roads between the screens) are
#    the top: no folder of Classes includes them.
# 4. No include circle between the folders of Classes: the folders a folder's files include
#    make a graph, and a walk along it never comes back to where it began. The first circle
#    found is printed with one include for each of its steps.
#
# Each quoted include is found as the compiler finds it (beside the file, then on the include
# path of the file's tree) and judged by where it lands.
#
#   cmake -DSOURCE_DIR=<repository> -P scripts/check-includes.cmake
#
# Prints every include the rules forbid (and a circle) and fails when there is one.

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
# The folder graph of rule 4: its folders (graph_folders), the folders each one's files include
# (edges_<folder>) and the first include of each step (via_<folder>_<reached>).
set(graph_folders "")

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

            # 3: the root of Classes is above every folder.
            if(folder AND target MATCHES "^Classes/[^/]+$")
                report("${shown}: includes \"${name}\" (${target}), \
but the root of Classes is the top: no folder of Classes includes it")
            endif()

            # 4: an edge of the folder graph, with the first include that makes it.
            if(folder AND target MATCHES "^Classes/([^/]+)/")
                set(reached "${CMAKE_MATCH_1}")
                if(NOT reached STREQUAL folder AND NOT DEFINED via_${folder}_${reached})
                    set(via_${folder}_${reached} "${shown} includes \"${name}\"")
                    list(APPEND edges_${folder} ${reached})
                    list(APPEND graph_folders ${folder} ${reached})
                endif()
            endif()
        endforeach()
    endforeach()
endforeach()

# 4: a folder none of whose reached folders is left cannot be on a circle; taking such folders
# away until none is left to take leaves only folders that lead into a circle, and from any of
# them the walk along reached folders that are left comes back on itself.
list(REMOVE_DUPLICATES graph_folders)
set(left ${graph_folders})
set(taken TRUE)
while(taken)
    set(taken FALSE)
    foreach(node IN LISTS left)
        set(onward FALSE)
        foreach(next IN LISTS edges_${node})
            if(next IN_LIST left)
                set(onward TRUE)
                break()
            endif()
        endforeach()
        if(NOT onward)
            list(REMOVE_ITEM left ${node})
            set(taken TRUE)
        endif()
    endforeach()
endwhile()
if(left)
    list(GET left 0 node)
    set(path ${node})
    while(TRUE)
        foreach(next IN LISTS edges_${node})
            if(next IN_LIST left)
                set(step ${next})
                break()
            endif()
        endforeach()
        list(FIND path ${step} start)
        if(start GREATER -1)
            break()
        endif()
        list(APPEND path ${step})
        set(node ${step})
    endwhile()
    list(SUBLIST path ${start} -1 circle)
    list(APPEND circle ${step})
    list(JOIN circle " -> " shown)
    set(text "Classes folders include each other in a circle: ${shown}")
    list(LENGTH circle steps)
    math(EXPR last "${steps} - 2")
    foreach(index RANGE 0 ${last})
        math(EXPR following "${index} + 1")
        list(GET circle ${index} from)
        list(GET circle ${following} to)
        string(APPEND text "\n  ${via_${from}_${to}}")
    endforeach()
    report("${text}")
endif()

if(violations GREATER 0)
    message(FATAL_ERROR "${violations} include(s) against the rules above")
endif()
message(STATUS "Includes keep the Classes folders one way, without a circle, and name "
               "Platform headers from the Platform folder")
