#!/usr/bin/env bash
# Makes SQLite's amalgamation (sqlite3.c, sqlite3.h) from Debian's source of
# the host's own SQLite, for the Windows program, which compiles it in:
#
#   tools/sqlite-source.sh          makes the cache when it is missing or was
#                                   made from another source
#   tools/sqlite-source.sh --path   prints the cache's folder and does nothing
#
# The cache ($PALVANE_SQLITE_SOURCE, default /opt/palvane/sqlite-<Debian's
# version of libsqlite3-dev>) holds sqlite3.c, sqlite3.h, Debian's copyright
# file and a stamp; it appears only when complete (made in "<cache>.build",
# renamed at the end), so an interrupted run simply starts again. The Linux
# build links the same version from libsqlite3-dev.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

host_version() { dpkg-query -W -f='${Version}' libsqlite3-dev 2>/dev/null; }

if [ "${1:-}" = "--path" ]; then
  version="$(host_version || true)"
  echo "${PALVANE_SQLITE_SOURCE:-/opt/palvane/sqlite-${version:-unknown}}"
  exit 0
fi

# The host's SQLite names the version; tcl runs the amalgamation's scripts,
# and the host's C compiler builds the generators (lemon, mkkeywordhash).
PALVANE_EXTRA_PACKAGES="libsqlite3-dev tcl gcc make dpkg-dev xz-utils" source "$here/setup.sh"
version="$(host_version)"
prefix="${PALVANE_SQLITE_SOURCE:-/opt/palvane/sqlite-$version}"
stamp="$prefix/palvane-sqlite.stamp"
recipe="sqlite3 $version amalgamation"

if [ -f "$prefix/sqlite3.c" ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$recipe" ]; then
  echo "SQLite source: $prefix"
  exit 0
fi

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
    echo "Cannot write to $parent: make it writable, or set PALVANE_SQLITE_SOURCE" >&2
    exit 1
  fi
fi

# apt-get source needs a source entry: one of our own, made from the system's
# Debian entries (same addresses, suites and key), as tools/qt-mingw.sh does.
if ! apt-get source --print-uris -qq sqlite3 >/dev/null 2>&1; then
  list=/etc/apt/sources.list.d/palvane-deb-src.sources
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

work="$prefix.build"
rm -rf "$work"
mkdir -p "$work"
(cd "$work" && apt-get source -qq "sqlite3=$version")
src="$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'sqlite3-*' | head -n1)"
if [ -z "$src" ] || [ ! -f "$src/tool/mksqlite3c.tcl" ]; then
  echo "Debian's sqlite3 $version source did not unpack as expected" >&2
  exit 1
fi
mkdir -p "$work/bld"
(cd "$work/bld" && "$src/configure" --disable-tcl >/dev/null && make -s sqlite3.c >/dev/null)

out="$prefix.tmp"
rm -rf "$out"
mkdir -p "$out"
cp "$work/bld/sqlite3.c" "$work/bld/sqlite3.h" "$out/"
cp "$src/debian/copyright" "$out/copyright"
echo "$recipe" >"$out/$(basename "$stamp")"
rm -rf "$prefix"
mv "$out" "$prefix"
rm -rf "$work"
echo "SQLite source: $prefix"
