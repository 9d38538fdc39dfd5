#!/usr/bin/env bash
# Renders the main window on the demo game folder for the README:
#   tools/screenshot.sh             docs/screenshot.png (Linux, offscreen)
#   tools/screenshot.sh --windows   docs/screenshot-windows.png: the Windows
#       program under Wine, in a new prefix made by `wineboot -i` with nothing
#       copied into it, as a player running it under Wine has it (needs the
#       Qt for mingw-w64 of tools/qt-mingw.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/setup.sh
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -r examples/demo-game "$work/game"
mkdir -p docs

if [ "${1:-}" != "--windows" ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build --target palvane-screenshot -j"$(nproc)"
  PALVANE_REGISTRY_DIR="$work/registry" QT_QPA_PLATFORM=offscreen \
    build/palvane-screenshot docs/screenshot.png "$work/game"
  echo "wrote docs/screenshot.png"
  exit 0
fi

PALVANE_EXTRA_PACKAGES="g++-mingw-w64-x86-64-posix wine wine64" source tools/setup.sh
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake >/dev/null
cmake --build build-win --target palvane-screenshot -j"$(nproc)"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
wineboot -i >/dev/null 2>&1
# Its window driver draws nowhere: the picture is the window's own drawing.
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
wine build-win/palvane-screenshot.exe "$(winepath -w "$PWD")\\docs\\screenshot-windows.png" \
  "$(winepath -w "$work/game")"
wineserver -w
echo "wrote docs/screenshot-windows.png"
