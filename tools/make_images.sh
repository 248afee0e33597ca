#!/usr/bin/env bash
# Renders the logo (131 x 45 JPEG) from its SVG source in resources/. (The
# program icon's PNGs are made at build time.) Needs ImageMagick and the
# Liberation fonts.
set -euo pipefail
cd "$(dirname "$0")/../resources"
convert -density 96 -background white logo.svg -flatten -quality 95 -strip logo.jpg
