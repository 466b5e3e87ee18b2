#!/usr/bin/env python3
"""Mivora's bench on the newer source kinds, side by side with vipsthumbnail and ImageMagick.

    bench/sources.py [--count 12] [--reps 3] [--cli PATH] [--sets heic,webp,png,p3,srgb]

From the 12 MP corpus of bench/run.py (photo-like JPEGs made by make_corpus) it makes, once,
into bench/work/sources/: a HEIC set (heif-enc quality 50, x265 preset
ultrafast so the set is made in minutes), a WebP set (cwebp quality 80), a
PNG set, and the JPEG set with a Display P3 profile embedded (made by make_profile with lcms2)
beside the same JPEGs without one. Each converter turns each set into 640x480 and 1920x1080
JPEGs --reps times in rotating order; prints a Markdown table of median wall and CPU seconds
and peak RSS, the wall-time ratio to `mivora-cli --jobs 1`, and the speed-up of a second worker.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run as bench  # noqa: E402  (bench/run.py: corpus, presets, timing)

SRC = os.path.join(bench.WORK, "sources")
EXT = {"heic": ".heic", "webp": ".webp", "png": ".png", "p3": ".jpg", "srgb": ".jpg"}


def files(folder, ext):
    return sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(ext))


def make_set(kind, corpus, count):
    folder = os.path.join(SRC, kind)
    stamp = os.path.join(folder, ".done")
    if os.path.exists(stamp) and open(stamp).read() == str(count):
        return folder
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    profile = os.path.join(SRC, "p3.icc")
    if kind == "p3":
        bench.run([os.path.join(bench.BIN, "make_profile"), profile])
    for jpg in bench.jpegs(corpus)[:count]:
        name = os.path.splitext(os.path.basename(jpg))[0]
        out = os.path.join(folder, name + EXT[kind])
        bench.log(f"  {kind}: {out}")
        if kind == "heic":
            bench.run(["heif-enc", "-q", "50", "-p", "preset=ultrafast", "-o", out, jpg], stdout=subprocess.DEVNULL)
        elif kind == "webp":
            bench.run(["cwebp", "-quiet", "-q", "80", jpg, "-o", out])
        elif kind == "png":
            bench.run(["convert", jpg, out])
        elif kind == "p3":
            bench.run(["exiftool", "-q", "-o", out, f"-icc_profile<={profile}", jpg])
        else:
            shutil.copy2(jpg, out)
    open(stamp, "w").write(str(count))
    return folder


def converters(kind, w, h, cli, preset):
    size = f"{w}x{h}"
    ext = EXT[kind]
    c = []
    if cli:
        for j in (1, 2):
            c.append((f"mivora-cli --jobs {j}", lambda i, o, j=j: (
                [cli, "--jobs", str(j), "--quiet", "--input", i, "--output", o, preset], None)))
    if bench.have("vipsthumbnail"):
        c.append(("vipsthumbnail (no letterbox)", lambda i, o: (
            ["vipsthumbnail", "-s", size, "-o", os.path.join(o, "%s.jpg[Q=90,subsample_mode=on,strip]")]
            + files(i, ext), None)))
    if bench.have("mogrify"):
        c.append(("IM mogrify", lambda i, o: (
            ["mogrify", "-path", o, "-format", "jpg", "-resize", size, "-background", "white", "-gravity",
             "center", "-extent", size, "-quality", "90", "-sampling-factor", "2x2"] + files(i, ext), None)))
    return c


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--count", type=int, default=12, help="pictures per set (default 12)")
    ap.add_argument("--reps", type=int, default=3)
    ap.add_argument("--cli", default=os.path.join(bench.ROOT, "build-bench", "bin", "mivora-cli"))
    ap.add_argument("--sets", default="heic,webp,png,p3,srgb")
    ap.add_argument("--sizes", default="640x480,1920x1080")
    a = ap.parse_args()

    bench.run(["make", "-s", "-C", bench.BENCH])
    corpus = bench.make_corpus("12mp", 4000, 3000, 12, max(a.count, 1))
    sets = [(k, make_set(k, corpus, a.count)) for k in a.sets.split(",")]
    cli = bench.program_folder(a.cli) if os.path.exists(a.cli) else None
    if not cli:
        bench.log(f"{a.cli} not found: measuring the other converters only")
    pdir = os.path.join(bench.WORK, "presets")
    os.makedirs(pdir, exist_ok=True)

    bench.log(f"load before the run: {os.getloadavg()}")
    rows, speedups = [], []
    for size in a.sizes.split(","):
        w, h = (int(v) for v in size.split("x"))
        preset = os.path.join(pdir, f"sources{w}.pro")
        p = bench.fit_preset(w, h)
        p[("Mivora", "ModernSources")] = 1
        bench.write_preset(preset, p)
        for kind, folder in sets:
            conv = converters(kind, w, h, cli, preset)
            times = {label: [] for label, _ in conv}
            outs = {}
            for rep in range(a.reps):
                order = conv[rep % len(conv):] + conv[:rep % len(conv)]
                for label, build in order:
                    out = os.path.join(bench.WORK, "out", f"sources_{kind}_{w}", label.split()[0] + label[-1])
                    shutil.rmtree(out, ignore_errors=True)
                    os.makedirs(out)
                    argv, cwd = build(folder, out)
                    os.sync()
                    t = bench.timed(argv, cwd)
                    times[label].append(t)
                    outs[label] = out
                    bench.log(f"  {kind} {size} rep {rep + 1} {label}: {t[0]:.2f} s wall, {t[1]:.2f} s cpu")
            n = len(files(folder, EXT[kind]))
            base = statistics.median(t[0] for t in times.get("mivora-cli --jobs 1", [(0,)])) or None
            for label, _ in conv:
                wall = statistics.median(t[0] for t in times[label])
                rows.append((size, f"{kind} x{n}", label, wall, statistics.median(t[1] for t in times[label]),
                             statistics.median(t[2] for t in times[label]), wall / base if base else None,
                             len(os.listdir(outs[label]))))
            if cli:
                one = [t[0] for t in times["mivora-cli --jobs 1"]]
                two = [t[0] for t in times["mivora-cli --jobs 2"]]
                speedups.append((size, f"{kind} x{n}", statistics.median(one) / statistics.median(two)))
    bench.log(f"load after the run: {os.getloadavg()}")
    print("| size | set | converter | wall s | CPU s | peak RSS MB | wall / mivora j1 | outputs |")
    print("|---|---|---|---:|---:|---:|---:|---:|")
    for size, s, label, wall, cpu, rss, ratio, outs in rows:
        r = f"{ratio:.2f}" if ratio else "—"
        print(f"| {size} | {s} | {label} | {wall:.2f} | {cpu:.2f} | {rss:.0f} | {r} | {outs} |")
    print()
    print("| size | set | mivora-cli `--jobs 1` / `--jobs 2` (medians) |")
    print("|---|---|---:|")
    for size, s, ratio in speedups:
        print(f"| {size} | {s} | {ratio:.2f} |")


if __name__ == "__main__":
    main()
