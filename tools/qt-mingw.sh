#!/usr/bin/env bash
# Builds a static Qt (qtbase only) for 64-bit Windows with mingw-w64, from
# Debian's own qt6-base source, so the Windows program can be built here.
#
#   tools/qt-mingw.sh           builds into $PALVANE_QT_MINGW when it is
#                               missing or was built another way
#   tools/qt-mingw.sh --adopt   stamps a cache that an earlier version of this
#                               script built (those left no stamp) as built
#                               the way this one builds, instead of building
#                               it again; only for a cache built the same way
#
# The cache ($PALVANE_QT_MINGW, default /opt/palvane/qt-6.4.2-mingw64)
# appears only when complete: the build runs in "<cache>.build" beside it and
# installs into "<cache>.part", renamed at the end. Interrupted at any point,
# a rerun goes on from where it stopped. The cache's stamp holds what built
# it (the source's version, the toolchain, the configure options and the
# change to the source): when any of them changes here, it is built again.
# Once it is installed, the build tree and the source (about 3 GB) are
# removed, unless PALVANE_QT_KEEP_BUILD=1. The host's moc, rcc and uic (same
# version, Debian's qt6-base-dev-tools) serve the cross build. Run by a user
# other than root, it makes the cache's folder through sudo and gives it to
# that user.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

qt_version=6.4.2
prefix="${PALVANE_QT_MINGW:-/opt/palvane/qt-${qt_version}-mingw64}"
work="$prefix.build"
src="$work/src"
stamp="$prefix/palvane-qt.stamp"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

# --- what builds the cache -----------------------------------------------------
# The one change to the source. Qt 6.4.2's Windows platform plugin asks for
# the DirectWrite font database whenever DirectWrite 3 is there, but Qt Gui
# compiles that class only with Direct2D as well, which this build leaves out:
# the plugin then fails to link. Ask for it under the same condition as Qt Gui
# compiles it: the two lines (the header's include and the use) that test it.
patch_file=src/plugins/platforms/windows/qwindowsintegration.cpp
patch_old='#if QT_CONFIG(directwrite3)'
patch_new='#if QT_CONFIG(directwrite3) && QT_CONFIG(direct2d)'
patch_lines=2

toolchain_text() {
  cat <<'EOF'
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
}

# Settled once: changing a feature rebuilds most of Qt.
#  - tabletevent: Debian's source leaves out the wintab headers.
#  - dynamicgl: the Windows plugin uses it even with OpenGL off.
#  - freetype (bundled): the offscreen plugin's text, and the program's text
#    under Wine (Qt's own FreeType drawing).
qt_options=(
  -DCMAKE_BUILD_TYPE=Release
  -DQT_HOST_PATH=/usr
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DBUILD_SHARED_LIBS=OFF
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
  -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_xml=OFF
  -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF -DFEATURE_printsupport=OFF
  -DFEATURE_concurrent=OFF -DFEATURE_vulkan=OFF
  -DFEATURE_tabletevent=OFF -DFEATURE_dynamicgl=OFF
  -DFEATURE_direct2d=OFF -DFEATURE_direct2d1_1=OFF
  -DFEATURE_icu=OFF -DFEATURE_openssl=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF
  -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF
  -DFEATURE_freetype=ON -DFEATURE_harfbuzz=ON
  -DFEATURE_testlib=ON -DFEATURE_widgets=ON -DFEATURE_gui=ON
)

# Debian's version of the source: the host tools' own, as their moc, rcc and
# uic must be of the same Qt.
source_version() { dpkg-query -W -f='${Version}' qt6-base-dev-tools; }

recipe() {
  echo "qt6-base $(source_version)"
  echo "--- toolchain"
  toolchain_text
  echo "--- configure options"
  printf '%s\n' "${qt_options[@]}"
  echo "--- change to the source"
  printf '%s (%s lines)\n-%s\n+%s\n' "$patch_file" "$patch_lines" "$patch_old" "$patch_new"
}

# --- licence notices, shipped with every program linked against this Qt --------
# Qt's own licences, where its exact source is, and the notices of the
# third-party code built into it, collected from the source's attribution
# files. Written into the cache, as the source is not kept.
write_notices() {
  local dest="$1/licenses"
  mkdir -p "$dest"
  cp "$src/LICENSES/LGPL-3.0-only.txt" "$src/LICENSES/GPL-3.0-only.txt" "$dest/"
  local debian_version patches
  debian_version="$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)"
  patches="$(grep -v -e '^#' -e '^[[:space:]]*$' "$src/debian/patches/series" | sed 's/^/  /')"
  cat >"$dest/Qt-NOTICE.txt" <<EOF
This program contains the Qt toolkit, version $qt_version (modules Core, Gui,
Widgets), linked statically, used under the GNU Lesser General Public License
version 3 (LGPL-3.0-only.txt beside this file, which builds on the GNU General
Public License version 3, GPL-3.0-only.txt).

Qt is Copyright (C) The Qt Company Ltd. and other contributors.

Its exact source is Debian's source package qt6-base, version $debian_version:
  https://snapshot.debian.org/package/qt6-base/$debian_version/
  (also https://sources.debian.org/src/qt6-base/$debian_version/)
that is, Qt's release $qt_version of qtbase without the files Debian leaves
out, with Debian's patches (its debian/patches folder) applied:
$patches
and one more change, made by the build script tools/qt-mingw.sh of this
program's source: in $patch_file, each of the $patch_lines lines
  $patch_old
became
  $patch_new
(the Windows plugin then links without Direct2D, which this build leaves
out). The same script holds the configure options it was built with.

This program's complete source, with that script and everything needed to
relink the program with a modified Qt, is published under the MIT licence at
https://github.com/palvane/palvane (the version given in README.txt).
EOF
  python3 - "$src" "$dest/THIRD-PARTY-NOTICES.txt" <<'PY'
import json, os, sys
src, out = sys.argv[1], sys.argv[2]
# Code for other systems or for modules this Qt leaves out.
skip = ("xcb", "wasm", "android", "gradle", "VulkanMemoryAllocator", "libpsl",
        "forkfd", "network", "sql", "xml", "dbus", "opengl", "printsupport",
        "vulkan", "cocoa", "ios", "eglfs", "wayland", "linuxfb", "vnc", "doc",
        "tests", "examples", "tools", "concurrent")
entries = []
for top, dirs, files in os.walk(os.path.join(src, "src")):
    dirs.sort()
    rel = os.path.relpath(top, src)
    if any(part in skip for part in rel.split(os.sep)):
        continue
    if "qt_attribution.json" not in files:
        continue
    with open(os.path.join(top, "qt_attribution.json"), encoding="utf-8") as f:
        data = json.loads(f.read(), strict=False)
    for item in data if isinstance(data, list) else [data]:
        text = ""
        lf = item.get("LicenseFile")
        if lf:
            for name in lf.split(";") if isinstance(lf, str) else lf:
                path = os.path.join(top, name.strip())
                if os.path.isfile(path):
                    with open(path, encoding="utf-8", errors="replace") as f:
                        text += f.read().rstrip() + "\n"
        entries.append((item.get("Name", item.get("Id", "?")), item, text))
with open(out, "w", encoding="utf-8") as f:
    f.write("Third-party code built into Qt, as Qt's attribution files list it.\n\n")
    for name, item, text in entries:
        f.write("=" * 78 + "\n" + name + "\n")
        for key in ("Version", "Homepage", "License"):
            if item.get(key):
                f.write(f"{key}: {item[key]}\n")
        if item.get("Copyright"):
            f.write("\n" + item["Copyright"].strip() + "\n")
        if text:
            f.write("\n" + text)
        f.write("\n")
PY
}

# The host's Qt tools, the cross compiler and what the build runs.
PALVANE_EXTRA_PACKAGES="g++-mingw-w64-x86-64-posix ninja-build dpkg-dev xz-utils python3" \
  source "$here/setup.sh"

# A cache is made only by this script: it is up to date when its stamp matches.
if [ "${1:-}" = "--adopt" ]; then
  if [ ! -f "$prefix/lib/cmake/Qt6/Qt6Config.cmake" ]; then
    echo "No Qt for mingw-w64 in $prefix to adopt" >&2
    exit 1
  fi
  [ -d "$src/LICENSES" ] && write_notices "$prefix"
  recipe >"$stamp"
  echo "Qt for mingw-w64: $prefix stamped as built by this script"
  exit 0
fi
if [ -f "$prefix/lib/cmake/Qt6/Qt6Config.cmake" ] && [ -f "$stamp" ] &&
   [ "$(cat "$stamp")" = "$(recipe)" ]; then
  echo "Qt for mingw-w64: $prefix"
  exit 0
fi
if [ -d "$prefix" ]; then
  echo "Qt for mingw-w64 in $prefix was built another way: building it again"
fi

started=$SECONDS
# /opt is root's: the cache's own folder (/opt/palvane) is made through sudo
# and given to the user who builds. A folder of the user's choosing that
# exists is never taken over.
parent="$(dirname "$prefix")"
if [ ! -d "$parent" ]; then
  mkdir -p "$parent" 2>/dev/null || {
    $SUDO mkdir -p "$parent"
    $SUDO chown "$(id -u):$(id -g)" "$parent"
  }
elif [ ! -w "$parent" ]; then
  if [ "$parent" = /opt/palvane ]; then
    $SUDO chown "$(id -u):$(id -g)" "$parent"
  else
    echo "Cannot write to $parent: make it writable, or set PALVANE_QT_MINGW" >&2
    exit 1
  fi
fi
mkdir -p "$work"

# A build tree or source left by another recipe is not resumed.
if [ -f "$work/recipe" ] && [ "$(cat "$work/recipe")" != "$(recipe)" ]; then
  rm -rf "$work/build" "$src"
fi
recipe >"$work/recipe"

# --- the source: Debian's qt6-base, the host tools' own version --------------
host_version="$(source_version)"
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
  # The version is the source's own: its Qt release must be this script's.
  unpacked_version="$(sed -n 's/^set(QT_REPO_MODULE_VERSION "\(.*\)")$/\1/p' "$unpacked/.cmake.conf")"
  if [ "$unpacked_version" != "$qt_version" ]; then
    echo "Debian's qt6-base $host_version is Qt ${unpacked_version:-of no known version}, not $qt_version" >&2
    exit 1
  fi
  # The change, checked: a line that is not there would otherwise show an
  # hour later as a link error.
  target="$unpacked/$patch_file"
  if [ "$(grep -cxF "$patch_old" "$target")" != "$patch_lines" ]; then
    echo "$patch_file does not hold the line \"$patch_old\" $patch_lines times: the change to it needs a new look" >&2
    exit 1
  fi
  awk -v old="$patch_old" -v new="$patch_new" '$0 == old { $0 = new } { print }' \
    "$target" >"$target.new"
  mv "$target.new" "$target"
  if [ "$(grep -cxF "$patch_new" "$target")" != "$patch_lines" ]; then
    echo "the change to $patch_file did not take" >&2
    exit 1
  fi
  rm -rf "$src"
  mv "$unpacked" "$src"
  rm -rf "$work/src.part"
fi

# --- configure -----------------------------------------------------------------
toolchain="$work/toolchain.cmake"
toolchain_text >"$toolchain"
build="$work/build"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$src" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
    "${qt_options[@]}" \
  || { rm -f "$build/build.ninja"; exit 1; }
fi

# --- build and install -----------------------------------------------------------
cmake --build "$build" -j"$(nproc)"
rm -rf "$prefix.part" "$prefix.tmp"
DESTDIR="$prefix.part" cmake --install "$build" >/dev/null
# DESTDIR puts the tree under the full prefix path inside the staging folder.
write_notices "$prefix.part$prefix"
recipe >"$prefix.part$prefix/$(basename "$stamp")"
mv "$prefix.part$prefix" "$prefix.tmp"
rm -rf "$prefix.part" "$prefix"
mv "$prefix.tmp" "$prefix"
if [ "${PALVANE_QT_KEEP_BUILD:-0}" != 1 ]; then
  rm -rf "$work"
fi

elapsed=$((SECONDS - started))
echo "Qt for mingw-w64 built in $((elapsed / 60)) min $((elapsed % 60)) s: $prefix ($(du -sh "$prefix" | cut -f1))"
