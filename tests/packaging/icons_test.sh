#!/usr/bin/env bash
# The program's pictures as tools/icons.sh leaves them: the Windows icon file
# holds every size Windows draws, 16 to 256 pixels, the largest
# PNG-compressed; every button picture has its three renderings, each of
# its own size, and no rendering is left without its SVG.
# Usage: icons_test.sh SOURCE_DIR
set -u
cd "$1" || exit 1
fail() { echo "FAIL: $*"; exit 1; }
# Little-endian unsigned integer of N bytes at OFFSET in FILE.
le() { od -An -tu"$3" -j"$2" -N"$3" --endian=little "$1" | tr -d ' '; }
# Width and height from a PNG's header, as "W H".
png_size() { echo "$(od -An -tu4 -j16 -N4 --endian=big "$1" | tr -d ' ') $(od -An -tu4 -j20 -N4 --endian=big "$1" | tr -d ' ')"; }

ico=packaging/net.kessadyne.Palvane.ico
sizes=""
for ((i = 0; i < $(le "$ico" 4 2); i++)); do
  entry=$((6 + 16 * i))
  width=$(le "$ico" "$entry" 1)
  [ "$width" = 0 ] && width=256
  sizes+=" $width"
  offset=$(le "$ico" $((entry + 12)) 4)
  magic="$(od -An -tx1 -j"$offset" -N4 "$ico" | tr -d ' ')"
  if [ "$width" = 256 ]; then
    [ "$magic" = 89504e47 ] || fail "the 256-pixel image is not PNG-compressed"
  fi
done
[ "$sizes" = " 16 24 32 48 64 128 256" ] || fail "$ico holds the sizes$sizes"

count=0
for source in packaging/buttons/*.svg; do
  name="$(basename "$source" .svg)"
  for size in 14 21 28; do
    png="packaging/icons/buttons/$name-$size.png"
    [ -f "$png" ] || fail "$png is missing: run tools/icons.sh"
    [ "$(png_size "$png")" = "$size $size" ] || fail "$png measures $(png_size "$png")"
    count=$((count + 1))
  done
done
for png in packaging/icons/buttons/*.png; do
  name="$(basename "$png" .png)"
  [ -f "packaging/buttons/${name%-*}.svg" ] || fail "$png has no source packaging/buttons/${name%-*}.svg"
done
echo "icon file sizes$sizes; $count button renderings"
