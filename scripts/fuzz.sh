#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) into build-fuzz, runs each for SECONDS
# (default 60), then replays tests/fuzz/regressions/ and the fixture photos and BMP
# suite through them once. Prints the executions of each target. Fails on any crash, leak,
# timeout or broken invariant; the input that did it is kept under build-fuzz/fuzz-work/.
#   bash scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
SECS=${1:-60}
bash scripts/setup.sh
BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DMIVORA_FUZZ=ON -DMIVORA_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$BUILD_DIR" --target fuzzers

# A smaller quarantine than ASan's 256 MB keeps a long run's resident size flat below the
# 2 GB limit (at the default it grows for hundreds of MB before it settles).
export ASAN_OPTIONS=quarantine_size_mb=64
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export QT_QPA_PLATFORM=offscreen
TARGETS=(fuzz_ini fuzz_convert_jpg fuzz_convert_bmp fuzz_dateformat
  fuzz_convert_png fuzz_convert_tiff fuzz_convert_webp fuzz_convert_heif fuzz_exif_rewrite fuzz_convert_jxl
  fuzz_convert_raw)
WORK="$BUILD_DIR/fuzz-work"
failed=0
# Seconds one input may take. The slowest inputs of the harness take about 1 s under ASan +
# UBSan (3 to 5 times the plain build), and a CI machine shared with other jobs halves the
# speed again: 10 s failed on a busy machine; 30 s leaves room, and a real hang still ends it.
TIMEOUT=${FUZZ_TIMEOUT:-30}

for t in "${TARGETS[@]}"; do
  mkdir -p "$WORK/$t/corpus" "$WORK/$t/artifacts"
  log="$WORK/$t/fuzz.log"
  # New inputs go to the work corpus; the committed seeds are only read.
  # With the harness's pixel cap no single allocation needs 512 MB: a larger one is a header
  # believed without checking.
  if "$BUILD_DIR/bin/$t" -max_total_time="$SECS" -rss_limit_mb=2048 -malloc_limit_mb=512 -timeout="$TIMEOUT" -print_final_stats=1 \
      -artifact_prefix="$WORK/$t/artifacts/" "$WORK/$t/corpus" "tests/fuzz/corpus/$t" >"$log" 2>&1; then
    result=ok
  else
    result=FAILED
    failed=1
  fi
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
  printf '%-18s %10s executions in %ss (%s/s)  %s\n' "$t" "$execs" "$SECS" "$((execs / SECS))" "$result"
  if [ "$result" != ok ]; then
    grep -E 'ERROR|SUMMARY|invariant|Test unit written' "$log" | head -20 || true
    echo "  full log: $log; reproduce: $BUILD_DIR/bin/$t <the unit named above>"
  fi
done

# Each file given by name runs once: the regressions, then real files from the fixtures.
replay() {
  local t=$1
  shift
  [ $# -gt 0 ] || return 0
  if "$BUILD_DIR/bin/$t" -rss_limit_mb=2048 -malloc_limit_mb=512 -timeout="$TIMEOUT" "$@" >"$WORK/$t/replay.log" 2>&1; then
    printf '%-18s replayed %d inputs: ok\n' "$t" "$#"
  else
    printf '%-18s replay FAILED (%s)\n' "$t" "$WORK/$t/replay.log"
    grep -E 'ERROR|SUMMARY|invariant|Running:' "$WORK/$t/replay.log" | tail -5 || true
    failed=1
  fi
}
shopt -s nullglob
for t in "${TARGETS[@]}"; do
  replay "$t" tests/fuzz/regressions/"$t"/*
done
FIXTURES=tests/fixtures
if [ -d "$FIXTURES" ]; then
  replay fuzz_convert_jpg "$FIXTURES"/photos/*.jpg "$FIXTURES"/photos/*.jpeg
  replay fuzz_convert_bmp "$FIXTURES"/bmpsuite/*/*.bmp
fi
exit $failed
