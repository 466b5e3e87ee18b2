#!/usr/bin/env python3
"""HEIC as phones write it (a grid of 512 x 512 HEVC tiles) into 1920x1080 and 640x480 JPEGs.

    bench/heic.py [--count 4] [--reps 3] [--cli build/bin/mivora-cli] [--before OTHER-mivora-cli]

From the 12 MP corpus of bench/run.py it makes, once, into bench/work/heic/: grid HEICs (tiles
by heif-enc quality 50, x265 preset ultrafast, joined by tests/testutil/make_heic_grid.py), and
one 17920 x 3000 panorama of five corpus photos side by side. Each converter turns each set into
each size --reps times in rotating order: mivora-cli (and --before, an older build) at --jobs 1
and --jobs <cores>, and heif-convert's bare decode of every file to PNG for scale. Prints a
Markdown table of median wall and CPU seconds, peak RSS and outputs written.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run as bench  # noqa: E402  (bench/run.py: corpus, presets, timing)

HEIC = os.path.join(bench.WORK, "heic")
JOIN = os.path.join(bench.ROOT, "tests", "testutil", "make_heic_grid.py")
TILE = 512


def encode_tiles(src, tmp, prefix):
    """src cut into TILE-sized HEVC tiles, row by row; returns (columns, rows, tile files)."""
    w, h = (int(v) for v in subprocess.check_output(["identify", "-format", "%w %h", src], text=True).split())
    cols, rows = -(-w // TILE), -(-h // TILE)
    # Edge tiles reach past the picture: padded with grey, cut off by the grid's output size.
    bench.run(["convert", src, "-crop", f"{TILE}x{TILE}", "+repage", "-background", "gray", "-extent",
               f"{TILE}x{TILE}", os.path.join(tmp, prefix + "_%05d.png")])
    tiles = []
    for i in range(cols * rows):
        png = os.path.join(tmp, f"{prefix}_{i:05d}.png")
        heic = png[:-4] + ".heic"
        bench.run(["heif-enc", "-q", "50", "-p", "preset=ultrafast", "-o", heic, png], stdout=subprocess.DEVNULL)
        tiles.append(heic)
    return cols, rows, tiles


def join(out, cols, rows, w, h, tiles):
    bench.run([sys.executable, JOIN, out, "--cols", str(cols), "--rows", str(rows), "--width", str(w),
               "--height", str(h)] + tiles)


def make_sets(count):
    corpus = bench.make_corpus("12mp", 4000, 3000, 12, max(count, 5))
    photos = os.path.join(HEIC, "grid")
    pano = os.path.join(HEIC, "panorama")
    stamp = os.path.join(HEIC, ".done")
    if os.path.exists(stamp) and open(stamp).read() == str(count):
        return photos, pano
    shutil.rmtree(HEIC, ignore_errors=True)
    os.makedirs(photos)
    os.makedirs(pano)
    jpgs = bench.jpegs(corpus)
    tmp = os.path.join(HEIC, "tmp")
    for jpg in jpgs[:count]:
        out = os.path.join(photos, os.path.splitext(os.path.basename(jpg))[0] + ".heic")
        bench.log(f"  grid: {out}")
        os.makedirs(tmp)
        cols, rows, tiles = encode_tiles(jpg, tmp, "t")
        join(out, cols, rows, 4000, 3000, tiles)
        shutil.rmtree(tmp)
    # Five photos side by side, each cut to 7 tiles wide: 17920 x 3000 (ImageMagick's policy
    # here refuses pictures past 16384, so the panorama is joined from its tiles).
    bench.log("  panorama: 17920 x 3000")
    os.makedirs(tmp)
    per = []
    for i, jpg in enumerate(jpgs[:5]):
        part = os.path.join(tmp, f"p{i}.png")
        bench.run(["convert", jpg, "-crop", f"{7 * TILE}x3000+0+0", "+repage", part])
        per.append(encode_tiles(part, tmp, f"p{i}")[2])
    rows = len(per[0]) // 7
    tiles = [per[p][r * 7 + c] for r in range(rows) for p in range(5) for c in range(7)]
    join(os.path.join(pano, "panorama.heic"), 35, rows, 35 * TILE, 3000, tiles)
    shutil.rmtree(tmp)
    open(stamp, "w").write(str(count))
    return photos, pano


def converters(clis, preset, cores):
    c = []
    for name, cli in clis:
        for j in sorted({1, cores}):
            c.append((f"{name} --jobs {j}", lambda i, o, cli=cli, j=j: (
                [cli, "--jobs", str(j), "--quiet", "--input", i, "--output", o, preset], None)))
    if bench.have("heif-convert"):
        c.append(("heif-convert (full-size PNG, one by one)", lambda i, o: (
            ["sh", "-c", 'for f in "$0"/*.heic; do heif-convert "$f" "$1/$(basename "$f" .heic).png" '
             '>/dev/null || exit 1; done', i, o], None)))
    return c


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--count", type=int, default=4, help="grid photos (default 4)")
    ap.add_argument("--reps", type=int, default=3)
    ap.add_argument("--cli", default=os.path.join(bench.ROOT, "build", "bin", "mivora-cli"))
    ap.add_argument("--before", help="another mivora-cli to compare with (e.g. a build of the previous commit)")
    ap.add_argument("--sizes", default="1920x1080,640x480")
    a = ap.parse_args()

    bench.run(["make", "-s", "-C", bench.BENCH])
    photos, pano = make_sets(a.count)
    clis = [("mivora-cli", os.path.abspath(a.cli))]
    if a.before:
        clis.append(("before", os.path.abspath(a.before)))
    cores = os.cpu_count() or 1
    pdir = os.path.join(bench.WORK, "presets")
    os.makedirs(pdir, exist_ok=True)
    bench.log(f"load before the run: {os.getloadavg()}")
    rows = []
    for size in a.sizes.split(","):
        w, h = (int(v) for v in size.split("x"))
        preset = os.path.join(pdir, f"heic{w}.pro")
        p = bench.fit_preset(w, h)
        p[("Mivora", "ModernSources")] = 1
        bench.write_preset(preset, p)
        for kind, folder in (("grid photos 4000x3000", photos), ("panorama 17920x3000", pano)):
            conv = converters(clis, preset, cores)
            if size != a.sizes.split(",")[0]:
                conv = [c for c in conv if not c[0].startswith("heif-convert")]  # same decode again
            times = {label: [] for label, _ in conv}
            outs = {}
            for rep in range(a.reps):
                order = conv[rep % len(conv):] + conv[:rep % len(conv)]
                for label, build in order:
                    out = os.path.join(bench.WORK, "out", "heic", label.replace(" ", "_"))
                    shutil.rmtree(out, ignore_errors=True)
                    os.makedirs(out)
                    argv, cwd = build(folder, out)
                    os.sync()
                    t = bench.timed(argv, cwd)
                    times[label].append(t)
                    outs[label] = len(os.listdir(out))
                    bench.log(f"  {kind} {size} rep {rep + 1} {label}: {t[0]:.2f} s wall, {t[1]:.2f} s cpu, "
                              f"{t[2]:.0f} MB")
            n = len([f for f in os.listdir(folder) if f.endswith(".heic")])
            for label, _ in conv:
                rows.append((size, f"{kind} x{n}", label, statistics.median(t[0] for t in times[label]),
                             statistics.median(t[1] for t in times[label]),
                             statistics.median(t[2] for t in times[label]), outs[label]))
    bench.log(f"load after the run: {os.getloadavg()}")
    print("| size | set | converter | wall s | CPU s | peak RSS MB | outputs |")
    print("|---|---|---|---:|---:|---:|---:|")
    for size, s, label, wall, cpu, rss, n in rows:
        print(f"| {size} | {s} | {label} | {wall:.2f} | {cpu:.2f} | {rss:.0f} | {n} |")


if __name__ == "__main__":
    main()
