# Palvane.exe: the program's name, resources and the Qt plugins a static Qt
# must have linked in by name.
include_guard()

# The icon comes from the one SVG picture of the program, when the tools to
# draw it (rsvg-convert, icotool) are at hand.
find_program(PALVANE_RSVG rsvg-convert)
find_program(PALVANE_ICOTOOL icotool)

function(palvane_static_qt out)
  get_target_property(type Qt6::Core TYPE)
  if(type STREQUAL "STATIC_LIBRARY")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

function(palvane_windows_app target)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME Palvane)

  set(svg ${PROJECT_SOURCE_DIR}/packaging/net.kessadyne.Palvane.svg)
  set(ico ${CMAKE_CURRENT_BINARY_DIR}/palvane.ico)
  set(PALVANE_RC_ICON "")
  if(PALVANE_RSVG AND PALVANE_ICOTOOL AND EXISTS ${svg})
    set(pngs "")
    set(commands "")
    foreach(size 16 20 24 32 40 48 64 256)
      set(png ${CMAKE_CURRENT_BINARY_DIR}/icon-${size}.png)
      list(APPEND commands COMMAND ${PALVANE_RSVG} -w ${size} -h ${size} -o ${png} ${svg})
      list(APPEND pngs ${png})
    endforeach()
    add_custom_command(OUTPUT ${ico} ${commands}
      COMMAND ${PALVANE_ICOTOOL} -c -o ${ico} ${pngs}
      DEPENDS ${svg} VERBATIM)
    set(PALVANE_RC_ICON "IDI_ICON1 ICON \"${ico}\"")
  else()
    message(STATUS "Palvane.exe without its icon: rsvg-convert or icotool missing")
  endif()

  set(PALVANE_MANIFEST ${PROJECT_SOURCE_DIR}/packaging/windows/palvane.manifest)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/palvane.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/palvane.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${ico};${PALVANE_MANIFEST}")
  if(NOT PALVANE_RC_ICON)
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${PALVANE_MANIFEST}")
  endif()
  target_sources(${target} PRIVATE ${rc})

  palvane_static_qt(static)
  if(static)
    qt_import_plugins(${target}
      INCLUDE Qt6::QWindowsIntegrationPlugin Qt6::QWindowsVistaStylePlugin)
  endif()
endfunction()

# Test programs under Wine draw nowhere: the offscreen platform, linked in.
function(palvane_windows_test_app target)
  palvane_static_qt(static)
  if(static)
    qt_import_plugins(${target}
      INCLUDE Qt6::QOffscreenIntegrationPlugin Qt6::QWindowsVistaStylePlugin)
  endif()
endfunction()
