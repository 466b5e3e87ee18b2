#!/usr/bin/env bash
# How long a large preset takes to load: the shipped default with MB megabytes of other keys in
# a section of their own before [Mivora] (so every key of ours lies beyond them), loaded by a dry
# run of an empty folder. The time is the load, the rest of the run being nothing.
# Usage: bench/preset_bench.sh [build dir]   (MB=200)
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=${1:-build}/bin
MB=${MB:-200}
WORK=${WORK:-bench/work/preset}
rm -rf "$WORK" && mkdir -p "$WORK/in" "$WORK/out"

python3 - "$BIN/標準設定.pro" "$WORK/big.pro" "$MB" <<'EOF'
import sys
src, dst, mb = sys.argv[1], sys.argv[2], int(sys.argv[3])
text = open(src, 'rb').read()
head, own = text.split(b'[Mivora]', 1)
line = b'Comment%08d=' + b'x' * 40 + b'\r\n'
with open(dst, 'wb') as f:
    f.write(head + b'[Notes]\r\n')
    n = mb * 1024 * 1024 // len(line % 0)
    for i in range(n):
        f.write(line % i)
    f.write(b'[Mivora]' + own)
EOF

ls -l "$WORK/big.pro" | awk '{printf "preset: %.0f MB\n", $5 / 1048576}'
/usr/bin/time -f "%e s, %M KiB peak" -o "$WORK/time.txt" \
  "$BIN/mivora-cli" --dry-run --input "$WORK/in" --output "$WORK/out" "$WORK/big.pro" > /dev/null
echo "load (dry run of an empty folder): $(cat "$WORK/time.txt")"
