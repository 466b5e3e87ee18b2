#!/usr/bin/env bash
# Makes the sample photos of resources/program/Inport: photo-like pictures of different sizes
# and orientations, each with an EXIF shooting date (and one stored sideways with an EXIF
# Orientation), so a fresh build shows a real conversion with the default preset.
# Deterministic: fixed seeds. Needs ImageMagick's convert (picture generator) and python3.
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=resources/program/Inport
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
mkdir -p "$OUT"

# name, size, seed, colours, date, orientation, extra drawing
make() {
  local name=$1 size=$2 seed=$3 colours=$4 date=$5 orientation=$6
  shift 6
  convert -size "$size" -seed "$seed" "plasma:$colours" -blur 0x1.2 "$@" \
    -strip -sampling-factor 2x2 -quality 82 "$TMP/$name"
  python3 scripts/add_exif.py "$TMP/$name" "$OUT/$name" "$date" "$orientation"
}

make IMG_0001.jpg 800x600 11 skyblue-forestgreen "2024:04:29 10:12:30" 1
make IMG_0002.jpg 480x640 23 orange-firebrick "2024:05:03 15:40:05" 1 \
  -fill 'rgba(255,255,240,0.6)' -draw 'circle 240,200 240,140'
make IMG_0003.jpg 320x240 37 gold-navy "2023:12:31 23:59:59" 1
# Stored landscape, shown portrait: the arrow points up once the photo is turned upright.
make IMG_0004.jpg 640x480 41 lightpink-seagreen "2024:08:15 08:05:00" 6 \
  -fill white -draw 'polygon 180,240 270,170 270,310' -draw 'rectangle 270,222 460,258'

for f in "$OUT"/IMG_000?.jpg; do
  printf '%s %s bytes\n' "$f" "$(stat -c %s "$f")"
done
