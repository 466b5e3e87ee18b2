#!/bin/sh
# Screenshots of the folder dialog and the about box under Xvfb, into docs/screenshots/.
# Usage: scripts/screenshot_dialogs.sh [build dir]   (default: build)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
[ -d "$build" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
ninja -C "$build" tst_DialogLayout
mkdir -p "$root/docs/screenshots"
MIVORA_SCREENSHOT_DIR="$root/docs/screenshots" QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bin/tst_DialogLayout"
ls -l "$root/docs/screenshots/select-folder.png" "$root/docs/screenshots/about.png"
