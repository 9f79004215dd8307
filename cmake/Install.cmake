# What `cmake --install` puts under the prefix (DESTDIR honoured) beside bin/pictavo and its web
# engine module (installed by their own folders' rules), so that the program is installed like
# any desktop program:
#   share/applications/com.zantrel.Pictavo.desktop     the menu entry, the pictavo:// handler
#                                                      and the files it opens, its actions
#   share/icons/hicolor/{scalable,NxN}/apps/           the icon as SVG and the PNG sizes
#   share/icons/hicolor/symbolic/apps/                 the tray's outline as a symbolic icon
#   share/metainfo/com.zantrel.Pictavo.metainfo.xml    AppStream data for software centres
#   share/man/man1/pictavo.1                           the manual page
#   share/bash-completion/completions/pictavo          bash completion
#   share/zsh/vendor-completions/_pictavo              zsh completion
# The manual page, the completions and the symbolic icon are written by the built program
# (`pictavo --installed-file KIND`) from the tables `--help` prints and the outline the tray
# draws. The sounds, scripts, card pictures and string tables the program reads are compiled
# into it; share/pictavo holds what is not (see src/platform/InstalledData.h).
include_guard(GLOBAL)
include(GNUInstallDirs)

set(PICTAVO_APP_ID com.zantrel.Pictavo)
# The date of the release named by project(VERSION), for the AppStream release entry.
set(PICTAVO_RELEASE_DATE 2026-12-29)
# Screenshots for software centres: AppStream takes them only as web addresses, and the program
# has no address of its own built in. With a base address set, the pictures in
# resources/screenshots (none is kept yet) are listed under it.
set(PICTAVO_SCREENSHOT_BASE_URL "" CACHE STRING
    "Web folder the AppStream screenshots are published in (empty: none listed)")

set(PICTAVO_INSTALL_BUILD ${PROJECT_BINARY_DIR}/install-files)
file(MAKE_DIRECTORY ${PICTAVO_INSTALL_BUILD})

# AppStream data with the one version.
set(PICTAVO_METAINFO_SCREENSHOTS "")
if(PICTAVO_SCREENSHOT_BASE_URL)
    file(GLOB screenshots ${PROJECT_SOURCE_DIR}/resources/screenshots/*.png)
    list(SORT screenshots)
    if(screenshots)
        string(APPEND PICTAVO_METAINFO_SCREENSHOTS "  <screenshots>\n")
        set(kind default)
        foreach(shot IN LISTS screenshots)
            get_filename_component(name ${shot} NAME)
            string(APPEND PICTAVO_METAINFO_SCREENSHOTS
                   "    <screenshot type=\"${kind}\"><image>${PICTAVO_SCREENSHOT_BASE_URL}/${name}</image></screenshot>\n")
            set(kind extra)
        endforeach()
        string(APPEND PICTAVO_METAINFO_SCREENSHOTS "  </screenshots>\n")
    endif()
endif()
configure_file(${PROJECT_SOURCE_DIR}/resources/${PICTAVO_APP_ID}.metainfo.xml.in
               ${PICTAVO_INSTALL_BUILD}/${PICTAVO_APP_ID}.metainfo.xml @ONLY)

# The files the program writes about itself.
set(PICTAVO_SELF_WRITTEN
    "man|pictavo.1"
    "bash|pictavo.bash"
    "zsh|_pictavo"
    "symbolic-icon|${PICTAVO_APP_ID}-symbolic.svg")
set(selfWritten)
foreach(entry IN LISTS PICTAVO_SELF_WRITTEN)
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 kind)
    list(GET entry 1 name)
    add_custom_command(
        OUTPUT ${PICTAVO_INSTALL_BUILD}/${name}
        COMMAND sh -c "\"$0\" --installed-file \"$1\" > \"$2.part\" && mv \"$2.part\" \"$2\""
                $<TARGET_FILE:pictavo> ${kind} ${PICTAVO_INSTALL_BUILD}/${name}
        DEPENDS pictavo
        COMMENT "Writing ${name} from the program's tables"
        VERBATIM)
    list(APPEND selfWritten ${PICTAVO_INSTALL_BUILD}/${name})
endforeach()

# The icon's PNG sizes, drawn by librsvg from the SVG.
find_program(PICTAVO_RSVG_CONVERT rsvg-convert REQUIRED)
set(PICTAVO_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(iconPngs)
foreach(size IN LISTS PICTAVO_ICON_SIZES)
    set(png ${PICTAVO_INSTALL_BUILD}/icon-${size}.png)
    add_custom_command(
        OUTPUT ${png}
        COMMAND ${PICTAVO_RSVG_CONVERT} -w ${size} -h ${size} -o ${png}
                ${PROJECT_SOURCE_DIR}/resources/${PICTAVO_APP_ID}.svg
        DEPENDS ${PROJECT_SOURCE_DIR}/resources/${PICTAVO_APP_ID}.svg
        VERBATIM)
    list(APPEND iconPngs ${png})
endforeach()

add_custom_target(pictavo_install_files ALL DEPENDS ${selfWritten} ${iconPngs})

install(FILES ${PROJECT_SOURCE_DIR}/resources/${PICTAVO_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PICTAVO_INSTALL_BUILD}/${PICTAVO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/resources/${PICTAVO_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size IN LISTS PICTAVO_ICON_SIZES)
    install(FILES ${PICTAVO_INSTALL_BUILD}/icon-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${PICTAVO_APP_ID}.png)
endforeach()
install(FILES ${PICTAVO_INSTALL_BUILD}/${PICTAVO_APP_ID}-symbolic.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/symbolic/apps)
install(FILES ${PICTAVO_INSTALL_BUILD}/pictavo.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PICTAVO_INSTALL_BUILD}/pictavo.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME pictavo)
install(FILES ${PICTAVO_INSTALL_BUILD}/_pictavo
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)

# The libraries the program opens on first use, one "group soname" a line, for the package's
# dependencies (scripts/lazy-depends). Empty where the program links them as usual.
include(${PROJECT_SOURCE_DIR}/cmake/LazyLibraries.cmake)
set(lazyLines "")
if(PICTAVO_LAZY_SUPPORTED)
    foreach(group IN LISTS PICTAVO_LAZY_GROUPS)
        foreach(name IN LISTS PICTAVO_LAZY_${group})
            string(APPEND lazyLines "${group} ${PICTAVO_LAZY_SONAME_${name}}\n")
        endforeach()
    endforeach()
endif()
file(WRITE ${PICTAVO_INSTALL_BUILD}/lazy-libraries.txt "${lazyLines}")
