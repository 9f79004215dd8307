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
endfunction()
