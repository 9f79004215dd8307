# How the program's code and read-only data are laid out so that what a start reads lies together.
#
# pictavo_startup_layout(<target>)
#   Compiled with a section per function (PICTAVO_FUNCTION_SECTIONS, the top CMakeLists.txt),
#   the code can be placed in any order; linked in the order of the object files, the few
#   thousand functions a start runs are spread over all of the program's 13 MB of code, and the
#   kernel, which maps the 64 KB around every page that faults, keeps most of it resident. lld
#   places the functions cmake/startup-order.txt names first, in its order (a bare start's, its
#   static initialisers among them, then those a picture's first frame adds), and the rest after
#   them in the usual order, the compiler's cold parts (.text.unlikely) among them.
#
#   The read-only data likewise (PICTAVO_DATA_SECTIONS): a bare start reads a few dozen of the
#   program's tables, string pools and compiled-in resources, spread over its 1.5 MB of .rodata
#   among those of every other feature and language. cmake/startup-data-order.txt names them
#   (scripts/startup-data-order makes it from the pages a start reads); lld places them first in
#   .rodata, in its order, and the rest after them. Data that has no symbol of its own (string
#   literals, merged across the program) stays where the link puts it.
#
#   The lists are made by scripts/startup-order and scripts/startup-data-order from the program
#   as it runs; names they hold that the program no longer has are passed over without a word,
#   so a stale list lays the program out less well and changes nothing else. Without a code
#   list, lld is told to gather the start-up and cold code by the sections the compiler names
#   for them (.text.startup, .text.unlikely), as GNU ld does by itself; GNU ld has no ordering
#   list, and there the order is its usual one.
# The list's place is set in every folder that includes this file (the tests read it too).
set(PICTAVO_STARTUP_ORDER ${CMAKE_CURRENT_LIST_DIR}/startup-order.txt)
set(PICTAVO_STARTUP_DATA_ORDER ${CMAKE_CURRENT_LIST_DIR}/startup-data-order.txt)
include_guard(GLOBAL)

# lld takes one ordering list: the code's and the data's, one after the other, written into the
# build folder whenever either changes (and only then, so that an unchanged pair relinks nothing).
function(pictavo_startup_ordering_list out)
    set(lists)
    foreach(list IN ITEMS ${PICTAVO_STARTUP_ORDER} ${PICTAVO_STARTUP_DATA_ORDER})
        if(EXISTS ${list})
            list(APPEND lists ${list})
        endif()
    endforeach()
    if(NOT lists)
        set(${out} "" PARENT_SCOPE)
        return()
    endif()
    set(text "")
    foreach(list IN LISTS lists)
        file(READ ${list} part)
        string(APPEND text "${part}\n")
    endforeach()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${lists})
    set(combined ${CMAKE_BINARY_DIR}/startup-layout-order.txt)
    file(WRITE ${combined}.new "${text}")
    configure_file(${combined}.new ${combined} COPYONLY)
    set(${out} ${combined} PARENT_SCOPE)
endfunction()

function(pictavo_startup_layout target)
    if(NOT PICTAVO_LLD_PROGRAM)
        return()
    endif()
    if(NOT EXISTS ${PICTAVO_STARTUP_ORDER})
        target_link_options(${target} PRIVATE "LINKER:-z,keep-text-section-prefix")
    endif()
    pictavo_startup_ordering_list(order)
    if(NOT order)
        return()
    endif()
    # Kept apart, the start-up code's own output section (with the cold code's beside it)
    # would be resident besides the ordered stretch; merged, its functions join the list's.
    target_link_options(${target} PRIVATE
        "LINKER:--symbol-ordering-file=${order}"
        "LINKER:--no-warn-symbol-ordering")
    # A remade list relinks the program.
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${order})
endfunction()
