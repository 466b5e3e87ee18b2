#!/usr/bin/env bash
# The live preview of the real program beside its main window, under Xvfb with openbox (a real
# window manager places and frames the windows), at three screen sizes, into
# docs/screenshots/preview-WxH[-en].png (the whole screen: neither window covers the other) and
# docs/screenshots/preview[-en].png (the preview alone, at 1920 x 1080, then at 100 %). Prints how
# long the preview took to follow a change (from the program's own log) and proof that the
# target folder stayed empty.
# Usage: scripts/screenshot_preview.sh [build dir] [photo...]   (default: build, three fixtures)
#        MIVORA_LANG=en for the English window; SIZES="1024x768 ..." for other screens.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
shift || true
photos=("$@")
[ ${#photos[@]} -gt 0 ] || photos=("$root"/tests/fixtures/photos/landscape_{1,3,6}.jpg)
. "$root/scripts/screenshot_lib.sh"
command -v openbox >/dev/null || { echo "openbox is needed (bash scripts/setup.sh)" >&2; exit 1; }
ninja -C "$build" mivora mivora_program_folder >/dev/null
export MIVORA_LANG="${MIVORA_LANG:-ja}"
suffix=""
[ "$MIVORA_LANG" = ja ] || suffix="-$MIVORA_LANG"
mkdir -p "$root/docs/screenshots"
tmp="$(mktemp -d)"
app="" wm="" xvfb=""
cleanup() { for p in $app $wm $xvfb; do kill "$p" 2>/dev/null || true; done; }
trap 'cleanup; rm -rf "$tmp"' EXIT

for size in ${SIZES:-1024x768 1366x768 1920x1080}; do
  # A fresh program folder each time: no stored window position, as on a first start.
  rm -rf "$tmp/program" "$tmp/src" "$tmp/out"
  mkdir -p "$tmp/program" "$tmp/src" "$tmp/out"
  cp -r "$build/bin/." "$tmp/program/"
  rm -f "$tmp/program/mivora.ini"
  cp "${photos[@]}" "$tmp/src/"
  preset="$tmp/program/標準設定.pro"
  sed -i "s#^InportFolder=.*#InportFolder=$tmp/src#; s#^ExportFolder=.*#ExportFolder=$tmp/out#" "$preset"
  for n in $(seq 90 120); do [ -e "/tmp/.X$n-lock" ] || break; done
  Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 & xvfb=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  openbox >/dev/null 2>&1 & wm=$!
  sleep 1
  QT_LOGGING_RULES="mivora.ui.debug=true" "$tmp/program/mivora" 2>"$tmp/log" & app=$!
  win=$(wait_window '^Mivora')
  xdotool windowfocus --sync "$win"
  xdotool key --window "$win" alt+p
  preview=$(wait_window ' - Mivora$')
  for _ in $(seq 100); do grep -q 'preview .* shown' "$tmp/log" && break; sleep 0.1; done
  sleep 1
  # A click on the main window leaves the preview above it.
  xdotool mousemove --window "$win" 20 60 click 1
  sleep 0.5
  shot root "$root/docs/screenshots/preview-$size$suffix.png"
  echo "$size: main $(xdotool getwindowgeometry "$win" | tr '\n' ' ')"
  echo "$size: preview $(xdotool getwindowgeometry "$preview" | tr '\n' ' ')"
  if [ "$size" = 1920x1080 ]; then
    shot "$preview" "$root/docs/screenshots/preview$suffix.png"
    # 100 %: Z in the preview.
    xdotool windowfocus --sync "$preview"
    xdotool key --window "$preview" z
    sleep 2
    shot "$preview" "$root/docs/screenshots/preview-100$suffix.png"
  fi
  grep 'preview .* shown' "$tmp/log" | tail -n 3 || true
  echo "$size: files in the target folder: $(ls -A "$tmp/out" | wc -l)"
  cleanup
  app="" wm="" xvfb=""
  sleep 0.5
done
ls -l "$root"/docs/screenshots/preview*"$suffix".png
