# Cross build for 64-bit Windows with mingw-w64 (Debian: g++-mingw-w64-x86-64-posix);
# the test programs run under Wine:
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
#   cmake --build build-win && ctest --test-dir build-win
# With the Qt for mingw-w64 of tools/qt-mingw.sh ($PALVANE_QT_MINGW, default
# /opt/palvane/qt-6.4.2-mingw64) the whole program is built, window tests
# included; without it, the libraries and their tests.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(palvane_mingw x86_64-w64-mingw32)
# The posix flavour: its C++ library has std::thread and std::mutex.
set(CMAKE_C_COMPILER ${palvane_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${palvane_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${palvane_mingw}-windres)
set(CMAKE_AR ${palvane_mingw}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${palvane_mingw}-gcc-ranlib-posix CACHE FILEPATH "")

if(DEFINED ENV{PALVANE_QT_MINGW})
  set(palvane_qt "$ENV{PALVANE_QT_MINGW}")
else()
  set(palvane_qt /opt/palvane/qt-6.4.2-mingw64)
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${palvane_mingw} ${palvane_qt})
# The Qt build's own moc, rcc and uic are the host's (same version).
set(QT_HOST_PATH /usr CACHE PATH "")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static executables: the test programs need none of the compiler's DLLs
# beside them under Wine, and neither does a copied program.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# ctest runs the programs through Wine, in a prefix of the build folder's
# own unless WINEPREFIX names one (see wine-run.sh).
set(CMAKE_CROSSCOMPILING_EMULATOR
    /bin/sh ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${CMAKE_BINARY_DIR}/wineprefix)
