#!/usr/bin/env bash
# Renders the hicolor PNG icons from packaging/icons/io.github.mivora.Mivora.svg; run after
# changing the SVG and commit the PNGs (needs librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../packaging/icons"
for s in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$s" -h "$s" io.github.mivora.Mivora.svg -o "io.github.mivora.Mivora-$s.png"
done
