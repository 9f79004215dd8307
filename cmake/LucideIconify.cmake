# cmake -DICON_DIR=<folder of Lucide SVGs> -DOUTPUT=<file.json>
#       [-DSYMBOL_TABLE=<symbols.tsv> -DSYMBOLS_OUTPUT=<file.json>] -P LucideIconify.cmake
#   Gathers the bundled Lucide SVG files into one icon set in Iconify's JSON format:
#   {"prefix": "lucide", "width": 24, "height": 24, "icons": {"<name>": {"body": "..."}}}.
#   Each body is the file's drawing wrapped in a group that carries the root element's
#   presentation attributes (fill, stroke, stroke-width, stroke-linecap, stroke-linejoin), so
#   the body alone draws as the file does, with "currentColor" and a rewritable stroke width.
#   With a symbol table (lines "<symbol>\t<icon>", "#" lines are comments), SYMBOLS_OUTPUT gets
#   the same set cut down to the icons the table names: the tray and the HUD, drawn at every
#   start, read some 40 KB instead of unpacking and reading the whole 800 KB.
cmake_policy(SET CMP0057 NEW) # if(IN_LIST) in script mode
file(GLOB svgs "${ICON_DIR}/*.svg")
set(symbolIcons)
if(SYMBOL_TABLE)
    file(STRINGS "${SYMBOL_TABLE}" rows)
    foreach(row IN LISTS rows)
        if(row MATCHES "^#" OR NOT row MATCHES "^[^\t]+\t[ ]*([^\t ]+)[ ]*$")
            continue()
        endif()
        list(APPEND symbolIcons "${CMAKE_MATCH_1}")
    endforeach()
    list(REMOVE_DUPLICATES symbolIcons)
endif()
list(SORT svgs)
# The icons are appended to one string: a list would copy itself whole on every append (thousands
# of icons), and would split a body at any ";".
set(joined "")
set(separator "")
set(symbolsJoined "")
set(symbolsSeparator "")
foreach(svg IN LISTS svgs)
    get_filename_component(name "${svg}" NAME_WE)
    file(READ "${svg}" text)
    string(REGEX REPLACE "<!--[^>]*-->" "" text "${text}")
    string(REGEX MATCH "<svg[^>]*>" root "${text}")
    string(LENGTH "${root}" rootLength)
    string(FIND "${text}" "${root}" rootAt)
    math(EXPR innerAt "${rootAt} + ${rootLength}")
    string(FIND "${text}" "</svg>" endAt REVERSE)
    math(EXPR innerLength "${endAt} - ${innerAt}")
    string(SUBSTRING "${text}" ${innerAt} ${innerLength} inner)
    set(group "<g")
    foreach(attr fill stroke stroke-width stroke-linecap stroke-linejoin)
        if(root MATCHES "[ \t\n]${attr}=\"([^\"]*)\"")
            string(APPEND group " ${attr}=\"${CMAKE_MATCH_1}\"")
        endif()
    endforeach()
    string(APPEND group ">")
    string(REGEX REPLACE "[ \t\r\n]+" " " inner "${inner}")
    string(REGEX REPLACE "> <" "><" inner "${inner}")
    string(STRIP "${inner}" inner)
    set(body "${group}${inner}</g>")
    string(REPLACE "\\" "\\\\" body "${body}")
    string(REPLACE "\"" "\\\"" body "${body}")
    string(APPEND joined "${separator}\"${name}\":{\"body\":\"${body}\"}")
    set(separator ",\n")
    if(name IN_LIST symbolIcons)
        string(APPEND symbolsJoined "${symbolsSeparator}\"${name}\":{\"body\":\"${body}\"}")
        set(symbolsSeparator ",\n")
    endif()
endforeach()
function(write_set output icons)
    file(WRITE "${output}.tmp"
         "{\"prefix\":\"lucide\",\"width\":24,\"height\":24,\"icons\":{\n${icons}\n}}\n")
    file(RENAME "${output}.tmp" "${output}")
endfunction()
write_set("${OUTPUT}" "${joined}")
if(SYMBOLS_OUTPUT)
    write_set("${SYMBOLS_OUTPUT}" "${symbolsJoined}")
endif()
