# How the program's code is laid out so that what a start runs lies together.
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
#   The list is made by scripts/startup-order from the program as it runs; names it holds that
#   the program no longer has are passed over without a word, so a stale list lays the code out
#   less well and changes nothing else. Without a list, lld is told to gather the start-up and
#   cold code by the sections the compiler names for them (.text.startup, .text.unlikely), as
#   GNU ld does by itself; GNU ld has no ordering list, and there the order is its usual one.
# The list's place is set in every folder that includes this file (the tests read it too).
set(PICTAVO_STARTUP_ORDER ${CMAKE_CURRENT_LIST_DIR}/startup-order.txt)
include_guard(GLOBAL)

function(pictavo_startup_layout target)
    if(NOT PICTAVO_LLD_PROGRAM)
        return()
    endif()
    if(NOT EXISTS ${PICTAVO_STARTUP_ORDER})
        target_link_options(${target} PRIVATE "LINKER:-z,keep-text-section-prefix")
        return()
    endif()
    # Kept apart, the start-up code's own output section (with the cold code's beside it)
    # would be resident besides the ordered stretch; merged, its functions join the list's.
    target_link_options(${target} PRIVATE
        "LINKER:--symbol-ordering-file=${PICTAVO_STARTUP_ORDER}"
        "LINKER:--no-warn-symbol-ordering")
    # A remade list relinks the program.
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PICTAVO_STARTUP_ORDER})
endfunction()
