# What users download, made by `cpack` in a build of the programs:
#  - Windows (the MinGW build): an installer made by makensis through CPack's
#    NSIS generator (paket/NSIS.template.in), and a zip for those who want
#    none; both hold the server (windowless, and the same for the console),
#    the command-line client, the icon, the README and the guides;
#  - Linux: a .deb (`cpack -G DEB`) with both programs in /usr/bin, the
#    systemd user unit, the README and the guides in /usr/share/doc, its
#    dependencies computed by dpkg-shlibdeps.
set(CPACK_PACKAGE_VENDOR "Omsi companion server")
# Symbols stay in the build; the download gets the stripped programs.
set(CPACK_STRIP_FILES ON)
# cpack installs what the build made, without building everything first
# (the test build's packaging test runs while its tests do).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
# The guides and the README's pictures beside the README, as it links them.
file(GLOB omsi_doku CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md ${PROJECT_SOURCE_DIR}/docs/*.png)
if(WIN32)
  install(TARGETS omsi-server omsi-server-konsole omsi-client RUNTIME DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
  install(FILES ${omsi_doku} DESTINATION docs)
  install(FILES ${PROJECT_SOURCE_DIR}/main/windows/omsi-server.ico DESTINATION .)
  set(CPACK_GENERATOR ZIP NSIS)
  set(CPACK_PACKAGE_NAME omsi-begleiter)
  set(CPACK_PACKAGE_FILE_NAME omsi-begleiter-windows-x86_64)
  # The zip unpacks into a folder of that name, not loose files.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  # The installer's own script, found by CPack on its module path, and
  # what the generators set apart (paket/CPackOptionen.cmake).
  list(PREPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/paket)
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/paket/CPackOptionen.cmake)
  set(CPACK_OMSI_SYMBOL ${PROJECT_SOURCE_DIR}/main/windows/omsi-server.ico)
else()
  set(doku share/doc/omsi-server)
  install(TARGETS omsi-server omsi-client RUNTIME DESTINATION bin)
  install(FILES ${PROJECT_SOURCE_DIR}/paket/omsi-server.service DESTINATION lib/systemd/user)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/paket/copyright
    DESTINATION ${doku})
  install(FILES ${omsi_doku} DESTINATION ${doku}/docs)
  # Debian keeps a package's changelog compressed.
  set(changelog ${PROJECT_BINARY_DIR}/paket/changelog.gz)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/paket)
  file(ARCHIVE_CREATE OUTPUT ${changelog} PATHS ${PROJECT_SOURCE_DIR}/paket/changelog
    FORMAT raw COMPRESSION GZip COMPRESSION_LEVEL 9)
  install(FILES ${changelog} DESTINATION ${doku})

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME omsi-server)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "companion server for the bus simulator Omsi 2")
  # The summary above is its first line.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Runs beside Omsi 2 under Wine or Proton, reads the driving data out of
the game's memory and serves it on TCP port 4041 (the companion app) and
to browsers on port 4042 (a live page and an overlay for streaming), and
carries commands such as pause into the game. Start it with the game
through Steam's launch options, or with the session as a systemd user
unit.")
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER
    "Omsi companion server developers <omsi-server@users.noreply.github.com>")
  set(CPACK_DEBIAN_PACKAGE_SECTION misc)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()
include(CPack)
