#!/usr/bin/env bash
# Installs what is missing, builds, and starts Mivora. Without a display it converts the
# sample photos with the default preset through mivora-cli and says where the results are.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# Only what starts: the tests are built by scripts/test.sh.
BUILD_TARGETS="mivora mivora-cli mivora_program_folder" bash scripts/build.sh
BIN="${BUILD_DIR:-build}/bin"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$BIN/mivora" "$@"
fi
echo "画面(DISPLAY)がありません。mivora-cli で標準設定のサンプル変換を行います。"
status=0
"$BIN/mivora-cli" "$BIN/標準設定.pro" || status=$?
echo "変換結果: $(cd "$BIN" && pwd)/Export"
exit $status
