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
# The language as the programs choose it: --lang, then MIVORA_LANG, then the locale (ja* is
# Japanese, anything else English).
lang=${MIVORA_LANG:-}
args=("$@")
for i in "${!args[@]}"; do
  case "${args[$i]}" in
    --lang=*) lang=${args[$i]#--lang=} ;;
    --lang) lang=${args[$((i + 1))]:-} ;;
  esac
done
if [ "$lang" != ja ] && [ "$lang" != en ]; then
  case "${LC_ALL:-${LC_MESSAGES:-${LANG:-}}}" in
    ja*) lang=ja ;;
    *) lang=en ;;
  esac
fi
if [ "$lang" = ja ]; then
  echo "画面(DISPLAY)がありません。mivora-cli で標準設定のサンプル変換を行います。"
else
  echo "No display (DISPLAY is not set): converting the sample photos with the default preset through mivora-cli."
fi
status=0
"$BIN/mivora-cli" --lang "$lang" "$BIN/標準設定.pro" || status=$?
if [ "$lang" = ja ]; then
  echo "変換結果: $(cd "$BIN" && pwd)/Export"
else
  echo "Results: $(cd "$BIN" && pwd)/Export"
fi
exit $status
