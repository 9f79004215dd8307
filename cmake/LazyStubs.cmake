# cmake -DNM=<nm> -DPROGRAM=<program linked as usual> -DLIBRARIES=<name|file|soname;...>
#       -DOUTPUT=<stubs.cpp> -P LazyStubs.cmake
#   Writes the x86-64 stubs through which the program calls the libraries it opens on first use
#   (see LazyLibraries.cmake): one stub for every function PROGRAM imports from one of LIBRARIES,
#   as nm reads both. A stub is a jump through its slot; the slot first holds the stub's binder,
#   which hands the function's record (its slot, its name and its library's soname) to
#   pictavo_lazy_trampoline (src/platform/LazyLibrary.cpp), and the trampoline jumps on to the
#   function once it is bound. The stubs are hidden: no library the program loads binds to them.
#   A variable or a vtable the program takes from one of the libraries cannot wait for a first
#   call: the script stops the build and names it. OUTPUT is rewritten only when it changes.
foreach(required NM PROGRAM LIBRARIES OUTPUT)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "LazyStubs.cmake needs -D${required}=...")
    endif()
endforeach()

function(read_symbols file options into)
    execute_process(COMMAND ${NM} -D ${options} ${file}
                    OUTPUT_VARIABLE text ERROR_VARIABLE errors RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "nm cannot read ${file}: ${errors}")
    endif()
    string(REPLACE "\n" ";" lines "${text}")
    set(${into} "${lines}" PARENT_SCOPE)
endfunction()

# What the program imports, without the version tag.
read_symbols(${PROGRAM} --undefined-only imported)
foreach(line IN LISTS imported)
    if(line MATCHES "^ *[Uw] +([^@ ]+)")
        set(wanted_${CMAKE_MATCH_1} ON)
    endif()
endforeach()

set(stubs "")
set(records "")
set(names "")
set(count 0)
set(problems "")
set(library_index 0)
foreach(entry IN LISTS LIBRARIES)
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 library)
    list(GET entry 1 file)
    list(GET entry 2 soname)
    read_symbols(${file} --defined-only defined)
    string(APPEND names ".Llibrary${library_index}: .asciz \"${soname}\"\n")
    foreach(line IN LISTS defined)
        if(NOT line MATCHES "^[0-9a-fA-F]* +([A-Za-z]) +([^@ ]+)")
            continue()
        endif()
        set(kind ${CMAKE_MATCH_1})
        set(symbol ${CMAKE_MATCH_2})
        if(NOT wanted_${symbol} OR bound_${symbol})
            continue()
        endif()
        set(bound_${symbol} ON)
        if(NOT kind MATCHES "^[TWi]$")
            string(APPEND problems "  ${symbol} (nm kind ${kind}) from ${library}\n")
            continue()
        endif()
        string(APPEND stubs
            "    .globl ${symbol}\n"
            "    .hidden ${symbol}\n"
            "    .type ${symbol}, @function\n"
            "    .p2align 3\n"
            "${symbol}:\n"
            "    jmp *.Lslot${count}(%rip)\n"
            "    .size ${symbol}, .-${symbol}\n"
            ".Lbind${count}:\n"
            "    leaq .Lrecord${count}(%rip), %r11\n"
            "    jmp pictavo_lazy_trampoline\n")
        string(APPEND records
            ".Lslot${count}: .quad .Lbind${count}\n"
            ".Lrecord${count}: .quad .Lslot${count}, .Lname${count}, .Llibrary${library_index}\n")
        string(APPEND names ".Lname${count}: .asciz \"${symbol}\"\n")
        math(EXPR count "${count} + 1")
    endforeach()
    math(EXPR library_index "${library_index} + 1")
endforeach()

if(problems)
    message(FATAL_ERROR
        "The program takes data, not functions, from libraries it opens on first use; data "
        "cannot wait for a first call (reach it through a function of the library instead, or "
        "link the library as usual):\n${problems}")
endif()

set(text "// Written by cmake/LazyStubs.cmake from what the program imports (${count} functions): do not edit.
// The stubs of the libraries opened on first use; see src/platform/LazyLibrary.h.
asm(R\"(
    .text
${stubs}
    .data
    .p2align 3
${records}
    .section .rodata.str1.1,\"aMS\",@progbits,1
${names}
    .text
)\");
")
file(WRITE ${OUTPUT}.new "${text}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
