# Read by cpack for each generator: the installer's settings apart from the
# zip's.
if(CPACK_GENERATOR STREQUAL "NSIS")
  # The installer puts the files into the folder chosen, not a folder in it.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_PACKAGE_FILE_NAME omsi-begleiter-windows-x86_64-setup)
  # The version resource takes four numbers; cpack -D may give another
  # version than the project's.
  string(REGEX MATCHALL "[0-9]+" teile "${CPACK_PACKAGE_VERSION}")
  list(APPEND teile 0 0 0 0)
  list(SUBLIST teile 0 4 teile)
  list(JOIN teile "." OMSI_NSIS_VERSION4)
  file(TO_NATIVE_PATH "${CPACK_OMSI_SYMBOL}" OMSI_NSIS_SYMBOL)
endif()
