#!/usr/bin/env bash
# Renders the program's icon, packaging/net.kessadyne.Palvane.svg, into the
# PNG sizes installed on Linux and built into the windows
# (packaging/icons/NxN.png) and into the Windows icon file
# (packaging/net.kessadyne.Palvane.ico). Run it after changing the SVG and
# commit what it writes.
set -euo pipefail
cd "$(dirname "$0")/.."
PALVANE_EXTRA_PACKAGES="librsvg2-bin icoutils" source tools/setup.sh

svg=packaging/net.kessadyne.Palvane.svg
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p packaging/icons
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" "$svg" -o "$work/$size.png"
done
for size in 16 32 48 64 128 256; do
  cp "$work/$size.png" "packaging/icons/${size}x${size}.png"
done
# Windows shows 16 to 48 pixels in lists and title bars and 256 in large
# views; the 256 image stays PNG-compressed inside the file.
icotool -c -o packaging/net.kessadyne.Palvane.ico \
  "$work/16.png" "$work/24.png" "$work/32.png" "$work/48.png" "$work/64.png" \
  --raw="$work/256.png"
echo "wrote packaging/icons/*.png and packaging/net.kessadyne.Palvane.ico"
