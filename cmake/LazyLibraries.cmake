# The heavy libraries the program opens on first use instead of at its start. Linked, they made
# the dynamic loader map over a hundred libraries and bind their symbols before `main` (most of
# the time the program took to show its first window), for features a session may never use.
#
# The program links a stub for each function it calls in them (cmake/LazyStubs.cmake writes the
# stubs from what the linked program imports): the first call through a stub opens the library
# and binds the function, later calls jump straight to it. As the stubs define every symbol the
# program takes from those libraries, the linker (--as-needed, the toolchain's default) leaves
# them out of the program's needed list. Tests and benchmarks link them as before.
#
# Each group is what one kind of feature needs (a library may be in more than one);
# LazyLibrary::ensure(group) opens a group up front so that a missing library becomes a message
# to the user rather than a failed call.
#   PICTAVO_LAZY_GROUPS                 the groups' names
#   PICTAVO_LAZY_<group>                the link names in the group (as find_library knows them)
#   PICTAVO_LAZY_LIBRARY_<name>         the library file the program would link
#   PICTAVO_LAZY_SONAME_<name>          its soname, what dlopen asks for
#   PICTAVO_LAZY_SUPPORTED              the program is built with the stubs: x86-64 (the stubs
#                                       are its machine code) and PICTAVO_LAZY_LIBRARIES on;
#                                       otherwise it links the libraries as usual
include_guard(DIRECTORY)
option(PICTAVO_LAZY_LIBRARIES "Open the heavy libraries on first use (x86-64)" ON)

set(PICTAVO_LAZY_GROUPS video ocr vision model3d speech cloud archive imaging sound
    soundcapture screencast gif stillformats)
# Movies: reading, writing, recording and sound (FFmpeg).
set(PICTAVO_LAZY_video avformat avcodec swresample swscale avutil)
# Text recognition (Tesseract, which brings Leptonica and its image codecs).
set(PICTAVO_LAZY_ocr tesseract)
# Image models, saliency and faces (OpenCV's heavier modules, over its core and imgproc, which
# these features call as well).
set(PICTAVO_LAZY_vision opencv_core opencv_imgproc opencv_dnn opencv_saliency opencv_objdetect)
# 3D models for the device mock-ups (Assimp).
set(PICTAVO_LAZY_model3d assimp)
# Speech recognition (PocketSphinx).
set(PICTAVO_LAZY_speech pocketsphinx sphinxbase)
# Cloud uploads and downloads (libcurl).
set(PICTAVO_LAZY_cloud curl)
# Zip packages (libarchive).
set(PICTAVO_LAZY_archive archive)
# The filters that blur, take medians or screen one picture over another (OpenCV's core and
# imgproc, which bring LAPACK, BLAS, gfortran and TBB).
set(PICTAVO_LAZY_imaging opencv_core opencv_imgproc)
# Sounds played: the capture sound and a movie's sound (Qt Multimedia, with its sound server
# and codec libraries: about seventy in all).
set(PICTAVO_LAZY_sound Qt6Multimedia)
# The system sound and the microphone recorded with the screen (libpulse, with libsndfile and
# its codecs).
set(PICTAVO_LAZY_soundcapture pulse-simple pulse)
# A desktop's shared screen read on Wayland (PipeWire). Optional: a build without it says that a
# Wayland recording cannot read the screen.
set(PICTAVO_LAZY_screencast pipewire-0.3)
# Animated GIFs written (giflib, with libimagequant's palettes) and read back.
set(PICTAVO_LAZY_gif gif imagequant)
# Flattened pictures saved as JPEG (libjpeg-turbo) and WebP (libwebp).
set(PICTAVO_LAZY_stillformats jpeg webp)
# The libraries a build may lack: their groups are empty then, and the features that need them
# say so on their own (the build links no function of theirs).
set(PICTAVO_LAZY_OPTIONAL pipewire-0.3)

if(PICTAVO_LAZY_LIBRARIES AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$"
   AND CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(PICTAVO_LAZY_SUPPORTED ON)
else()
    set(PICTAVO_LAZY_SUPPORTED OFF)
endif()

find_program(PICTAVO_OBJDUMP NAMES objdump REQUIRED)
foreach(group IN LISTS PICTAVO_LAZY_GROUPS)
    foreach(name IN LISTS PICTAVO_LAZY_${group})
        if(name IN_LIST PICTAVO_LAZY_OPTIONAL)
            find_library(PICTAVO_LAZY_LIBRARY_${name} ${name})
            if(NOT PICTAVO_LAZY_LIBRARY_${name})
                list(REMOVE_ITEM PICTAVO_LAZY_${group} ${name})
                continue()
            endif()
        else()
            find_library(PICTAVO_LAZY_LIBRARY_${name} ${name} REQUIRED)
        endif()
        set(PICTAVO_LAZY_LIBRARY_${name} ${PICTAVO_LAZY_LIBRARY_${name}})
        execute_process(COMMAND ${PICTAVO_OBJDUMP} -p ${PICTAVO_LAZY_LIBRARY_${name}}
                        OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
        if(failed OR NOT headers MATCHES "SONAME +([^ \n]+)")
            message(FATAL_ERROR "cannot read the soname of ${PICTAVO_LAZY_LIBRARY_${name}}")
        endif()
        set(PICTAVO_LAZY_SONAME_${name} ${CMAKE_MATCH_1})
    endforeach()
endforeach()

# The definitions LazyLibrary.cpp is compiled with: one macro per group, its sonames separated
# by spaces (PICTAVO_LAZY_SONAMES_video="libavformat.so.59 libavcodec.so.59 ...").
set(PICTAVO_LAZY_DEFINITIONS)
foreach(group IN LISTS PICTAVO_LAZY_GROUPS)
    set(sonames)
    foreach(name IN LISTS PICTAVO_LAZY_${group})
        list(APPEND sonames ${PICTAVO_LAZY_SONAME_${name}})
    endforeach()
    list(JOIN sonames " " sonames)
    list(APPEND PICTAVO_LAZY_DEFINITIONS "PICTAVO_LAZY_SONAMES_${group}=\"${sonames}\"")
endforeach()

# pictavo_lazy_stubs(<target> IMPORTS <target linked as usual> LIBRARIES <name|file|soname>...)
#   Gives <target> the stubs of LIBRARIES' functions that IMPORTS imports (cmake/LazyStubs.cmake,
#   run whenever IMPORTS is linked again). IMPORTS is <target> linked the usual way.
function(pictavo_lazy_stubs target)
    cmake_parse_arguments(ARG "" "IMPORTS" "LIBRARIES" ${ARGN})
    set(stubs ${CMAKE_CURRENT_BINARY_DIR}/${target}_lazy_stubs.cpp)
    add_custom_command(OUTPUT ${stubs}
        COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DPROGRAM=$<TARGET_FILE:${ARG_IMPORTS}>
                "-DLIBRARIES=${ARG_LIBRARIES}" -DOUTPUT=${stubs}
                -P ${PROJECT_SOURCE_DIR}/cmake/LazyStubs.cmake
        DEPENDS ${ARG_IMPORTS} ${PROJECT_SOURCE_DIR}/cmake/LazyStubs.cmake
        COMMENT "Writing the stubs of the libraries ${target} opens on first use"
        VERBATIM)
    set_source_files_properties(${stubs} PROPERTIES GENERATED TRUE SKIP_UNITY_BUILD_INCLUSION ON)
    target_sources(${target} PRIVATE ${stubs})
endfunction()
