# The product's layers: one static library per folder, each linked only to
# the layers below it, and two checks that the build runs so that a folder
# never reaches up:
#  - the includes: every #include "x/..." in a layer's folder must name the
#    folder itself or one of the layers it uses (cmake/IncludesPruefen.cmake,
#    before any layer compiles); this catches a header-only include, which
#    no linker sees;
#  - the link: each layer's own objects are linked on their own into a
#    shared library with only the layers it uses, and no symbol may stay
#    undefined (not in sanitizer builds, whose runtime is not linked into
#    shared libraries).

# omsi_schicht(LIB FOLDER [QUELLEN src...] [NUTZT lib...])
# Creates the static library LIB from the sources of FOLDER (or registers an
# existing LIB when QUELLEN is absent) and links it PUBLIC to the layers it
# uses. Other libraries (system, third-party) are linked as usual.
function(omsi_schicht lib ordner)
  cmake_parse_arguments(S "" "" "QUELLEN;NUTZT" ${ARGN})
  if(S_QUELLEN)
    add_library(${lib} STATIC ${S_QUELLEN})
    target_include_directories(${lib} PUBLIC ${PROJECT_SOURCE_DIR})
  endif()
  if(S_NUTZT)
    target_link_libraries(${lib} PUBLIC ${S_NUTZT})
  endif()
  set(erlaubt ${ordner})
  foreach(unten ${S_NUTZT})
    get_property(unterordner GLOBAL PROPERTY OMSI_SCHICHT_ORDNER_${unten})
    if(NOT unterordner)
      message(FATAL_ERROR "${lib} uses ${unten}, which is no layer declared before it")
    endif()
    list(APPEND erlaubt ${unterordner})
  endforeach()
  set_property(GLOBAL PROPERTY OMSI_SCHICHT_ORDNER_${lib} ${ordner})
  set_property(GLOBAL APPEND PROPERTY OMSI_SCHICHTEN ${lib})
  # "folder:allowed,allowed" for the include check.
  string(REPLACE ";" "," erlaubt "${erlaubt}")
  set_property(GLOBAL APPEND PROPERTY OMSI_SCHICHT_REGELN "${ordner}:${erlaubt}")
endfunction()

# Creates both checks for every layer declared so far. Called once, after
# the last layer.
function(omsi_schichten_pruefen)
  get_property(schichten GLOBAL PROPERTY OMSI_SCHICHTEN)
  get_property(regeln GLOBAL PROPERTY OMSI_SCHICHT_REGELN)
  set(quellen "")
  set(ordnerliste "")
  foreach(lib ${schichten})
    get_property(ordner GLOBAL PROPERTY OMSI_SCHICHT_ORDNER_${lib})
    list(APPEND ordnerliste ${ordner})
    file(GLOB_RECURSE dateien CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/${ordner}/*.h ${PROJECT_SOURCE_DIR}/${ordner}/*.cpp)
    list(APPEND quellen ${dateien})
  endforeach()
  string(REPLACE ";" "|" regeln "${regeln}")
  set(stempel ${PROJECT_BINARY_DIR}/schichten.stempel)
  add_custom_command(OUTPUT ${stempel}
    COMMAND ${CMAKE_COMMAND} -DWURZEL=${PROJECT_SOURCE_DIR} "-DREGELN=${regeln}"
            -P ${PROJECT_SOURCE_DIR}/cmake/IncludesPruefen.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${stempel}
    DEPENDS ${quellen} ${PROJECT_SOURCE_DIR}/cmake/IncludesPruefen.cmake
    COMMENT "Checking that no layer includes a layer above it"
    VERBATIM)
  add_custom_target(omsi_schichten_includes DEPENDS ${stempel})

  set(linken OFF)
  if(NOT WIN32 AND OMSI_SANITIZER STREQUAL "" AND NOT OMSI_FUZZ)
    set(linken ON)
  endif()
  foreach(lib ${schichten})
    add_dependencies(${lib} omsi_schichten_includes)
    if(linken)
      get_target_property(darunter ${lib} LINK_LIBRARIES)
      if(NOT darunter)
        set(darunter "")
      endif()
      add_library(${lib}_allein SHARED $<TARGET_OBJECTS:${lib}>)
      target_link_libraries(${lib}_allein PRIVATE ${darunter})
      target_link_options(${lib}_allein PRIVATE -Wl,--no-undefined)
    endif()
  endforeach()
endfunction()
