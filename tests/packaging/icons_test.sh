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
le() { local n; read -r n < <(od -An -tu"$3" -j"$2" -N"$3" --endian=little "$1"); echo "$n"; }
# Width and height from a PNG's header, as "W H".
png_size() { local w h; read -r w h < <(od -An -tu4 -j16 -N8 --endian=big "$1"); echo "$w $h"; }

ico=packaging/net.kessadyne.Palvane.ico
sizes=""
count=$(le "$ico" 4 2)
for ((i = 0; i < count; i++)); do
  entry=$((6 + 16 * i))
  width=$(le "$ico" "$entry" 1)
  [ "$width" = 0 ] && width=256
  sizes+=" $width"
  offset=$(le "$ico" $((entry + 12)) 4)
  if [ "$width" = 256 ]; then
    magic="$(od -An -tx4 -j"$offset" -N4 --endian=big "$ico")"
    [ "$magic" = " 89504e47" ] || fail "the 256-pixel image is not PNG-compressed"
  fi
done
[ "$sizes" = " 16 24 32 48 64 128 256" ] || fail "$ico holds the sizes$sizes"

renderings=0
for source in packaging/buttons/*.svg; do
  name="$(basename "$source" .svg)"
  for size in 14 21 28; do
    png="packaging/icons/buttons/$name-$size.png"
    [ -f "$png" ] || fail "$png is missing: run tools/icons.sh"
    dims="$(png_size "$png")"
    [ "$dims" = "$size $size" ] || fail "$png measures $dims"
    renderings=$((renderings + 1))
  done
done
for png in packaging/icons/buttons/*.png; do
  name="$(basename "$png" .png)"
  [ -f "packaging/buttons/${name%-*}.svg" ] || fail "$png has no source packaging/buttons/${name%-*}.svg"
done
echo "icon file sizes$sizes; $renderings button renderings"
