# pictavo_library(<folder> DEPENDS ... [EXCLUDE <regex>] [PCH <header>...] [MOC])
#   The static library pictavo_<folder>, made of every .cpp under src/<folder> (sub-folders
#   included), so that adding a file needs no edit here. PCH names the heavy headers nearly every
#   file includes: they are parsed once into a precompiled header. MOC runs Qt's meta-object
#   compiler over the folder's headers and sources, for the classes that declare Q_OBJECT: a
#   widget class that is looked up by its type (findChild, qobject_cast) needs its own
#   meta-object, or the look-up matches any object of its nearest Q_OBJECT base.
function(pictavo_library folder)
    cmake_parse_arguments(ARG "MOC" "EXCLUDE" "DEPENDS;PCH" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
    endif()
    if(NOT sources)
        message(STATUS "src/${folder} holds no sources yet")
        return()
    endif()
    if(ARG_MOC)
        # The headers join the sources so that the meta-object compiler sees every Q_OBJECT,
        # also in a header without a .cpp of the same name.
        file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
        if(ARG_EXCLUDE)
            list(FILTER headers EXCLUDE REGEX "${ARG_EXCLUDE}")
        endif()
        list(APPEND sources ${headers})
    endif()
    add_library(pictavo_${folder} STATIC ${sources})
    if(ARG_MOC)
        set_target_properties(pictavo_${folder} PROPERTIES AUTOMOC ON)
    endif()
    target_include_directories(pictavo_${folder} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(pictavo_${folder} PUBLIC ${ARG_DEPENDS})
    if(ARG_PCH)
        target_precompile_headers(pictavo_${folder} PRIVATE ${ARG_PCH})
    endif()
endfunction()

# pictavo_tests(<folder> DEPENDS ... [EXCLUDE <regex>] [PCH <header>...] [ALONE <suite>...]
#               [SERIAL <suite>...])
#   One GoogleTest binary per source folder, made of every .cpp under tests/<folder> (less those
#   matching EXCLUDE, such as helper programs the tests run). Each test suite is one ctest entry,
#   "<folder>/<Suite>", with the folder's name as its label (`ctest -L foundation`,
#   `ctest -R canvas/CanvasView`): its tests share one process, since starting a process per test
#   (a QApplication, fonts, a temporary home each) cost more than most tests themselves. The
#   suites named in ALONE keep one entry, and one process, per test. Each entry leaves
#   GoogleTest's XML report in Testing/gtest/, from which scripts/test counts the tests one by
#   one (cmake/PictavoSuites.cmake lists them when ctest starts). The entries of the suites
#   named in SERIAL run while no other test runs (real-time checks a loaded machine would miss).
#   PCH as for pictavo_library; GoogleTest's header is always among them. Test sources compile with -Og: they are mostly
#   assertions and tables, and at -O2 they took longer to compile than the libraries they test
#   (the libraries, where the work runs, stay optimised).
function(pictavo_tests folder)
    cmake_parse_arguments(ARG "" "EXCLUDE" "DEPENDS;PCH;ALONE;SERIAL" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
    endif()
    if(NOT sources OR NOT TARGET pictavo_${folder})
        return()
    endif()
    add_executable(${folder}_tests ${sources})
    target_link_libraries(${folder}_tests PRIVATE pictavo_testmain ${ARG_DEPENDS}
                          GTest::gtest GTest::gmock)
    target_precompile_headers(${folder}_tests PRIVATE <gtest/gtest.h> ${ARG_PCH})
    # Batched, each test file is an included file, and GCC then warns about every fixture in an
    # anonymous namespace that a test derives from; file by file the same code is silent.
    target_compile_options(${folder}_tests PRIVATE -Og -Wno-subobject-linkage)
    set(settings "${CMAKE_CURRENT_BINARY_DIR}/${folder}_tests_suites.cmake")
    file(GENERATE OUTPUT "${settings}" CONTENT
"set(EXECUTABLE [==[$<TARGET_FILE:${folder}_tests>]==])
set(WORKING_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(LABEL [==[${folder}]==])
set(XML_DIR [==[${PROJECT_BINARY_DIR}/Testing/gtest]==])
set(ALONE [==[${ARG_ALONE}]==])
set(SERIAL [==[${ARG_SERIAL}]==])
set(TESTS_FILE [==[${CMAKE_CURRENT_BINARY_DIR}/${folder}_tests_suites_list.cmake]==])
set(TIMEOUT 60)
set(SETTINGS_FILE [==[${settings}]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/PictavoSuites.cmake]==])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${settings}")
endfunction()

# pictavo_x11_test(<folder> <Suite.Test>)
#   Runs one test of the folder's binary again on the xcb platform, for what only a real X
#   server shows (screenshots, other X clients). `make test` runs under Xvfb; without a display
#   the test reports itself skipped. These tests share the server's one pointer, focus and
#   screen, so they take turns: one moving the pointer while another hovers broke the hover.
function(pictavo_x11_test folder test)
    add_test(NAME ${test}.xcb
             COMMAND sh -c "if [ -z \"$DISPLAY\" ]; then echo SKIPPED: no X display; exit 0; fi; exec \"$0\" --gtest_filter=${test}"
                     $<TARGET_FILE:${folder}_tests>)
    set_tests_properties(${test}.xcb PROPERTIES LABELS ${folder}
                         ENVIRONMENT QT_QPA_PLATFORM=xcb SKIP_REGULAR_EXPRESSION "SKIPPED"
                         RESOURCE_LOCK x11_server)
endfunction()
