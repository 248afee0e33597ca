#!/usr/bin/env bash
# Renders the logo (131 x 45 JPEG) and the program icon (PNG, 24-bit colour,
# several sizes) from their SVG sources in resources/. Needs ImageMagick and
# the Liberation fonts.
set -euo pipefail
cd "$(dirname "$0")/../resources"
convert -density 96 -background white logo.svg -flatten -quality 95 -strip logo.jpg
for size in 16 32 48 64 128 256; do
  convert -background white -density $((96 * size / 32)) icons/velmora.svg -flatten \
    -resize "${size}x${size}" -depth 8 -strip "PNG24:icons/velmora-$size.png"
done
