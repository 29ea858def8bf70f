# Makes the Windows download with CPack into a folder of its own and checks
# that the zip holds both servers, the client and the guides.
#
#   cmake -DCPACK=<cpack> -DKONFIGURATION=<build>/CPackConfig.cmake
#         -DZIEL=<folder> -P PaketPruefen.cmake
file(REMOVE_RECURSE ${ZIEL})
execute_process(COMMAND ${CPACK} --config ${KONFIGURATION} -G ZIP -B ${ZIEL}
  RESULT_VARIABLE ergebnis OUTPUT_VARIABLE ausgabe ERROR_VARIABLE ausgabe)
if(NOT ergebnis EQUAL 0)
  message(FATAL_ERROR "cpack failed:\n${ausgabe}")
endif()
file(GLOB zip ${ZIEL}/*.zip)
list(LENGTH zip anzahl)
if(NOT anzahl EQUAL 1)
  message(FATAL_ERROR "expected one zip in ${ZIEL}, found: ${zip}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${zip}
  RESULT_VARIABLE ergebnis OUTPUT_VARIABLE liste ERROR_VARIABLE fehler)
if(NOT ergebnis EQUAL 0)
  message(FATAL_ERROR "cannot list ${zip}: ${fehler}")
endif()
set(fehlend "")
foreach(name omsi-server.exe omsi-server-konsole.exe omsi-client.exe README.md docs/windows.md)
  string(FIND "${liste}" "omsi-begleiter-windows-x86_64/${name}\n" stelle)
  if(stelle EQUAL -1)
    list(APPEND fehlend ${name})
  endif()
endforeach()
if(fehlend)
  message(FATAL_ERROR "missing from the zip: ${fehlend}\nit holds:\n${liste}")
endif()
message(STATUS "the zip holds:\n${liste}")
