#!/usr/bin/env bash
# A real run of the program under Xvfb over the fixture photos, photographed mid-run into
# docs/screenshots/progress.png; prints what the run wrote.
# Usage: scripts/screenshot_progress.sh [build dir] [photo folder]
#        (defaults: build, tests/fixtures/photos)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
photos="${2:-$root/tests/fixtures/photos}"
ninja -C "$build" mivora mivora_program_folder >/dev/null
# A scratch program folder and scratch source and target folders: nothing real is read or written.
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/program" "$tmp/src" "$tmp/out"
cp -r "$build/bin/." "$tmp/program/"
cp "$photos"/*.jpg "$photos"/*.jpeg "$tmp/src/" 2>/dev/null || true
chmod u+w "$tmp/src"/*
mkdir -p "$root/docs/screenshots"
xvfb-run -a -s "-screen 0 1280x1024x24" "$tmp/program/mivora" \
  --screenshot-progress "$root/docs/screenshots/progress.png" "$tmp/src" "$tmp/out"
ls -l "$root/docs/screenshots/progress.png"
echo "sources: $(ls "$tmp/src" | wc -l), outputs: $(ls "$tmp/out" | wc -l)"
identify -format '%f %wx%h %m q=%Q %[jpeg:sampling-factor]\n' "$tmp/out"/* 2>/dev/null | head -40
