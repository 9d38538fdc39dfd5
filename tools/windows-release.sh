#!/usr/bin/env bash
# Makes what a Windows player downloads, in dist/:
#   Palvane-<version>-win64.zip     Palvane.exe, Tarnwell.ini, README.txt, licences
#   Palvane-<version>-setup.exe     the same files behind an NSIS installer
# Builds the Qt for mingw-w64 first when it is not in its cache (an hour).
set -euo pipefail
cd "$(dirname "$0")/.."

tools/qt-mingw.sh
tools/sqlite-source.sh
PALVANE_EXTRA_PACKAGES="g++-mingw-w64-x86-64-posix nsis zip" \
  source tools/setup.sh

build=build-win-release
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DPALVANE_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target palvane -j"$(nproc)"
tools/windows-package.sh "$build" dist
ls -l "$build/Palvane.exe" dist/*.zip dist/*-setup.exe
