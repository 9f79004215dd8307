# How the program is linked so that the dynamic loader does less before `main`.
#
# pictavo_startup_link(<target>)
#   The loader resolves every symbol a start binds (some forty thousand, most of them Qt's, the
#   C++ runtime's and the C library's) by asking each loaded library in turn, in the order the
#   program names them and then their own dependencies, until one defines it. Linked as usual,
#   the program names its thirty-odd direct libraries in the order the build's static libraries
#   happen to list them, Qt's Widgets, Gui and Core near the end, so that most look-ups first
#   ask some sixty libraries that do not define the symbol. Named first, in the order any Qt
#   program names them (Qt, then the C++ runtime, libm, libgcc_s and the C library), most
#   look-ups end at one of the first few. The libraries are needed in any case; which library's
#   definition wins is what it is in a plain Qt program. libm and the C library are named by
#   their files: `-lm` and `-lc` find the toolchain's linker scripts (libm.so, libc.so), whose
#   libraries lld names where the driver's own -lm and -lc come, at the end.
include_guard(GLOBAL)

function(pictavo_startup_link target)
    find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets)
    target_link_options(${target} PRIVATE
        "LINKER:--push-state,--no-as-needed"
        $<TARGET_FILE:Qt6::Widgets> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Core>
        -lstdc++ -l:libm.so.6 -lgcc_s -l:libc.so.6
        "LINKER:--pop-state")
    pictavo_packed_relocations(${target})
endfunction()

# pictavo_packed_relocations(<target>)
#   Most of the loader's relative relocations (some 12,000: the program's own vtables, type
#   information and tables of pointers, moved to where the program was loaded) are consecutive
#   words; packed as DT_RELR they take 4 KB instead of 300 KB, which the loader reads at every
#   start and which then stays resident. lld writes them from version 15 on (Debian 12's lld is
#   14; its lld-19 package is the newer one) and glibc reads them from 2.36 on. Where either is
#   missing the program is linked as before. The compiler driver finds its `ld.lld` first in
#   the folder -B names: there the newer lld stands in for the program's link only.
function(pictavo_packed_relocations target)
    if(NOT PICTAVO_LLD_PROGRAM)
        return()
    endif()
    find_program(PICTAVO_RELR_LLD NAMES ld.lld-19 ld.lld-18 ld.lld-17 ld.lld-16 ld.lld-15
                 DOC "An lld of version 15 or later, for the program's packed relocations")
    execute_process(COMMAND getconf GNU_LIBC_VERSION OUTPUT_VARIABLE libc
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    string(REGEX MATCH "[0-9]+\\.[0-9]+" libcVersion "${libc}")
    if(NOT PICTAVO_RELR_LLD OR NOT libcVersion OR libcVersion VERSION_LESS 2.36)
        message(STATUS "The program's relative relocations are not packed (needs lld 15 or "
                       "later and glibc 2.36 or later)")
        return()
    endif()
    set(folder ${CMAKE_BINARY_DIR}/relr-linker)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${PICTAVO_RELR_LLD} ${folder}/ld.lld SYMBOLIC)
    target_link_options(${target} PRIVATE -B${folder}/ "LINKER:-z,pack-relative-relocs")
endfunction()
