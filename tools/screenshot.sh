#!/usr/bin/env bash
# Renders the main window on the demo game folder into docs/screenshot.png.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target palvane-screenshot -j"$(nproc)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -r examples/demo-game "$work/game"
mkdir -p docs
PALVANE_REGISTRY_DIR="$work/registry" QT_QPA_PLATFORM=offscreen \
  build/palvane-screenshot docs/screenshot.png "$work/game"
echo "wrote docs/screenshot.png"
