#!/usr/bin/env bash
# A tree of tiny JPEGs (FILES files in FOLDERS folders, two levels deep) converted with
# Subfolders=1: the wall time of a dry run (listing and planning every name) and the wall time
# and peak memory of the conversion, for the full tree and for a tenth of it (memory should
# not grow with the count). Usage: bench/tree_bench.sh [build dir]   (FILES=10000 FOLDERS=500)
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=${1:-build}/bin
FILES=${FILES:-10000}
FOLDERS=${FOLDERS:-500}
JOBS=${JOBS:-2}
WORK=${WORK:-bench/work/tree}
rm -rf "$WORK" && mkdir -p "$WORK/seed"

# The preset: the shipped default at 64 x 48 with subfolders on and the folders left empty.
preset() { # $1 = output path, $2 = NewWidth, $3 = NewHeight
  python3 - "$BIN/標準設定.pro" "$1" "$2" "$3" <<'EOF'
import sys
src, dst, w, h = sys.argv[1:]
lines = open(src, 'rb').read().split(b'\r\n')
values = {b'NewWidth': w.encode(), b'NewHeight': h.encode(), b'Subfolders': b'1', b'IsTimeStamp': b'0'}
out = []
for l in lines:
    k = l.split(b'=', 1)[0]
    out.append(k + b'=' + values[k] if k in values else l)
open(dst, 'wb').write(b'\r\n'.join(out))
EOF
}
preset "$WORK/tree.pro" 32 24
preset "$WORK/seed.pro" 64 48

# One tiny photo, made by the program itself from a sample.
"$BIN/mivora-cli" --quiet --input resources/program/Inport --output "$WORK/seed" "$WORK/seed.pro"
seed=$(ls "$WORK"/seed/*.jpg | head -1)

make_tree() { # $1 = root, $2 = files, $3 = folders
  python3 - "$seed" "$1" "$2" "$3" <<'EOF'
import os, sys
seed, root, files, folders = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
data = open(seed, 'rb').read()
per = files // folders
for f in range(folders):
    d = os.path.join(root, '%02d' % (f % 25), '%03d' % f)
    os.makedirs(d, exist_ok=True)
    for i in range(per):
        open(os.path.join(d, 'IMG_%04d.jpg' % i), 'wb').write(data)
EOF
}

measure() { # $1 = label, $2 = files, $3 = folders
  local in="$WORK/in-$2" out="$WORK/out-$2"
  make_tree "$in" "$2" "$3"
  mkdir -p "$out"
  sync
  /usr/bin/time -f "%e %M" -o "$WORK/dry.txt" \
    "$BIN/mivora-cli" --dry-run --input "$in" --output "$out" "$WORK/tree.pro" > /dev/null
  /usr/bin/time -f "%e %M" -o "$WORK/run.txt" \
    "$BIN/mivora-cli" --quiet --jobs "$JOBS" --input "$in" --output "$out" "$WORK/tree.pro"
  local written
  written=$(find "$out" -type f | wc -l)
  read -r dry_s dry_kb < "$WORK/dry.txt"
  read -r run_s run_kb < "$WORK/run.txt"
  printf '| %s | %d files / %d folders | %s s | %s s | %d MiB | %d |\n' \
    "$1" "$2" "$3" "$dry_s" "$run_s" $((run_kb / 1024)) "$written"
}

echo '| tree | size | dry run (list + names) | conversion | peak memory | outputs |'
echo '|---|---|---|---|---|---|'
measure "tenth" $((FILES / 10)) $((FOLDERS / 10))
measure "full" "$FILES" "$FOLDERS"
