# The Debian package, made by CPack (scripts/package): everything the install
# rules put under /usr, with the library dependencies found by dpkg-shlibdeps.
set(VENTRAK_MAINTAINER "Ventrak developers <ventrak@example.com>" CACHE STRING
    "Maintainer of the Debian package (name <address>)")

# Debian wants a copyright file and a compressed changelog in the package's
# documentation folder.
set(debian_doc ${CMAKE_INSTALL_DATADIR}/doc/ventrak)
configure_file(${CMAKE_SOURCE_DIR}/data/debian/changelog.in ${CMAKE_BINARY_DIR}/install-files/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/install-files/changelog.gz
  COMMAND ${GZIP_PROGRAM} -9 -n -f -k ${CMAKE_BINARY_DIR}/install-files/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/install-files/changelog
  COMMENT "Compressing the changelog")
add_custom_target(ventrak_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/install-files/changelog.gz)
install(FILES ${CMAKE_SOURCE_DIR}/data/debian/copyright ${CMAKE_BINARY_DIR}/install-files/changelog.gz
        DESTINATION ${debian_doc})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ventrak)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VENTRAK_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "car-service bench workstation for engine ECUs and gas controllers")
# The body below the summary line; CPack indents it and turns the empty
# line into the paragraph break.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Ventrak shows live diagnostics of Mikas engine control units over a
K-Line adapter and of LPG/CNG gas injection controllers over a second
serial line, records diagnostic logs and reads them back in a log
explorer, edits the gas controller's correction maps and engine ECU
firmware calibrations. Its windows are in Ukrainian.

The package also holds ventrak-cli, the same tools without windows, and
ventrak-sim, simulators of both devices on pseudo-terminals.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Widgets draw through Qt's platform plugins; without the xcb one (and the
# X11 libraries it pulls in) a desktop session could not show the windows.
# Qt's own Ukrainian texts (standard buttons, file dialogs) come with the
# translations package.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n")
# The log export loads libxlsxwriter when it writes a workbook, so
# dpkg-shlibdeps does not see it: its package is named here, as dpkg knows it
# or, on a system without dpkg, by Debian's rule (libNAME.so.N in libNAMEN).
set(xlsxwriter_package "")
find_program(DPKG_QUERY_PROGRAM dpkg-query)
if(DPKG_QUERY_PROGRAM AND VENTRAK_XLSXWRITER_LIBRARY)
  get_filename_component(xlsxwriter_real ${VENTRAK_XLSXWRITER_LIBRARY} REALPATH)
  execute_process(COMMAND ${DPKG_QUERY_PROGRAM} -S ${xlsxwriter_real} OUTPUT_VARIABLE xlsxwriter_owner ERROR_QUIET)
  string(REGEX MATCH "^[^:, ]+" xlsxwriter_package "${xlsxwriter_owner}")
endif()
if(NOT xlsxwriter_package AND VENTRAK_XLSXWRITER_SONAME MATCHES "^lib(.+)\\.so\\.([0-9]+)$")
  set(xlsxwriter_package lib${CMAKE_MATCH_1}${CMAKE_MATCH_2})
endif()
if(xlsxwriter_package)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${xlsxwriter_package}")
endif()
include(CPack)
