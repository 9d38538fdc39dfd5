#!/usr/bin/env bash
# Builds a static Qt (qtbase only) for 64-bit Windows with mingw-w64, from
# Debian's own qt6-base source, so the Windows program can be built here.
#
#   tools/qt-mingw.sh            builds into $PALVANE_QT_MINGW when missing
#
# The cache ($PALVANE_QT_MINGW, default /opt/palvane/qt-6.4.2-mingw64)
# appears only when complete: the build runs in "<cache>.build" beside it and
# installs into "<cache>.part", renamed at the end. Interrupted at any point,
# a rerun goes on from where it stopped. The host's moc, rcc and uic (same
# version, Debian's qt6-base-dev-tools) serve the cross build.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

qt_version=6.4.2
prefix="${PALVANE_QT_MINGW:-/opt/palvane/qt-${qt_version}-mingw64}"
if [ -f "$prefix/lib/cmake/Qt6/Qt6Config.cmake" ]; then
  echo "Qt for mingw-w64: $prefix"
  exit 0
fi

started=$SECONDS
work="$prefix.build"
mkdir -p "$work"

PALVANE_EXTRA_PACKAGES="g++-mingw-w64-x86-64-posix ninja-build dpkg-dev xz-utils" \
  source "$here/setup.sh"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

# --- the source: Debian's qt6-base, the host tools' own version --------------
host_version="$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)"
case "$host_version" in
  "$qt_version"*) ;;
  *) echo "qt6-base-dev-tools is $host_version, not $qt_version" >&2; exit 1 ;;
esac

src="$work/src"
if [ ! -f "$src/CMakeLists.txt" ]; then
  # apt-get source needs a source entry: one of our own, made from the
  # system's Debian entries (same addresses, suites and key).
  list=/etc/apt/sources.list.d/palvane-deb-src.sources
  if ! apt-get source --print-uris -qq qt6-base >/dev/null 2>&1; then
    tmp="$(mktemp)"
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed -n '/^Types:/,$p' /etc/apt/sources.list.d/debian.sources |
        sed 's/^Types:.*/Types: deb-src/' >"$tmp"
    else
      grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"$tmp"
      list=/etc/apt/sources.list.d/palvane-deb-src.list
    fi
    if [ ! -s "$tmp" ]; then
      echo "No Debian entry in the apt sources to make a source entry from" >&2
      exit 1
    fi
    $SUDO install -m 644 "$tmp" "$list"
    rm -f "$tmp"
    $SUDO apt-get update
  fi
  rm -rf "$work/src.part"
  mkdir -p "$work/src.part"
  (cd "$work/src.part" && apt-get source -qq "qt6-base=$host_version")
  unpacked="$(find "$work/src.part" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n1)"
  rm -rf "$src"
  mv "$unpacked" "$src"
  rm -rf "$work/src.part"
fi

# --- configure -----------------------------------------------------------------
toolchain="$work/toolchain.cmake"
cat >"$toolchain" <<'EOF'
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_AR x86_64-w64-mingw32-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB x86_64-w64-mingw32-gcc-ranlib-posix CACHE FILEPATH "")
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF

build="$work/build"
if [ ! -f "$build/build.ninja" ]; then
  # Settled once: changing a feature later rebuilds most of Qt.
  #  - tabletevent: Debian's source leaves out the wintab headers.
  #  - dynamicgl: the Windows plugin uses it even with OpenGL off.
  #  - freetype (bundled) is what the offscreen plugin needs.
  cmake -S "$src" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DBUILD_SHARED_LIBS=OFF \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_xml=OFF \
    -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_vulkan=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_dynamicgl=OFF \
    -DFEATURE_direct2d=OFF -DFEATURE_direct2d1_1=OFF \
    -DFEATURE_icu=OFF -DFEATURE_openssl=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF \
    -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF \
    -DFEATURE_freetype=ON -DFEATURE_harfbuzz=ON \
    -DFEATURE_testlib=ON -DFEATURE_widgets=ON -DFEATURE_gui=ON \
  || { rm -f "$build/build.ninja"; exit 1; }
fi

# --- build and install -----------------------------------------------------------
cmake --build "$build" -j"$(nproc)"
rm -rf "$prefix.part" "$prefix.tmp"
DESTDIR="$prefix.part" cmake --install "$build" >/dev/null
# DESTDIR puts the tree under the full prefix path inside the staging folder.
mv "$prefix.part$prefix" "$prefix.tmp"
rm -rf "$prefix.part"
mv "$prefix.tmp" "$prefix"

elapsed=$((SECONDS - started))
echo "Qt for mingw-w64 built in $((elapsed / 60)) min $((elapsed % 60)) s: $prefix ($(du -sh "$prefix" | cut -f1))"
