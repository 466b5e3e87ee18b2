#!/usr/bin/env bash
# The preview's answer times on a 24-megapixel camera-like JPEG, made here (never committed):
# a fixture photo enlarged to 6000 x 4000 with fine grain, so the decoder has a real photo's
# amount of detail to read. Prints bench_preview's table; with CALLGRIND=1 also the
# instructions of the whole sequence, which other programs on the machine do not move.
#   bash bench/preview.sh [REPS]
set -euo pipefail
cd "$(dirname "$0")/.."
REPS=${1:-5}
BUILD=${BUILD_DIR:-build}
BUILD_TARGETS=bench_preview nice bash scripts/build.sh >/dev/null
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/photos"
convert tests/fixtures/photos/landscape_1.jpg -resize 6000x4000! -attenuate 0.4 +noise Gaussian \
  -quality 92 -sampling-factor 2x2 "$WORK/photos/big.jpg"
echo "photo: $(identify -format '%w x %h, %b' "$WORK/photos/big.jpg"); $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
"$BUILD/bin/bench_preview" "$WORK/photos" resources/program "$REPS"
if [ "${CALLGRIND:-0}" = 1 ]; then
  valgrind --tool=callgrind --callgrind-out-file="$WORK/cg.out" "$BUILD/bin/bench_preview" "$WORK/photos" \
    resources/program 1 >/dev/null 2>"$WORK/cg.log"
  echo "instructions, one pass of every step: $(grep -E 'Collected :' "$WORK/cg.log" | awk '{print $NF}')"
fi
