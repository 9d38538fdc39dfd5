#!/usr/bin/env bash
# Builds Palvane (Release) into build/ and starts it with the options given.
#   ./run.sh [-p FOLDER | -t | -?]
#   ./run.sh --demo     opens a fresh copy of examples/demo-game
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DPALVANE_BUILD_TESTS=OFF >/dev/null
cmake --build build --target palvane -j"$(nproc)"

if [ "${1:-}" = "--demo" ]; then
  shift
  rm -rf build/demo-game
  cp -r examples/demo-game build/demo-game
  exec build/palvane -p "$PWD/build/demo-game" "$@"
fi
exec build/palvane "$@"
