#!/usr/bin/env bash
# Counts the instructions (valgrind's callgrind, all threads) each converter spends on the
# same files. Unlike seconds, the count does not move when other programs load the machine,
# so it settles "how much work" on a busy shared machine; seconds still need a quiet one.
#   bash bench/instructions.sh [COUNT]     (after bench/sources.py has made bench/work/sources)
set -euo pipefail
cd "$(dirname "$0")/.."
COUNT=${1:-4}
CLI=${CLI:-build/bin/mivora-cli}
SRC=bench/work/sources
PRESETS=bench/work/presets
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

count() { # label, command...
  local label=$1
  shift
  valgrind --tool=callgrind --callgrind-out-file="$WORK/cg.out" "$@" >/dev/null 2>"$WORK/cg.log"
  local n
  n=$(grep -E 'Collected :' "$WORK/cg.log" | awk '{print $NF}')
  printf '| %s | %s | %d | %.0f |\n' "$label" "$COUNT files" "$n" "$(echo "$n / $COUNT / 1000000" | bc -l)"
}

echo "| run | files | instructions | millions a file |"
echo "|---|---|---:|---:|"
for size in 640 1920; do
  case $size in 640) wh=640x480 ;; 1920) wh=1920x1080 ;; esac
  for kind in p3 srgb heic; do
    in="$WORK/in-$kind"
    mkdir -p "$in"
    ls "$SRC/$kind" | grep -v '^\.' | head -n "$COUNT" | while read -r f; do cp "$SRC/$kind/$f" "$in/"; done
    out="$WORK/out"
    rm -rf "$out" && mkdir -p "$out"
    count "$kind $wh mivora-cli --jobs 1" "$CLI" --jobs 1 --quiet --input "$in" --output "$out" "$PRESETS/sources$size.pro"
    if [ "$kind" = heic ]; then
      rm -rf "$out" && mkdir -p "$out"
      count "$kind $wh vipsthumbnail" vipsthumbnail -s "$wh" -o "$out/%s.jpg[Q=90,subsample_mode=on,strip]" "$in"/*
    fi
  done
done
