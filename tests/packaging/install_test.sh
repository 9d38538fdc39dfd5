#!/usr/bin/env bash
# What `cmake --install` and CPack make of a build: every file in its place,
# the desktop entry and the AppStream metadata valid, the icons of the sizes
# their folders name, an installed program that finds its server table in
# ../share/palvane/, and a Debian package with its library dependencies.
# Usage: install_test.sh BUILD_DIR DEMO_GAME
set -u
build="$1"
work="$(mktemp -d)"
trap 'kill "$program" 2>/dev/null; wait "$program" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
id=net.kessadyne.Palvane

for tool in desktop-file-validate appstreamcli dpkg-shlibdeps; do
  command -v "$tool" > /dev/null || fail "$tool is missing (desktop-file-utils, appstream, dpkg-dev)"
done

cmake --install "$build" --prefix "$work/usr" > /dev/null || fail "cmake --install"
cd "$work/usr"
expected=(bin/palvane share/palvane/Tarnwell.ini share/applications/$id.desktop
          share/metainfo/$id.metainfo.xml share/icons/hicolor/scalable/apps/$id.svg
          share/doc/palvane/copyright)
for size in 16 24 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for f in "${expected[@]}"; do [ -f "$f" ] || fail "$f not installed"; done
[ -x bin/palvane ] || fail "bin/palvane is not executable"
extra="$(find . -type f | sed 's|^\./||' | sort | comm -13 <(printf '%s\n' "${expected[@]}" | sort) -)"
[ -z "$extra" ] || fail "unexpected files installed: $extra"

desktop-file-validate "share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
grep -qx "Icon=$id" "share/applications/$id.desktop" || fail "the desktop entry names another icon"
grep -q '<svg ' "share/icons/hicolor/scalable/apps/$id.svg" || fail "the scalable icon is no SVG"
grep -q "Copyright: 2026 The Palvane developers" share/doc/palvane/copyright || fail "copyright"
grep -q "^ Permission is hereby granted" share/doc/palvane/copyright || fail "licence text"

# Width and height from each PNG's header.
for size in 16 24 32 48 64 128 256; do
  dims="$(od -An -tu1 -j16 -N8 "share/icons/hicolor/${size}x${size}/apps/$id.png" | tr -s ' ')"
  [ "$dims" = " 0 0 $((size / 256)) $((size % 256)) 0 0 $((size / 256)) $((size % 256))" ] ||
    fail "${size}x${size} icon measures$dims"
done

# The installed program, with nothing beside it, fills the server-name table
# from share/palvane/Tarnwell.ini at its first start.
cp -r "$2" "$work/game"
export PALVANE_REGISTRY_DIR="$work/registry" PALVANE_LOCK_DIR="$work/lock" QT_QPA_PLATFORM=offscreen
mkdir -p "$PALVANE_LOCK_DIR"
bin/palvane -p "$work/game" > "$work/program.log" 2>&1 &
program=$!
for _ in $(seq 100); do
  grep -q '"bristle"="Bristlebane"' "$PALVANE_REGISTRY_DIR/machine.reg" 2>/dev/null && break
  sleep 0.1
done
grep -q '"bristle"="Bristlebane"' "$PALVANE_REGISTRY_DIR/machine.reg" 2>/dev/null ||
  { cat "$work/program.log"; fail "the installed program did not read share/palvane/Tarnwell.ini"; }
echo "installed program read its server table"

cpack -G DEB -B "$work/package" --config "$build/CPackConfig.cmake" > "$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
version="$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")"
deb="$work/package/palvane_${version}_$(dpkg --print-architecture).deb"
# The metadata's newest release is the version built (its history and dates
# are written by hand, so a new version must add one).
newest="$(grep -om1 '<release version="[^"]*"' "share/metainfo/$id.metainfo.xml" | cut -d'"' -f2)"
[ "$newest" = "$version" ] || fail "the metadata's newest release is $newest, the project's version $version"
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$work/package")"
depends="$(dpkg-deb -f "$deb" Depends)"
for lib in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libsqlite3-0 libstdc++6; do
  [[ ", $depends," == *", $lib "* ]] || fail "Depends lacks $lib: $depends"
done
contents="$(dpkg-deb -c "$deb")"
for f in "${expected[@]}"; do
  grep -q " \./usr/$f\$" <<< "$contents" || fail "package lacks /usr/$f"
done
echo "$(basename "$deb"): Depends: $depends"
