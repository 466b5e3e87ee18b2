#!/usr/bin/env bash
# A real run of the program under Xvfb over the fixture photos, started with its own 実行 key
# and photographed mid-run into docs/screenshots/progress.png; prints what the run wrote.
# Usage: scripts/screenshot_progress.sh [build dir] [photo folder]
#        (defaults: build, tests/fixtures/photos)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
photos="${2:-$root/tests/fixtures/photos}"
. "$root/scripts/screenshot_lib.sh"
ninja -C "$build" mivora mivora_program_folder >/dev/null
# A scratch program folder and scratch source and target folders: nothing real is read or written.
tmp="$(mktemp -d)"
trap 'kill $app 2>/dev/null || true; stop_x; rm -rf "$tmp"' EXIT
mkdir -p "$tmp/program" "$tmp/src" "$tmp/out"
cp -r "$build/bin/." "$tmp/program/"
# Enough photos that the run is still going when the picture is taken (a run of the fixtures
# alone ends within a second).
for k in $(seq 30); do
  for f in "$photos"/*.jpg; do cp "$f" "$tmp/src/$k-$(basename "$f")"; done
done
chmod u+w "$tmp/src"/*
preset="$tmp/program/標準設定.pro"
sed -i "s#^InportFolder=.*#InportFolder=$tmp/src#; s#^ExportFolder=.*#ExportFolder=$tmp/out#" "$preset"
start_x
# No file browser opens at the end: the shell launcher finds none.
PATH=/usr/bin:/bin XDG_CURRENT_DESKTOP=none BROWSER=true MIVORA_LANG=ja "$tmp/program/mivora" & app=$!
win=$(wait_window '^Mivora')
xdotool windowfocus --sync "$win"
sleep 1 # the window takes keys only once its first paint is done
xdotool key --window "$win" alt+g
progress=$(wait_window '変換中です')
mkdir -p "$root/docs/screenshots"
shot "$progress" "$root/docs/screenshots/progress.png"
for _ in $(seq 600); do xdotool search --name '変換中です' >/dev/null 2>&1 || break; sleep 0.1; done
ls -l "$root/docs/screenshots/progress.png"
echo "sources: $(ls "$tmp/src" | wc -l), outputs: $(ls "$tmp/out" | wc -l)"
identify -format '%f %wx%h %m q=%Q %[jpeg:sampling-factor]\n' "$tmp/out"/* 2>/dev/null | head -10
