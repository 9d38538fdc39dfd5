# Palvane.exe: the program's name, resources and the Qt plugins a static Qt
# must have linked in by name.
include_guard()

# A static Qt links its plugins only when they are named; a shared one loads
# them at run time and needs nothing here.
function(palvane_import_qt_plugins target)
  get_target_property(type Qt6::Core TYPE)
  if(type STREQUAL "STATIC_LIBRARY")
    qt_import_plugins(${target} INCLUDE ${ARGN})
  endif()
endfunction()

function(palvane_windows_app target)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME Palvane)

  # The icon is the one of packaging/, drawn from its SVG by tools/icons.sh.
  set(PALVANE_ICON ${PROJECT_SOURCE_DIR}/packaging/net.kessadyne.Palvane.ico)
  # Both carry the version of CMakeLists.txt.
  set(PALVANE_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/palvane.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/palvane.manifest.in ${PALVANE_MANIFEST} @ONLY)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/palvane.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/palvane.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${PALVANE_ICON};${PALVANE_MANIFEST}")
  target_sources(${target} PRIVATE ${rc})

  palvane_import_qt_plugins(${target} Qt6::QWindowsIntegrationPlugin Qt6::QWindowsVistaStylePlugin)
endfunction()

# Test programs under Wine draw nowhere: the offscreen platform, linked in.
function(palvane_windows_test_app target)
  palvane_import_qt_plugins(${target} Qt6::QOffscreenIntegrationPlugin Qt6::QWindowsVistaStylePlugin)
endfunction()
