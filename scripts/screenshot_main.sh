#!/usr/bin/env bash
# Screenshots of the main window's five pages under Xvfb, into docs/screenshots/main-1..5.png.
# Usage: scripts/screenshot_main.sh [build dir]   (default: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
ninja -C "$build" mivora mivora_program_folder >/dev/null
# A scratch program folder, so the shot neither reads nor writes the real position file.
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
cp -r "$build/bin/." "$tmp/"
xvfb-run -a -s "-screen 0 1280x1024x24" "$tmp/mivora" --screenshot-pages "$root/docs/screenshots"
ls -l "$root"/docs/screenshots/main-*.png
