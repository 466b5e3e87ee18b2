#!/usr/bin/env bash
# JPEG XL output against libjxl's own cjxl, at the same distance and effort: COUNT photo-like
# JPEGs of W x H (bench/tools/make_corpus) written as JPEG XL at the same size (no scaling),
# once from their pixels (JpegQuality 90 = distance 1.0, cjxl --lossless_jpeg=0 -d 1.0) and
# once as the lossless JPEG recompression ([Mivora] JxlRecompressJpeg=1, cjxl's default for a
# JPEG). Prints a Markdown table of wall seconds for the set (best of REPS) and total bytes.
# mivora-cli runs with --jobs 1 and cjxl file by file, so both use libjxl's own threads alone.
#   bash bench/jxl.sh                (COUNT=4 W=2400 H=1800 REPS=2 EFFORTS="3 5 7")
set -euo pipefail
cd "$(dirname "$0")/.."
COUNT=${COUNT:-4}
W=${W:-2400}
H=${H:-1800}
REPS=${REPS:-2}
EFFORTS=${EFFORTS:-3 5 7}
CLI=${CLI:-build/bin/mivora-cli}
WORK=${WORK:-bench/work/jxl}
make -s -C bench work/bin/make_corpus
rm -rf "$WORK" && mkdir -p "$WORK/in" "$WORK/out"
bench/work/bin/make_corpus --count "$COUNT" --width "$W" --height "$H" --seed 7 --quality 90 "$WORK/in" >/dev/null
in_bytes=$(cat "$WORK"/in/*.jpg | wc -c)

# The shipped preset (Shift-JIS; the keys are ASCII) at the photos' own size, as JPEG XL.
preset() { # effort recompress
  sed -e "s/^NewWidth=.*/NewWidth=$W\r/" -e "s/^NewHeight=.*/NewHeight=$H\r/" -e "s/^Type=.*/Type=9\r/" \
    -e "s/^JpegQuality=.*/JpegQuality=90\r/" -e "s/^JxlEffort=.*/JxlEffort=$1\r/" \
    -e "s/^JxlRecompressJpeg=.*/JxlRecompressJpeg=$2\r/" -e "s/^Metadata=.*/Metadata=0\r/" -e "s/^IsSafeZone=.*/IsSafeZone=0\r/" \
    "$(dirname "$CLI")/標準設定.pro" >"$WORK/p.pro"
}

best() { # command... : the best wall time of REPS runs, in seconds
  local b=
  for _ in $(seq "$REPS"); do
    rm -rf "$WORK/out" && mkdir -p "$WORK/out"
    local t0 t1
    t0=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    t1=$(date +%s.%N)
    b=$(echo "$t1 - $t0" | bc -l | awk -v b="$b" '{ print (b == "" || $1 < b) ? $1 : b }')
  done
  printf '%.2f' "$b"
}

cjxl_all() { # cjxl options...
  for f in "$WORK"/in/*.jpg; do cjxl "$f" "$WORK/out/$(basename "${f%.jpg}").jxl" "$@" || return 1; done
}

echo "$COUNT JPEGs of ${W}x${H}, $in_bytes bytes; $(nproc) cores"
echo
echo "| what | effort | mivora-cli s | bytes | cjxl s | bytes |"
echo "|---|---:|---:|---:|---:|---:|"
for e in $EFFORTS; do
  for recompress in 0 1; do
    preset "$e" "$recompress"
    ms=$(best "$CLI" --jobs 1 --quiet --input "$WORK/in" --output "$WORK/out" "$WORK/p.pro")
    mb=$(cat "$WORK"/out/*.jxl | wc -c)
    if [ "$recompress" = 1 ]; then
      cs=$(best cjxl_all -e "$e")
      what="JPEG recompressed"
    else
      cs=$(best cjxl_all --lossless_jpeg=0 -d 1.0 -e "$e")
      what="pixels, distance 1.0"
    fi
    cb=$(cat "$WORK"/out/*.jxl | wc -c)
    echo "| $what | $e | $ms | $mb | $cs | $cb |"
  done
done
