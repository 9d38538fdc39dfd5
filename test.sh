#!/usr/bin/env bash
# Builds and runs every test; ends with CTest's summary.
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh

jobs="$(nproc)"
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DPALVANE_BUILD_TESTS=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

# Windows: everything but the windows cross-built with mingw-w64, its tests run
# under Wine in the build folder's own prefix, set up once before the tests
# start side by side.
PALVANE_EXTRA_PACKAGES="g++-mingw-w64-x86-64-posix wine wine64" source tools/setup.sh
export WINEPREFIX="$PWD/build-win/wineprefix" WINEDEBUG=-all
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p build-win
  wineboot -i >/dev/null 2>&1
fi
wineserver -w
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake >/dev/null
cmake --build build-win -j"$jobs"
ctest --test-dir build-win --output-on-failure -j2
