# The Windows download: a zip with the server (windowless, and the same for
# the console), the command-line client, the README and the Windows guide,
# made by `cpack` (or the `package` target) in the MinGW build.
if(WIN32)
  install(TARGETS omsi-server omsi-server-konsole omsi-client RUNTIME DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/windows.md DESTINATION docs)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME omsi-begleiter)
  set(CPACK_PACKAGE_VENDOR "Omsi companion server")
  set(CPACK_PACKAGE_FILE_NAME omsi-begleiter-windows-x86_64)
  # Unpacks into a folder of that name, not loose files.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  # Symbols stay in the build; the download gets the stripped programs.
  set(CPACK_STRIP_FILES ON)
  include(CPack)
endif()
