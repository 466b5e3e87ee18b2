#!/usr/bin/env bash
# Draws the built-in 1600x1200 sample photo of the safe-zone preview (a simple landscape).
# Only its 4:3 shape matters; re-run after changing the drawing and commit the JPEG.
set -euo pipefail
out="${1:-$(dirname "$0")/../images/SafeZoneSample.jpg}"
convert -size 1600x760 gradient:'#5fa8e8'-'#d8ecfa' \
  \( -size 1600x440 gradient:'#6fb04a'-'#2f6a22' \) -append \
  -fill '#ffe680' -stroke '#f5c542' -strokewidth 8 -draw 'circle 1240,250 1240,360' \
  -stroke none -fill '#7a8a9a' -draw 'polygon 0,760 380,380 760,760' \
  -fill '#8c9cac' -draw 'polygon 420,760 860,300 1300,760' \
  -fill '#ffffff' -draw 'polygon 790,373 860,300 930,373 895,360 860,390 825,360' \
  -fill '#ffffff' -draw 'ellipse 300,180 120,40 0,360' -draw 'ellipse 400,200 100,35 0,360' \
  -fill '#5b3a1e' -draw 'rectangle 240,820 270,1000' \
  -fill '#2e7d32' -draw 'circle 255,800 255,700' \
  -fill '#c62828' -draw 'rectangle 1100,880 1340,1060' -fill '#8d1c1c' -draw 'polygon 1080,880 1220,780 1360,880' \
  -fill '#ffeb3b' -draw 'rectangle 1200,960 1250,1060' \
  -quality 85 -sampling-factor 2x2 -strip "$out"
