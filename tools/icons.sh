#!/usr/bin/env bash
# Renders the program's pictures from their SVG sources; run it after
# changing an SVG and commit what it writes:
# - the program's icon, packaging/net.kessadyne.Palvane.svg, into the PNG
#   sizes installed on Linux and built into the windows
#   (packaging/icons/NxN.png) and into the Windows icon file
#   (packaging/net.kessadyne.Palvane.ico);
# - the buttons' pictures, packaging/buttons/NAME.svg, at 14, 21 and 28
#   pixels (packaging/icons/buttons/NAME-SIZE.png): a button shows them at
#   14 logical pixels, so these are 100%, 150% and 200% scale, each drawn
#   for its own pixel grid rather than scaled from another.
set -euo pipefail
cd "$(dirname "$0")/.."
PALVANE_EXTRA_PACKAGES="librsvg2-bin icoutils" source tools/setup.sh

svg=packaging/net.kessadyne.Palvane.svg
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p packaging/icons
rm -f packaging/icons/*.png
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" "$svg" -o "$work/$size.png"
  cp "$work/$size.png" "packaging/icons/${size}x${size}.png"
done
# Windows shows 16 to 48 pixels in lists and title bars (24 and 32 for 16
# at 150% and 200%), 64 to 256 in large views; the 256 image stays
# PNG-compressed inside the file, as Windows expects it.
icotool -c -o packaging/net.kessadyne.Palvane.ico \
  "$work/16.png" "$work/24.png" "$work/32.png" "$work/48.png" "$work/64.png" \
  "$work/128.png" --raw="$work/256.png"

mkdir -p packaging/icons/buttons
rm -f packaging/icons/buttons/*.png
for source in packaging/buttons/*.svg; do
  name="$(basename "$source" .svg)"
  for size in 14 21 28; do
    rsvg-convert -w "$size" -h "$size" "$source" -o "packaging/icons/buttons/$name-$size.png"
  done
done
echo "wrote packaging/icons/*.png, packaging/net.kessadyne.Palvane.ico and packaging/icons/buttons/*.png"
