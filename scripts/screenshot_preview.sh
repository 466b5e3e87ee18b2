#!/usr/bin/env bash
# The live preview window of the real program under Xvfb, over a fixture photo, into
# docs/screenshots/preview.png. Then one change in the source folder field, to print how long
# the preview took to follow (from the program's own log), and proof that the target folder
# stayed empty.
# Usage: scripts/screenshot_preview.sh [build dir] [photo...]   (default: build, three fixtures)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
shift || true
photos=("$@")
[ ${#photos[@]} -gt 0 ] || photos=("$root"/tests/fixtures/photos/landscape_{1,3,6}.jpg)
. "$root/scripts/screenshot_lib.sh"
ninja -C "$build" mivora mivora_program_folder >/dev/null
# A scratch program folder and scratch source and target folders: nothing real is read or written.
tmp="$(mktemp -d)"
trap 'kill $app 2>/dev/null || true; stop_x; rm -rf "$tmp"' EXIT
mkdir -p "$tmp/program" "$tmp/src" "$tmp/out"
cp -r "$build/bin/." "$tmp/program/"
cp "${photos[@]}" "$tmp/src/"
preset="$tmp/program/標準設定.pro"
sed -i "s#^InportFolder=.*#InportFolder=$tmp/src#; s#^ExportFolder=.*#ExportFolder=$tmp/out#" "$preset"
start_x
export MIVORA_LANG="${MIVORA_LANG:-ja}"
suffix=""
[ "$MIVORA_LANG" = ja ] || suffix="-$MIVORA_LANG"
QT_LOGGING_RULES="mivora.ui.debug=true" "$tmp/program/mivora" 2>"$tmp/log" & app=$!
win=$(wait_window '^Mivora')
xdotool windowfocus --sync "$win"
xdotool key --window "$win" alt+p
preview=$(wait_window ' - Mivora$')
for _ in $(seq 100); do grep -q 'preview .* shown' "$tmp/log" && break; sleep 0.1; done
mkdir -p "$root/docs/screenshots"
shot "$preview" "$root/docs/screenshots/preview$suffix.png"
# A change in the main window: the source folder field gets a trailing slash (same folder).
# The source folder field kept the focus.
xdotool windowfocus --sync "$win"
xdotool key --window "$win" End slash
sleep 2
# A change of a setting alone: the width's up arrow (the preview moved out of the way first).
xdotool windowmove "$preview" 0 560
xdotool mousemove --window "$win" 610 161 click 1
sleep 2
[ -z "${MIVORA_DEBUG_SHOT:-}" ] || import -window root "$MIVORA_DEBUG_SHOT"
grep 'preview .* shown' "$tmp/log" || true
ls -l "$root/docs/screenshots/preview$suffix.png"
echo "files in the target folder: $(ls -A "$tmp/out" | wc -l)"
