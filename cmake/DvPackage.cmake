# SPDX-License-Identifier: GPL-3.0-or-later
# What an installation holds, and the Debian package made from it with CPack (scripts/package.sh
# runs `cpack` in the release build). The folders are those of cmake/DvProduct.cmake, which the
# program uses to find its own files.
#
#   bin/dorvane-rori                         the program
#   lib/dorvane-rori/                        the engine, the add-in library, the platform library
#   share/dorvane-rori/dorvane-rori.oxt      the Calc extension
#   share/applications/, share/icons/hicolor/  the desktop entry and its icon
#   share/man/man1/dorvane-rori.1.gz         the manual page, made from the program's own help
#   share/doc/dorvane-rori/                  the user guide, screenshots, example, copyright

set(DV_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)
# The package's maintainer, in its control file and at the foot of its changelog entry.
set(DV_MAINTAINER "Dorvane Rori developers <dorvane-rori@tarnwell.example>")
set(DV_PACKAGING_OUT ${PROJECT_BINARY_DIR}/packaging)

# The user guide and its pictures, where the build's programs look for them (<build>/docs).
file(CREATE_LINK ${PROJECT_SOURCE_DIR}/docs ${PROJECT_BINARY_DIR}/docs SYMBOLIC)

# The manual page, from the program's help: what it says is what the program accepts.
set(DV_MAN_PAGE ${PROJECT_BINARY_DIR}/host/dorvane-rori.1)
add_custom_command(
  OUTPUT ${DV_MAN_PAGE} ${DV_MAN_PAGE}.gz
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
          sh -c "\"$0\" help --man > \"$1\" && gzip -9nf -k \"$1\"" $<TARGET_FILE:dorvane-rori> ${DV_MAN_PAGE}
  DEPENDS dorvane-rori
  COMMENT "Making the manual page dorvane-rori(1)"
  VERBATIM)
add_custom_target(dv_man_page ALL DEPENDS ${DV_MAN_PAGE}.gz)

# The desktop icon in the theme's sizes, drawn from the logo.
add_executable(dv-make-icons ${DV_PACKAGING}/make_icons.cpp)
target_link_libraries(dv-make-icons PRIVATE dvdesktop)
add_custom_command(
  OUTPUT ${DV_PACKAGING_OUT}/icons/stamp
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:dv-make-icons> ${DV_PACKAGING_OUT}/icons
  COMMAND ${CMAKE_COMMAND} -E touch ${DV_PACKAGING_OUT}/icons/stamp
  DEPENDS dv-make-icons
  COMMENT "Drawing the desktop icons")
add_custom_target(dv_icons ALL DEPENDS ${DV_PACKAGING_OUT}/icons/stamp)

# The changelog of a native Debian package; the date honours SOURCE_DATE_EPOCH.
string(TIMESTAMP DV_RELEASE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${DV_PACKAGING}/changelog.in ${DV_PACKAGING_OUT}/changelog @ONLY)
add_custom_command(
  OUTPUT ${DV_PACKAGING_OUT}/changelog.gz
  COMMAND gzip -9nf -k ${DV_PACKAGING_OUT}/changelog
  DEPENDS ${DV_PACKAGING_OUT}/changelog
  VERBATIM)
add_custom_target(dv_changelog ALL DEPENDS ${DV_PACKAGING_OUT}/changelog.gz)

# --- what is installed ------------------------------------------------------------------------
install(TARGETS dorvane-rori RUNTIME DESTINATION ${DV_INSTALL_BINDIR})
install(TARGETS dorvane Dorvane2004P dvplatform
  RUNTIME DESTINATION ${DV_INSTALL_PRIVATE_LIBDIR}
  LIBRARY DESTINATION ${DV_INSTALL_PRIVATE_LIBDIR})
# The program and the add-in find the platform library beside them. The program also keeps the
# office's program folder (linked by dvcalc), where the UNO runtime's helper libraries live
# (see packaging/lintian-overrides).
set_target_properties(dorvane-rori PROPERTIES INSTALL_RPATH "$ORIGIN/../${DV_INSTALL_PRIVATE_LIBDIR}")
set_target_properties(Dorvane2004P dvplatform PROPERTIES INSTALL_RPATH "$ORIGIN")
install(FILES ${PROJECT_BINARY_DIR}/calc/dorvane-rori.oxt DESTINATION ${DV_INSTALL_DATADIR})
install(FILES ${DV_PACKAGING}/dorvane-rori.desktop DESTINATION share/applications)
install(DIRECTORY ${DV_PACKAGING_OUT}/icons/hicolor DESTINATION share/icons)
install(FILES ${DV_MAN_PAGE}.gz DESTINATION share/man/man1)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/guide ${PROJECT_SOURCE_DIR}/docs/screenshots
  DESTINATION ${DV_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/samples/survey.xlsx DESTINATION ${DV_INSTALL_DOCDIR}/examples)
install(FILES ${DV_PACKAGING}/copyright ${DV_PACKAGING_OUT}/changelog.gz DESTINATION ${DV_INSTALL_DOCDIR})
install(FILES ${DV_PACKAGING}/doc-base DESTINATION share/doc-base RENAME ${DV_PACKAGE_NAME})
install(FILES ${DV_PACKAGING}/lintian-overrides DESTINATION share/lintian/overrides RENAME ${DV_PACKAGE_NAME})

# --- the Debian package -----------------------------------------------------------------------
# cpack installs what the build made; it builds nothing itself (scripts/package.sh brings the build
# up to date first, the package test depends on what it installs).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${DV_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${DV_PACKAGE_PREFIX})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)   # dorvane-rori_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${DV_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "survey point lists into CAD drawings
Dorvane Rori brings survey point lists (ID, X, Y, Z, description) from
spreadsheets, text files or the document open in LibreOffice Calc into CAD
drawings (DXF): points in a chosen style and size, labels, an optional 3-D
polyline, new numbered coloured layers, and the 3-D Delaunay triangulation of
the points as one polyface mesh. It comes with its windows, a drawing window,
commands for scripts, a manual page and a user guide.")
# The libraries it links are found by dpkg-shlibdeps; what it starts or loads by name is not.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")   # the windows' display plugins
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libreoffice-calc | libreoffice-calc-nogui, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
