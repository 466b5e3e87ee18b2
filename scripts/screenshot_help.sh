#!/usr/bin/env bash
# The help page in Mivora's own window, as it opens where no web browser can be started (this
# Xvfb display has none), under openbox, into docs/screenshots/help[-en].png.
# Usage: scripts/screenshot_help.sh [build dir]      MIVORA_LANG=en for the English page.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
. "$root/scripts/screenshot_lib.sh"
command -v openbox >/dev/null || { echo "openbox is needed (bash scripts/setup.sh)" >&2; exit 1; }
ninja -C "$build" mivora mivora_program_folder >/dev/null
export MIVORA_LANG="${MIVORA_LANG:-ja}"
suffix=""
[ "$MIVORA_LANG" = ja ] || suffix="-$MIVORA_LANG"
tmp="$(mktemp -d)"
app="" wm=""
trap 'kill $app $wm 2>/dev/null || true; stop_x; rm -rf "$tmp"' EXIT
mkdir -p "$tmp/program"
cp -r "$build/bin/." "$tmp/program/"
start_x
openbox >/dev/null 2>&1 & wm=$!
sleep 1
# No browser may answer, whatever this machine has.
BROWSER=/bin/false PATH="/usr/bin:/bin" "$tmp/program/mivora" >/dev/null 2>&1 & app=$!
win=$(wait_window '^Mivora')
xdotool windowfocus --sync "$win"
xdotool key --window "$win" alt+h
help=$(wait_window '^(ﾍﾙﾌﾟ|Help) - Mivora$')
sleep 1
mkdir -p "$root/docs/screenshots"
shot "$help" "$root/docs/screenshots/help$suffix.png"
ls -l "$root/docs/screenshots/help$suffix.png"
