# The include check of the layers (cmake/IncludesPruefen.cmake) on a small
# tree of its own: an include that reaches up is named, one that reaches
# down is not.
set(regeln "core:core|files:files,core|simulator:simulator,files,core")
add_test(NAME Layers.AnIncludeOfAHigherLayerFailsTheCheckAndIsNamed
  COMMAND ${CMAKE_COMMAND} -DWURZEL=${CMAKE_CURRENT_SOURCE_DIR}/schichten "-DREGELN=${regeln}"
          -P ${PROJECT_SOURCE_DIR}/cmake/IncludesPruefen.cmake)
set_tests_properties(Layers.AnIncludeOfAHigherLayerFailsTheCheckAndIsNamed PROPERTIES
  PASS_REGULAR_EXPRESSION "files/Streuner.cpp: #include \"simulator/Memory.h\" \\(files/ uses only files,core\\)"
  FAIL_REGULAR_EXPRESSION "Erlaubt.cpp|Datenmanager.h")
