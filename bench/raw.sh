#!/usr/bin/env bash
# Camera RAW speed: a 6000 x 4000 (24 MP) DNG made here (never committed, see bench/raw/make_dng.cpp)
# converted by mivora-cli to a 1600 x 1200 JPEG (half-size development), the same with
# RawEmbeddedPreview=1 (the camera's full-size JPEG), and to 6000 x 4000 (full development),
# next to LibRaw's own dcraw_emu with the camera's white balance, half size (-h) and full.
# One worker each; the best of REPS runs, wall time.
#   bash bench/raw.sh [REPS]
set -euo pipefail
cd "$(dirname "$0")/.."
REPS=${1:-3}
BUILD=${BUILD_DIR:-build}
BUILD_TARGETS=mivora-cli nice bash scripts/build.sh >/dev/null
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
g++ -std=c++17 -O2 -fPIC -Itests bench/raw/make_dng.cpp -o "$WORK/make_dng" $(pkg-config --cflags --libs Qt6Gui)
mkdir -p "$WORK/in" "$WORK/out"
QT_QPA_PLATFORM=offscreen "$WORK/make_dng" tests/fixtures/photos/landscape_1.jpg "$WORK/in/photo.dng" 6000 4000
echo "DNG: $(stat -c %s "$WORK/in/photo.dng") bytes; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"

preset() { # NAME WIDTH HEIGHT PREVIEW
  sed -e "s/^NewWidth=.*/NewWidth=$2/" -e "s/^NewHeight=.*/NewHeight=$3/" -e 's/^JpegQuality=.*/JpegQuality=90/' \
    -e "s/^RawEmbeddedPreview=.*/RawEmbeddedPreview=$4\r/" resources/program/標準設定.pro > "$WORK/$1.pro"
}
best() { # LABEL COMMAND...
  local label=$1 bestTime=
  shift
  for _ in $(seq "$REPS"); do
    rm -f "$WORK"/out/* "$WORK"/in/*.tiff
    local t0 t1
    t0=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    t1=$(date +%s.%N)
    bestTime=$(echo "$t1 $t0 ${bestTime:-1e9}" | awk '{d = $1 - $2; print (d < $3) ? d : $3}')
  done
  printf '%-44s %6.2f s\n' "$label" "$bestTime"
}
preset half 1600 1200 0
preset preview 1600 1200 1
preset full 6000 4000 0
cli() { QT_QPA_PLATFORM=offscreen "$BUILD/bin/mivora-cli" --jobs 1 --input "$WORK/in" --output "$WORK/out" "$WORK/$1.pro"; }
best "mivora 1600x1200, half-size development" cli half
best "mivora 1600x1200, embedded preview" cli preview
best "mivora 6000x4000, full development" cli full
best "dcraw_emu -w -h -T (half size)" dcraw_emu -w -h -T "$WORK/in/photo.dng"
best "dcraw_emu -w -T (full)" dcraw_emu -w -T "$WORK/in/photo.dng"
