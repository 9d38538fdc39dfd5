#!/usr/bin/env bash
# Renders the main window on the demo game folder for the README, at the
# scales a screen may have:
#   tools/screenshot.sh             docs/screenshot.png (Linux, offscreen, at
#       100%), docs/screenshot-150.png and docs/screenshot-200.png
#   tools/screenshot.sh --windows   docs/screenshot-windows.png and
#       docs/screenshot-windows-200.png: the Windows program under Wine, in a
#       new prefix made by `wineboot -i` with nothing copied into it, as a
#       player running it under Wine has it, set to 96 and then 192 dots per
#       inch (needs the Qt for mingw-w64 of tools/qt-mingw.sh)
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
  for scale in 1 1.5 2; do
    case "$scale" in
      1) out=docs/screenshot.png ;;
      1.5) out=docs/screenshot-150.png ;;
      2) out=docs/screenshot-200.png ;;
    esac
    rm -rf "$work/registry"
    PALVANE_REGISTRY_DIR="$work/registry" QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR="$scale" \
      build/palvane-screenshot "$out" "$work/game"
    echo "wrote $out"
  done
  exit 0
fi

PALVANE_EXTRA_PACKAGES="g++-mingw-w64-x86-64-posix wine wine64" source tools/setup.sh
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake >/dev/null
cmake --build build-win --target palvane-screenshot -j"$(nproc)"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
wineboot -i >/dev/null 2>&1
# Its window driver draws nowhere: the picture is the window's own drawing.
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
for dpi in 96 192; do
  out=docs/screenshot-windows.png
  [ "$dpi" = 96 ] || out="docs/screenshot-windows-$((dpi * 100 / 96)).png"
  # The screen's scale, as Windows' display settings set it.
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  wineserver -w
  wine build-win/palvane-screenshot.exe "$(winepath -w "$PWD")\\${out//\//\\}" \
    "$(winepath -w "$work/game")"
  wineserver -w
  echo "wrote $out"
done
