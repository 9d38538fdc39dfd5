#!/usr/bin/env bash
# Builds and runs every test; ends with CTest's summary.
set -euo pipefail
cd "$(dirname "$0")"
# clang and its runtime (libFuzzer) for the fuzzing pass; the validators of
# the desktop entry and the AppStream metadata, and dpkg-shlibdeps, for the
# test of what is installed and packaged; setfacl, to give a file an ACL that
# a replacement must keep; an X server, xdotool, xwininfo and xev, for the
# hand-over between copies on a real window system.
PALVANE_EXTRA_PACKAGES="clang libclang-rt-14-dev desktop-file-utils appstream dpkg-dev acl xvfb xdotool x11-utils"
source tools/setup.sh

jobs="$(nproc)"
export QT_QPA_PLATFORM=offscreen

# Sanitizers: every Linux test, window tests included, again under
# AddressSanitizer (with leak detection) and UndefinedBehaviorSanitizer.
sanitize_start=$SECONDS
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DPALVANE_SANITIZE=ON \
  -DPALVANE_BUILD_TESTS=ON >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"
echo "Sanitizer leg: $((SECONDS - sanitize_start)) s"

# Fuzzing: a short pass over every fuzz target (fuzz/run.sh SECONDS).
fuzz/run.sh 10

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DPALVANE_BUILD_TESTS=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

# Windows: the whole program cross-built with mingw-w64 against the Qt of
# tools/qt-mingw.sh, when that is in its cache (building it takes an hour:
# without it, the libraries and their tests). The tests run under Wine in the
# build folder's own prefix, set up once before they start side by side;
# every one has a time limit, as a program under Wine that waits for an
# answer nobody gives would otherwise wait for ever.
PALVANE_EXTRA_PACKAGES="g++-mingw-w64-x86-64-posix wine wine64 nsis zip xvfb xdotool x11-utils openbox libxtst-dev" \
  source tools/setup.sh
qt_mingw="${PALVANE_QT_MINGW:-/opt/palvane/qt-6.4.2-mingw64}"
if [ ! -f "$qt_mingw/lib/cmake/Qt6/Qt6Config.cmake" ]; then
  echo "No Qt for mingw-w64 in $qt_mingw (tools/qt-mingw.sh builds it): Windows leg without the windows"
fi
# The Windows program compiles in SQLite, made once from Debian's source.
tools/sqlite-source.sh
export WINEPREFIX="$PWD/build-win/wineprefix" WINEDEBUG=-all
sh cmake/wine-prefix.sh
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake >/dev/null
cmake --build build-win -j"$jobs"
# A test under Wine that starts just as the previous one's wineserver is
# ending dies at once ("recvmsg: Connection reset by peer"), so a failed test
# gets one more run here. (A server kept running instead keeps Wine's helper
# processes, and the output pipes they inherited, open.) The same tests run
# twice on Linux above without a second chance.
ctest --test-dir build-win --output-on-failure -j2 --timeout 900 --repeat until-pass:2
