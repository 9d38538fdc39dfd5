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
