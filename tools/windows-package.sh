#!/usr/bin/env bash
# Packs a Windows build's Palvane.exe for players:
#   tools/windows-package.sh BUILD_DIR DIST_DIR
# makes DIST_DIR/Palvane-<version>-win64/ (the files), its .zip and
# DIST_DIR/Palvane-<version>-setup.exe (NSIS). tools/windows-release.sh
# builds first and calls this; the Windows tests call it on their build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$1" && pwd)"
mkdir -p "$2"
dist="$(cd "$2" && pwd)"

qt="${PALVANE_QT_MINGW:-/opt/palvane/qt-6.4.2-mingw64}"
version="$(sed -n 's/^project(Palvane VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
name="Palvane-$version-win64"
stage="$dist/$name"

# Text files for Windows end their lines with CR LF (a file, or standard input).
crlf() { sed 's/\r$//; s/$/\r/' "$@"; }

rm -rf "$stage"
mkdir -p "$stage/licenses"
x86_64-w64-mingw32-strip -o "$stage/Palvane.exe" "$build/Palvane.exe"
cp "$root/data/Tarnwell.ini" "$stage/Tarnwell.ini"
sed "s/@VERSION@/$version/g" "$root/packaging/windows/README.txt" | crlf >"$stage/README.txt"
crlf "$root/LICENSE" >"$stage/LICENSE.txt"
for f in Qt-NOTICE.txt LGPL-3.0-only.txt GPL-3.0-only.txt THIRD-PARTY-NOTICES.txt; do
  crlf "$qt/licenses/$f" >"$stage/licenses/$f"
done
# The compiler's runtime, linked in statically (-static): mingw-w64's C
# start-up code and import libraries, and winpthreads, whose licences ask for
# their notices in copies of the program; GCC's own runtime libraries, whose
# exception asks for none, are named too. The versions are those installed,
# which built the program.
mingw_version="$(dpkg-query -W -f='${Version}' mingw-w64-x86-64-dev)"
gcc_version="$(dpkg-query -W -f='${Version}' gcc-mingw-w64-x86-64-posix-runtime)"
{
  cat <<EOF
Palvane.exe contains, linked statically, the runtime of the mingw-w64
compiler that built it:

- mingw-w64's C runtime start-up code and import libraries, and winpthreads,
  its POSIX threads library, from Debian's source package mingw-w64, version
  $mingw_version (https://snapshot.debian.org/package/mingw-w64/$mingw_version/).
  Their copyright and licence notices follow, as Debian gives them.
- GCC's runtime libraries (libgcc, libstdc++), from Debian's binary package
  gcc-mingw-w64-x86-64-posix-runtime, version $gcc_version, under the GNU
  General Public License version 3 with the GCC Runtime Library Exception,
  which puts no condition on programs built with them.

EOF
  cat /usr/share/doc/mingw-w64-x86-64-dev/copyright
} | crlf >"$stage/licenses/MINGW-W64-NOTICE.txt"

# SQLite, compiled in from the amalgamation of tools/sqlite-source.sh.
sqlite="$("$root/tools/sqlite-source.sh" --path)"
sqlite_debian="$(cut -d' ' -f2 "$sqlite/palvane-sqlite.stamp")"
sqlite_version="$(sed -n 's/^#define SQLITE_VERSION *"\(.*\)"$/\1/p' "$sqlite/sqlite3.h")"
{
  cat <<EOF
Palvane.exe contains SQLite, version $sqlite_version, compiled in, made from
Debian's source package sqlite3, version $sqlite_debian
(https://snapshot.debian.org/package/sqlite3/$sqlite_debian/).
SQLite is in the public domain, as Debian's copyright file for it says:

EOF
  cat "$sqlite/copyright"
} | crlf >"$stage/licenses/SQLITE-NOTICE.txt"

rm -f "$dist/$name.zip" "$dist/Palvane-$version-setup.exe"
(cd "$dist" && zip -qrX "$name.zip" "$name")
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" \
  -DOUTFILE="$dist/Palvane-$version-setup.exe" \
  -DICON="$root/packaging/net.kessadyne.Palvane.ico" \
  "$root/packaging/windows/palvane.nsi"
