# Install layout and the Debian package. Included from the top-level CMakeLists.txt once the
# program targets exist.
#   cmake --install build [--prefix /usr/local]
#   cpack -G DEB --config build/CPackConfig.cmake     -> quenby_<version>_<arch>.deb
include(GNUInstallDirs)

set(QUENBY_APP_ID io.github.quenby.Quenby)
set(QUENBY_DESKTOP_DIR ${PROJECT_SOURCE_DIR}/desktop)

install(TARGETS quenby quenby-dump RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET quenby-render)
  install(TARGETS quenby-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(FILES ${QUENBY_DESKTOP_DIR}/${QUENBY_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QUENBY_DESKTOP_DIR}/${QUENBY_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${QUENBY_DESKTOP_DIR}/${QUENBY_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${QUENBY_DESKTOP_DIR}/quenby.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${QUENBY_DESKTOP_DIR}/quenby.thumbnailer
        DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers)

# Manual pages with the project's version, compressed as Debian wants them.
set(QUENBY_MAN_PAGES quenby quenby-dump)
if(TARGET quenby-render)
  list(APPEND QUENBY_MAN_PAGES quenby-render)
endif()
foreach(page IN LISTS QUENBY_MAN_PAGES)
  set(man_page ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.1)
  configure_file(${PROJECT_SOURCE_DIR}/man/${page}.1.in ${man_page} @ONLY)
  # -n leaves the name and time out of the header, so that the package builds the same each time.
  execute_process(COMMAND gzip -9nkf ${man_page} COMMAND_ERROR_IS_FATAL ANY)
  install(FILES ${man_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The sample map is data the user opens, so it lies outside doc/ (which minimal systems
# may leave out); its source and licence go with it.
install(FILES ${PROJECT_SOURCE_DIR}/samples/nc.shp ${PROJECT_SOURCE_DIR}/samples/nc.shx
              ${PROJECT_SOURCE_DIR}/samples/nc.dbf ${PROJECT_SOURCE_DIR}/samples/nc.prj
              ${PROJECT_SOURCE_DIR}/samples/SOURCE.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/quenby/samples)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quenby)

# Debian wants each package's licence terms in doc/<package>/copyright: Quenby's licence and
# a word on the sample map, whose own terms are in its SOURCE.md.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE quenby_license)
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/copyright CONTENT
"Quenby, a viewer for ESRI shapefiles

All files but the sample map:

@quenby_license@
The sample map in share/quenby/samples (nc.*) comes from the R package sf and is
redistributed under the MIT licence; share/quenby/samples/SOURCE.md names its copyright
holders and gives the licence text.
" @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quenby)

# Debian package. The library dependencies are computed by dpkg-shlibdeps from the installed
# programs; only what Qt loads at run time as a plugin is named by hand: the SVG icon engine
# that draws the window icon.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quenby)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quenby developers")
set(CPACK_PACKAGE_CONTACT "The Quenby developers <quenby@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "fast viewer for ESRI shapefiles")
set(CPACK_PACKAGE_DESCRIPTION
    "Quenby opens an ESRI shapefile and shows its shapes as a map, with the\n\
records of its dBase attribute table in a grid below. It registers the MIME\n\
type application/x-esri-shape, opens .shp files from the file manager and\n\
makes their thumbnails with quenby-render, which draws a file's map into a PNG.\n\
quenby-dump prints a loaded file as JSON.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quenby.github.io/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
# shared-mime-info, desktop-file-utils and hicolor-icon-theme refresh their caches through
# dpkg file triggers on the folders above, so the package needs no maintainer scripts.
include(CPack)
