# What `cmake --install` puts where, for the standard layout under any prefix:
# the three executables in bin/ (the report writer ventrak-cli loads in
# lib/ventrak), the shipped data in share/ventrak (found from
# bin/ at run time), and what a desktop needs of a program: menu entry, icon,
# AppStream metadata, the log file type, manual pages, the udev rule.
include(GNUInstallDirs)

set(VENTRAK_APP_ID org.ventrak.Ventrak)
set(desktop_src ${CMAKE_SOURCE_DIR}/data/desktop)
set(generated ${CMAKE_BINARY_DIR}/install-files)

install(TARGETS ventrak ventrak-cli ventrak-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The report writer ventrak-cli loads for `report` (src/report/ReportModule.h).
install(TARGETS ventrak_report_module LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/ventrak)
install(DIRECTORY data/CONFIG data/HELP DESTINATION ${CMAKE_INSTALL_DATADIR}/ventrak)
# The sample firmware image the guide opens in the firmware editor.
if(TARGET ventrak_sample_firmware)
  install(FILES ${CMAKE_BINARY_DIR}/bin/FLASH/sample.bin DESTINATION ${CMAKE_INSTALL_DATADIR}/ventrak/FLASH)
endif()

install(FILES ${desktop_src}/${VENTRAK_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_src}/${VENTRAK_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${desktop_src}/${VENTRAK_APP_ID}.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME ${VENTRAK_APP_ID}.xml)
install(FILES ${desktop_src}/${VENTRAK_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The bitmap icons are drawn from the SVG at build time.
set(ventrak_icon_sizes 16 24 32 48 64 128 256)
find_program(RSVG_CONVERT_PROGRAM rsvg-convert)
set(icon_outputs)
if(RSVG_CONVERT_PROGRAM)
  foreach(size ${ventrak_icon_sizes})
    set(png ${generated}/icons/${size}x${size}/${VENTRAK_APP_ID}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}/icons/${size}x${size}
      COMMAND ${RSVG_CONVERT_PROGRAM} -w ${size} -h ${size} -o ${png} ${desktop_src}/${VENTRAK_APP_ID}.svg
      DEPENDS ${desktop_src}/${VENTRAK_APP_ID}.svg
      COMMENT "Drawing the ${size}x${size} icon" VERBATIM)
    list(APPEND icon_outputs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
else()
  message(WARNING "rsvg-convert (librsvg2-bin) not found: only the SVG icon is installed")
endif()

# Manual pages, compressed as Debian wants them (no name or time stamp inside).
find_program(GZIP_PROGRAM gzip REQUIRED)
set(man_outputs)
foreach(page ventrak ventrak-cli ventrak-sim)
  set(gz ${generated}/man/${page}.1.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}/man
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${CMAKE_SOURCE_DIR}/data/man/${page}.1 > ${gz}
    DEPENDS ${CMAKE_SOURCE_DIR}/data/man/${page}.1
    COMMENT "Compressing the manual page ${page}(1)")
  list(APPEND man_outputs ${gz})
  install(FILES ${gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

add_custom_target(ventrak_install_files ALL DEPENDS ${icon_outputs} ${man_outputs})

# The udev rule for FTDI adapters' latency: always shipped as an example;
# installed where udev reads it when the build is for the system (the
# Debian package), since udev never looks under /usr/local or a user prefix.
option(VENTRAK_INSTALL_UDEV_RULE "Install the udev rule into <prefix>/lib/udev/rules.d" OFF)
set(udev_rule ${CMAKE_SOURCE_DIR}/data/udev/60-ventrak-ftdi-latency.rules)
install(FILES ${udev_rule} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ventrak/examples)
if(VENTRAK_INSTALL_UDEV_RULE)
  install(FILES ${udev_rule} DESTINATION lib/udev/rules.d)
endif()

# The user guide with its screenshots.
install(FILES ${CMAKE_SOURCE_DIR}/docs/guide.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ventrak)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/images DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ventrak
        FILES_MATCHING PATTERN "*.png")
