#!/usr/bin/env bash
# The Windows build's speed against the Linux build's, on the bench's corpus and its fit640 and
# fit1920 jobs (bench/run.py makes them the same way): mivora-cli.exe from the zip under Wine and the Linux
# mivora-cli, with --jobs 1 and with every core, run back to back in turns, and the ratio of
# their wall times per pair (a shared machine's speed drifts between minutes, hardly within a
# pair). Wine's own start (mivora-cli.exe --help) is timed apart.
#
#   bash scripts/windows/bench.sh [photos (40)] [pairs (5)]
#
# Needs scripts/windows/build.sh (the zip, or WIN_APP=folder holding mivora-cli.exe), the Linux
# build (LINUX_CLI; default build-bench/bin, else build/bin), and what bench/run.py needs for its
# corpus (libjpeg headers). Writes into bench/work/wine/.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
COUNT=${1:-40}
PAIRS=${2:-5}
# The bench's own Release build when there is one (docs/PERFORMANCE.md), else build/.
LINUX_CLI=${LINUX_CLI:-$ROOT/build-bench/bin/mivora-cli}
[ -x "$LINUX_CLI" ] || LINUX_CLI=$ROOT/build/bin/mivora-cli
WINE=${WINE:-/usr/lib/wine/wine64}
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d;winemenubuilder.exe=d"
export WINEPREFIX=${WINEPREFIX:-${MIVORA_WIN_CACHE:-$HOME/.cache/mivora-win64}/bench-prefix}
version=$(sed -n 's/^project(Mivora VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
zip=$ROOT/dist/Mivora-$version-win64.zip
work=$ROOT/bench/work/wine
[ -x "$LINUX_CLI" ] || { echo "missing $LINUX_CLI: run scripts/build.sh" >&2; exit 2; }

echo "Linux: $LINUX_CLI ($(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$(dirname "$LINUX_CLI")/../CMakeCache.txt" 2>/dev/null))"
make -s -C "$ROOT/bench"
rm -rf "$work/app" && mkdir -p "$work"
if [ -n "${WIN_APP:-}" ]; then # a program folder of its own instead of the zip's
  cp -r "$WIN_APP" "$work/app"
else
  [ -f "$zip" ] || { echo "missing $zip: run scripts/windows/build.sh" >&2; exit 2; }
  (cd "$work" && unzip -q -o "$zip" && mv "Mivora-$version-win64" app)
fi
[ -f "$WINEPREFIX/system.reg" ] || { "$WINE" wineboot -i >/dev/null 2>&1; "$(dirname "$WINE")/wineserver" -w; }

python3 - "$ROOT" "$work" "$COUNT" "$PAIRS" "$LINUX_CLI" "$WINE" <<'PY'
import os, shutil, statistics, subprocess, sys, time
root, work, count, pairs, linux_cli, wine = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5], sys.argv[6]
sys.path.insert(0, os.path.join(root, "bench"))
import run as bench

name, w, h, seed = bench.CORPORA[0]
corpus = bench.subset(bench.make_corpus(name, w, h, seed, max(count, 1)), count)
exe = os.path.join(work, "app", "mivora-cli.exe")
def winpath(p):
    return subprocess.run([wine, "winepath", "-w", p], capture_output=True, text=True).stdout.strip()
out = os.path.join(work, "out")
wcorpus, wout = winpath(corpus), winpath(out)
cores = os.cpu_count()

def timed(cmd):
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    subprocess.run(["sync"])
    for f in os.listdir(corpus):  # from the page cache, as the bench does
        open(os.path.join(corpus, f), "rb").read()
    t = time.monotonic()
    subprocess.run(cmd(out), check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.monotonic() - t

start = [timed(lambda o: [wine, exe, "--help"]) for _ in range(3)]
print(f"Wine start of mivora-cli.exe --help: median {statistics.median(start):.2f} s")
for (w, h), jobs in [(size, j) for size in ((640, 480), (1920, 1080)) for j in (1, cores)]:
    preset = os.path.join(work, f"fit{w}.pro")
    bench.write_preset(preset, bench.fit_preset(w, h))
    wpreset = winpath(preset)
    lin, win, ratio = [], [], []
    for i in range(pairs):
        runs = {
            "linux": lambda: timed(lambda o: [linux_cli, "--jobs", str(jobs), "--quiet", "--input", corpus, "--output", o, preset]),
            "wine": lambda: timed(lambda o: [wine, exe, "--jobs", str(jobs), "--quiet", "--input", wcorpus, "--output", wout, wpreset]),
        }
        order = ("linux", "wine") if i % 2 == 0 else ("wine", "linux")
        got = {k: runs[k]() for k in order}
        lin.append(got["linux"]); win.append(got["wine"]); ratio.append(got["wine"] / got["linux"])
    print(f"fit{w} {name} x{count} --jobs {jobs}: linux median {statistics.median(lin):.2f} s, "
          f"wine median {statistics.median(win):.2f} s; wine/linux per pair "
          + ", ".join(f"{r:.2f}" for r in ratio) + f"; median {statistics.median(ratio):.2f}")
PY
