# Run by ctest (cmake -P style, through the TEST_INCLUDE_FILES that pictavo_tests sets): lists the
# GoogleTest binary's tests and registers one ctest entry per four test suites, named
# "<label>/<Suite1>+<label>/<Suite2>+...", so that the suites' tests share one process and its
# start-up (loading some 200 shared libraries, a QApplication, fonts, a temporary home: about
# half a second of processor time) instead of paying it once per suite. `ctest -R
# editor/FramingInspector` still finds a suite's entry.
#
# Each entry writes GoogleTest's XML report to <XML_DIR>/<entry name, "/" as "_">.xml;
# scripts/test reads those reports to count and name the single tests. Suites named in ALONE
# (tests that need a process of their own) get one entry per test, "<label>/<Suite>.<Test>".
#
# Inputs: EXECUTABLE, WORKING_DIR, LABEL, XML_DIR, ALONE (a ;-list), TESTS_FILE, TIMEOUT (for the
# listing, in seconds), SETTINGS_FILE (the file that set these: a change to it lists again).

function(pictavo_suites_write)
    execute_process(COMMAND "${EXECUTABLE}" --gtest_list_tests
                    WORKING_DIRECTORY "${WORKING_DIR}"
                    TIMEOUT ${TIMEOUT}
                    OUTPUT_VARIABLE listing
                    ERROR_VARIABLE listingErrors
                    RESULT_VARIABLE listingResult)
    if(NOT listingResult EQUAL 0)
        # An entry that fails and says why, instead of a silently smaller test run.
        file(WRITE "${TESTS_FILE}"
             "add_test([==[${LABEL}/LISTING_FAILED]==] sh -c [==[echo 'cannot list the tests of ${EXECUTABLE}: ${listingResult}'; exit 1]==])\n"
             "set_tests_properties([==[${LABEL}/LISTING_FAILED]==] PROPERTIES LABELS [==[${LABEL}]==])\n")
        return()
    endif()

    string(REPLACE ";" "\\;" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    set(content "")
    set(suite "")
    # The suites waiting for their shared entry.
    set(pendingNames "")
    set(pendingFilters "")
    set(pendingCount 0)
    foreach(line IN LISTS lines)
        if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
            set(suite "${CMAKE_MATCH_1}")
            # (No IN_LIST: ctest reads this file under the old policies.)
            list(FIND ALONE "${suite}" aloneAt)
            set(perTest FALSE)
            if(aloneAt GREATER -1)
                set(perTest TRUE)
            endif()
            if(NOT perTest)
                if(pendingCount EQUAL 0)
                    set(pendingNames "${LABEL}/${suite}")
                    set(pendingFilters "${suite}.*")
                else()
                    string(APPEND pendingNames "+${LABEL}/${suite}")
                    string(APPEND pendingFilters ":${suite}.*")
                endif()
                math(EXPR pendingCount "${pendingCount} + 1")
                if(pendingCount EQUAL ${SUITES_PER_ENTRY})
                    _pictavo_suites_flush()
                endif()
            endif()
        elseif(suite AND perTest AND line MATCHES "^  ([^ ]+)")
            set(test "${CMAKE_MATCH_1}")
            if(NOT test MATCHES "^DISABLED_" AND NOT suite MATCHES "^DISABLED_")
                set(filter "${suite}.${test}")
                set(name "${LABEL}/${suite}.${test}")
                _pictavo_suites_entry()
            endif()
        endif()
    endforeach()
    _pictavo_suites_flush()
    file(WRITE "${TESTS_FILE}" "${content}")
endfunction()

# Suites in one entry: more would save little more start-up, and a failing suite's entry also
# names its neighbours.
set(SUITES_PER_ENTRY 4)

# Appends the entry for the suites waiting for one, if any.
macro(_pictavo_suites_flush)
    if(pendingCount GREATER 0)
        set(name "${pendingNames}")
        set(filter "${pendingFilters}")
        _pictavo_suites_entry()
        set(pendingCount 0)
    endif()
endmacro()

# Appends the entry `name` running the tests that `filter` selects to `content`.
macro(_pictavo_suites_entry)
    string(REPLACE "/" "_" xmlName "${name}")
    string(APPEND content
        "add_test([==[${name}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${filter}]==] "
        "[==[--gtest_output=xml:${XML_DIR}/${xmlName}.xml]==])\n"
        "set_tests_properties([==[${name}]==] PROPERTIES LABELS [==[${LABEL}]==] "
        "WORKING_DIRECTORY [==[${WORKING_DIR}]==])\n")
    list(FIND SERIAL "${suite}" serialAt)
    if(serialAt GREATER -1)
        string(APPEND content "set_tests_properties([==[${name}]==] PROPERTIES RUN_SERIAL TRUE)\n")
    endif()
endmacro()

if(EXISTS "${EXECUTABLE}")
    if(NOT EXISTS "${TESTS_FILE}" OR NOT "${TESTS_FILE}" IS_NEWER_THAN "${EXECUTABLE}"
       OR NOT "${TESTS_FILE}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}"
       OR NOT "${TESTS_FILE}" IS_NEWER_THAN "${SETTINGS_FILE}")
        pictavo_suites_write()
    endif()
    include("${TESTS_FILE}")
else()
    add_test("${LABEL}/NOT_BUILT" "${EXECUTABLE}")
    set_tests_properties("${LABEL}/NOT_BUILT" PROPERTIES LABELS "${LABEL}")
endif()
