#!/usr/bin/env bash
# Screenshots of the main window's six pages, taken from outside the real program under Xvfb
# (the Tab key moves to the page tabs, the arrow key turns them), into docs/screenshots/.
# Usage: scripts/screenshot_main.sh [build dir]   (default: build)
# MIVORA_LANG=en takes the English window into main-N-en.png; the default is Japanese (main-N.png),
# whatever the locale.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
. "$root/scripts/screenshot_lib.sh"
ninja -C "$build" mivora mivora_program_folder >/dev/null
# A scratch program folder, so the shot neither reads nor writes the real position file.
tmp="$(mktemp -d)"
trap 'kill $app 2>/dev/null || true; stop_x; rm -rf "$tmp"' EXIT
cp -r "$build/bin/." "$tmp/"
start_x
export MIVORA_LANG="${MIVORA_LANG:-ja}"
suffix=""
[ "$MIVORA_LANG" = ja ] || suffix="-$MIVORA_LANG"
"$tmp/mivora" & app=$!
win=$(wait_window '^Mivora')
xdotool windowfocus --sync "$win"
xdotool key --window "$win" Tab Tab Tab Tab   # folder rows, then the page tabs
mkdir -p "$root/docs/screenshots"
for i in 1 2 3 4 5 6; do
  shot "$win" "$root/docs/screenshots/main-$i$suffix.png"
  xdotool key --window "$win" Right
done
ls -l "$root"/docs/screenshots/main-?"$suffix".png
