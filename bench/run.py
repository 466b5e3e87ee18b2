#!/usr/bin/env python3
"""Mivora's speed bench: the same corpus and jobs for mivora-cli and other converters, in one run.

    bench/run.py [--count 40] [--count12 40] [--reps 5] [--pairs 10] [--cli PATH] [--jobs-only ...]

Builds the bench tools (bench/Makefile), generates the corpus into bench/work/ (kept between
runs, never committed), renders the references, then runs every converter on every job
--reps times, rotating the order each repetition so load drifts hit all alike (one and two
workers of the same program always back to back). Prints a Markdown table: medians of wall
time, CPU time (user+sys) and peak RSS from /usr/bin/time, the wall-time ratio to
`mivora-cli --jobs 1`, and mean/min PSNR of the last repetition's outputs against the
reference; then the speed-up of a second worker, from each repetition and from --pairs more
back-to-back runs of one and two workers, one by one and over all. Converters that
are not installed are skipped.
"""
import argparse
import hashlib
import os
import shutil
import statistics
import subprocess
import sys
import time

BENCH = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(BENCH)
WORK = os.path.join(BENCH, "work")
BIN = os.path.join(WORK, "bin")

# Corpus parameters: (name, width, height, seed). Image i of a corpus is seeded seed*1000003+i.
CORPORA = [("24mp", 6000, 4000, 24), ("12mp", 4000, 3000, 12)]
CORPUS_QUALITY = 92
FRAME_NAME = "bench_frame"


def log(msg):
    print(msg, file=sys.stderr, flush=True)


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, **kw)


def have(tool):
    return shutil.which(tool) is not None


# ---------------------------------------------------------------- corpus and references

def make_corpus(name, w, h, seed, count):
    folder = os.path.join(WORK, "corpus", name)
    stamp = os.path.join(folder, ".params")
    # the generator's source is part of the parameters: a changed generator makes a new corpus
    gen = hashlib.sha1(open(os.path.join(BENCH, "tools", "make_corpus.c"), "rb").read()).hexdigest()[:12]
    params = f"{w}x{h} seed={seed} q={CORPUS_QUALITY} count={count} generator={gen}\n"
    if os.path.exists(stamp) and open(stamp).read() == params:
        return folder
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    log(f"generating {count} images of {w}x{h} into {folder}")
    # two generators at once: the images are independent, the result is the same
    half = (count + 1) // 2
    procs = []
    for first, n in ((0, half), (half, count - half)):
        if n <= 0:
            continue
        tmp = os.path.join(folder, f".part{first}")
        os.makedirs(tmp)
        procs.append((tmp, first, subprocess.Popen(
            [os.path.join(BIN, "make_corpus"), "--count", str(first + n), "--width", str(w),
             "--height", str(h), "--seed", str(seed), "--quality", str(CORPUS_QUALITY),
             "--first", str(first), tmp])))
    for tmp, first, p in procs:
        if p.wait() != 0:
            sys.exit("make_corpus failed")
        for f in os.listdir(tmp):
            os.rename(os.path.join(tmp, f), os.path.join(folder, f))
        os.rmdir(tmp)
    open(stamp, "w").write(params)
    return folder


def subset(folder, n):
    """The first n files of a corpus, hard-linked into a folder of their own."""
    out = f"{folder}_first{n}"
    files = sorted(f for f in os.listdir(folder) if f.endswith(".jpg"))[:n]
    if os.path.isdir(out) and sorted(os.listdir(out)) == files:
        return out
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    for f in files:
        os.link(os.path.join(folder, f), os.path.join(out, f))
    return out


def jpegs(folder):
    return sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(".jpg"))


def make_refs(corpus, cname, w, h):
    folder = os.path.join(WORK, "ref", f"{cname}_{w}x{h}")
    stamp = os.path.join(folder, ".params")
    files = jpegs(corpus)
    params = open(os.path.join(corpus, ".params")).read()
    if os.path.exists(stamp) and open(stamp).read() == params:
        return folder
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    log(f"rendering references {cname} {w}x{h}")
    half = (len(files) + 1) // 2
    procs = [subprocess.Popen([os.path.join(BIN, "refpsnr"), "ref", str(w), str(h), folder] + part)
             for part in (files[:half], files[half:]) if part]
    if any(p.wait() != 0 for p in procs):
        sys.exit("refpsnr ref failed")
    open(stamp, "w").write(params)
    return folder


def psnr(ref, out):
    res = subprocess.run([os.path.join(BIN, "refpsnr"), "psnr", ref, out], check=True,
                         capture_output=True, text=True).stdout.strip().splitlines()
    last = res[-1].split()  # mean M min N files K missing J mismatch L
    info = dict(zip(last[0::2], last[1::2]))
    return info


# ---------------------------------------------------------------- presets and program folder

def write_preset(path, overrides):
    """The shipped default preset with some keys changed, CP932 with CRLF like the program's."""
    base = os.path.join(ROOT, "resources", "program", "標準設定.pro")
    lines = open(base, encoding="cp932").read().splitlines()
    section, out, seen = None, [], set()
    for line in lines:
        if line.startswith("["):
            section = line.strip("[]")
        elif "=" in line:
            key = line.split("=", 1)[0]
            if (section, key) in overrides:
                line = f"{key}={overrides[(section, key)]}"
                seen.add((section, key))
        out.append(line)
    missing = set(overrides) - seen
    if missing:
        sys.exit(f"preset keys not in the default preset: {missing}")
    with open(path, "w", encoding="cp932", newline="\r\n") as f:
        f.write("\n".join(out) + "\n")


def fit_preset(w, h):
    return {("Kihon", "NewWidth"): w, ("Kihon", "NewHeight"): h, ("Kihon", "Fix43"): 0,
            ("Kihon", "Keep"): 1, ("Kihon", "Trimming"): 0, ("Kihon", "OverWrite"): 0,
            ("BackImage", "IsSafeZone"): 0, ("BackImage", "BackColor"): 0,
            ("Type", "Type"): 0, ("Type", "JpegQuality"): 90, ("Type", "JpegDownSamp"): 2,
            ("TimeStamp", "IsTimeStamp"): 0, ("Frame", "IsFrame"): 0,
            ("Other", "IsHokan"): 1, ("Other", "IsSharp"): 0}


def full_preset():
    p = fit_preset(800, 600)
    p.update({("Kihon", "Trimming"): 1, ("TimeStamp", "IsTimeStamp"): 1,
              ("Frame", "IsFrame"): 1, ("Frame", "Frame"): FRAME_NAME, ("Frame", "FrameSize"): 0,
              ("Frame", "Trans"): 80, ("Other", "IsSharp"): 1, ("Other", "Sharp"): 10})
    return p


def program_folder(cli):
    """mivora-cli finds Frame/ beside its executable, so the bench runs a copy in its own folder."""
    folder = os.path.join(WORK, "prog")
    os.makedirs(os.path.join(folder, "Frame"), exist_ok=True)
    dst = os.path.join(folder, "mivora-cli")
    shutil.copy2(cli, dst)
    frame = os.path.join(folder, "Frame", FRAME_NAME + ".bmp")
    run([os.path.join(BIN, "make_corpus"), "--frame", "800", "600", frame])
    return dst


# ---------------------------------------------------------------- converters

def converters(job, w, h, cli, presets):
    """(label, command builder(in_folder, out_folder) -> argv, cwd) for one fit job."""
    size = f"{w}x{h}"
    letterbox = ["-background", "white", "-gravity", "center", "-extent", size,
                 "-quality", "90", "-sampling-factor", "2x2"]
    floor = os.path.join(BIN, "jpeg_floor")
    c = []
    if cli:
        for j in (1, 2):
            c.append((f"mivora-cli --jobs {j}", lambda i, o, j=j: (
                [cli, "--jobs", str(j), "--quiet", "--input", i, "--output", o, presets[job]], None)))
    if job == "full":
        return c
    for j in (1, 2):
        c.append((f"jpeg_floor --jobs {j}", lambda i, o, j=j: (
            [floor, "--jobs", str(j), str(w), str(h), o] + jpegs(i), None)))
    c.append(("jpeg_floor 2x scale", lambda i, o: (
        [floor, "--min-factor", "2", str(w), str(h), o] + jpegs(i), None)))
    if have("mogrify"):
        c.append(("IM mogrify", lambda i, o: (
            ["mogrify", "-path", o, "-resize", size] + letterbox + jpegs(i), None)))
        c.append(("IM mogrify jpeg:size", lambda i, o: (
            ["mogrify", "-path", o, "-define", f"jpeg:size={size}", "-resize", size] + letterbox
            + jpegs(i), None)))
    if have("gm"):
        c.append(("GM mogrify -size", lambda i, o: (
            ["gm", "mogrify", "-output-directory", o, "-size", size, "-resize", size] + letterbox
            + [os.path.basename(f) for f in jpegs(i)], i)))
    if have("vipsthumbnail"):
        c.append(("vipsthumbnail (no letterbox)", lambda i, o: (
            ["vipsthumbnail", "-s", size, "-o", os.path.join(o, "%s.jpg[Q=90,subsample_mode=on,strip]")]
            + jpegs(i), None)))
    return c


def web_converters(w, h, cli, presets):
    """The web formats and the metadata choice into w x h, against vips at the same settings
    (WebP quality 80 effort 4; AVIF quality 60, libaom speed 9 = vips effort 0)."""
    size = f"{w}x{h}"
    c = []
    if cli:
        for name in ("webp80", "avif60", "jpeg_meta0", "jpeg_meta1"):
            c.append((f"mivora-cli --jobs 2 {name}", lambda i, o, name=name: (
                [cli, "--jobs", "2", "--quiet", "--input", i, "--output", o, presets[name]], None)))
    if have("vipsthumbnail"):
        c.append(("vipsthumbnail webp Q80", lambda i, o: (
            ["vipsthumbnail", "-s", size, "-o", os.path.join(o, "%s.webp[Q=80,effort=4,strip]")]
            + jpegs(i), None)))
        c.append(("vipsthumbnail avif Q60", lambda i, o: (
            ["vipsthumbnail", "-s", size, "-o", os.path.join(o, "%s.avif[Q=60,effort=0,strip]")]
            + jpegs(i), None)))
    return c


def timed(argv, cwd):
    tfile = os.path.join(WORK, ".time")
    cmd = ["/usr/bin/time", "-f", "%e %U %S %M", "-o", tfile] + argv
    p = subprocess.run(cmd, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    wall, user, sys_, rss = open(tfile).read().split()[-4:]
    if p.returncode != 0:
        log(f"  exit {p.returncode}: {' '.join(argv[:6])} ... {p.stderr.strip()[:300]}")
    return float(wall), float(user) + float(sys_), int(rss) / 1024.0, p.returncode


def warm(folder):
    for f in jpegs(folder):
        with open(f, "rb") as fh:
            while fh.read(1 << 20):
                pass


def bench_job(job, corpus, cname, w, h, cli, presets, reps, pairs, results, speedups):
    conv = web_converters(w, h, cli, presets) if job == "web1920" else converters(job, w, h, cli, presets)
    outs = {label: os.path.join(WORK, "out", f"{job}_{cname}", str(k)) for k, (label, _) in enumerate(conv)}
    times = {label: [] for label, _ in conv}
    # One and two workers of the same program run back to back, first one then the other
    # first, so a slow spell of the machine falls on both halves of their ratio alike.
    units, k = [], 0
    while k < len(conv):
        pair = conv[k:k + 2]
        if len(pair) == 2 and pair[0][0].endswith("--jobs 1") and pair[1][0].endswith("--jobs 2"):
            units.append(pair)
            k += 2
        else:
            units.append(conv[k:k + 1])
            k += 1

    def run_one(label, build):
        out = outs[label]
        shutil.rmtree(out, ignore_errors=True)
        os.makedirs(out)
        argv, cwd = build(corpus, out)
        # The outputs of the converter before are written back now, not during this one.
        os.sync()
        return timed(argv, cwd)

    def in_turn(unit, rep):
        return unit if rep % 2 == 0 else unit[::-1]

    for rep in range(reps):
        rot = units[rep % len(units):] + units[:rep % len(units)]
        warm(corpus)
        for label, build in [c for u in rot for c in in_turn(u, rep)]:
            t = run_one(label, build)
            times[label].append(t)
            log(f"  {job} {cname} rep {rep + 1} {label}: {t[0]:.2f} s wall, {t[1]:.2f} s cpu, {t[2]:.0f} MB")
    # More pairs of one and two workers, for the speed-up only: a ratio of two noisy times needs
    # more samples than a median of one.
    extra = {label: [] for label, _ in conv}
    for rep in range(pairs):
        warm(corpus)
        pairs_now = [u for u in units if len(u) == 2]
        for u in pairs_now:
            for label, build in in_turn(u, rep):
                extra[label].append(run_one(label, build))
        log(f"  {job} {cname} extra pair {rep + 1}: " + ", ".join(
            f"{label} {extra[label][-1][0]:.2f} s" for u in pairs_now for label, _ in u))
    n = len(jpegs(corpus))
    if job != "full":
        # what the output format alone costs: the reference itself stored as JPEG Q90 4:2:0
        ref = make_refs(corpus, cname, w, h)
        ceiling = os.path.join(WORK, "out", f"{job}_{cname}", "ceiling")
        shutil.rmtree(ceiling, ignore_errors=True)
        os.makedirs(ceiling)
        run([os.path.join(BIN, "refpsnr"), "ceiling", ref, ceiling])
        results.append({"job": job, "corpus": f"{cname} x{n}", "label": "reference as Q90 (ceiling)",
                        "wall": None, "cpu": None, "rss": None, "fails": 0,
                        "outputs": len(jpegs(ceiling)), "psnr": psnr(ref, ceiling)})
    for label, _ in conv:
        if label.endswith("--jobs 2") and label[:-1] + "1" in times:
            ones = times[label[:-1] + "1"] + extra[label[:-1] + "1"]
            twos = times[label] + extra[label]
            speedups.append({"job": job, "corpus": f"{cname} x{n}", "label": label[:-len(" --jobs 2")],
                             "each": [a[0] / b[0] for a, b in zip(ones, twos)],
                             "of_medians": statistics.median(a[0] for a in ones)
                             / statistics.median(b[0] for b in twos)})
        ts = times[label]
        row = {"job": job, "corpus": f"{cname} x{n}", "label": label,
               "wall": statistics.median(t[0] for t in ts), "cpu": statistics.median(t[1] for t in ts),
               "rss": statistics.median(t[2] for t in ts), "fails": sum(t[3] != 0 for t in ts),
               "outputs": len([f for f in os.listdir(outs[label]) if f.endswith((".jpg", ".webp", ".avif"))])}
        if job != "full":
            row["psnr"] = psnr(make_refs(corpus, cname, w, h), outs[label])
        results.append(row)


def print_table(results):
    print("| job | corpus | converter | wall s | CPU s | peak RSS MB | wall / mivora j1 | PSNR mean / min dB | outputs |")
    print("|---|---|---|---:|---:|---:|---:|---|---:|")
    base = {}
    for r in results:
        if r["label"] == "mivora-cli --jobs 1":
            base[(r["job"], r["corpus"])] = r["wall"]
    for r in results:
        b = base.get((r["job"], r["corpus"]))
        ratio = f"{r['wall'] / b:.2f}" if b and r["wall"] else "–"
        q = r.get("psnr")
        qs = f"{q['mean']} / {q['min']}" if q else "–"
        if q and q.get("mismatch", "0") != "0":
            qs += f" ({q['mismatch']} size mismatch)"
        if q and q.get("shifted", "0") != "0":
            qs += f" ({q['shifted']} placed 1 px off)"
        outs = str(r["outputs"]) + (f" ({r['fails']} failed runs)" if r["fails"] else "")
        wall = f"{r['wall']:.2f}" if r["wall"] else "–"
        cpu = f"{r['cpu']:.2f}" if r["cpu"] else "–"
        rss = f"{r['rss']:.0f}" if r["rss"] else "–"
        print(f"| {r['job']} | {r['corpus']} | {r['label']} | {wall} | {cpu} | "
              f"{rss} | {ratio} | {qs} | {outs} |")


def print_speedups(speedups):
    print("| job | corpus | program | `--jobs 1` wall / `--jobs 2` wall, each pair | median | ratio of the medians |")
    print("|---|---|---|---|---:|---:|")
    for r in speedups:
        each = ", ".join(f"{x:.2f}" for x in r["each"])
        print(f"| {r['job']} | {r['corpus']} | {r['label']} | {each} | "
              f"{statistics.median(r['each']):.2f} | {r['of_medians']:.2f} |")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--count", type=int, default=40, help="24 MP images (default 40)")
    ap.add_argument("--count12", type=int, default=40, help="12 MP images (default 40)")
    ap.add_argument("--reps", type=int, default=5)
    ap.add_argument("--pairs", type=int, default=10,
                    help="extra back-to-back runs of one and two workers, for the speed-up (default 10)")
    ap.add_argument("--cli", default=os.path.join(ROOT, "build-bench", "bin", "mivora-cli"),
                    help="mivora-cli to measure; a missing one is skipped")
    ap.add_argument("--jobs-only", default="fit640,fit1920,full,flat",
                    help="comma list of: fit640, fit1920, full, flat, web1920 (WebP, AVIF, metadata)")
    a = ap.parse_args()
    wanted = set(a.jobs_only.split(","))

    run(["make", "-s", "-C", BENCH])
    corpora = []
    for name, w, h, seed in CORPORA:
        n = a.count if name == "24mp" else a.count12
        if n > 0:
            corpora.append((name, make_corpus(name, w, h, seed, n)))

    cli = None
    if os.path.exists(a.cli):
        cli = program_folder(a.cli)
    else:
        log(f"{a.cli} not found: measuring the other converters only")
    pdir = os.path.join(WORK, "presets")
    os.makedirs(pdir, exist_ok=True)
    presets = {}
    for job, p in (("fit640", fit_preset(640, 480)), ("fit1920", fit_preset(1920, 1080)),
                   ("full", full_preset())):
        presets[job] = os.path.join(pdir, f"{job}.pro")
        write_preset(presets[job], p)
    web = {"webp80": {("Type", "Type"): 7, ("Type", "JpegQuality"): 80, ("Mivora", "Metadata"): 0},
           "avif60": {("Type", "Type"): 8, ("Type", "JpegQuality"): 60, ("Type", "JpegDownSamp"): 2,
                      ("Mivora", "Metadata"): 0, ("Mivora", "AvifSpeed"): 9},
           "jpeg_meta0": {("Mivora", "Metadata"): 0}, "jpeg_meta1": {("Mivora", "Metadata"): 1}}
    for name, extra in web.items():
        p = fit_preset(1920, 1080)
        p.update(extra)
        presets[name] = os.path.join(pdir, f"{name}.pro")
        write_preset(presets[name], p)

    log(f"load before the run: {os.getloadavg()}")
    started = time.time()
    results, speedups = [], []
    for job, w, h in (("fit640", 640, 480), ("fit1920", 1920, 1080), ("full", 800, 600),
                      ("web1920", 1920, 1080)):
        if job not in wanted or (job == "full" and not cli):
            continue
        for cname, folder in corpora:
            bench_job(job, folder, cname, w, h, cli, presets, a.reps, a.pairs, results, speedups)
    if "flat" in wanted and cli and corpora and corpora[0][0] == "24mp":
        full = corpora[0][1]
        for n in (10, len(jpegs(full))):
            folder = subset(full, n) if n < len(jpegs(full)) else full
            out = os.path.join(WORK, "out", "flat")
            rss = []
            for _ in range(a.reps):
                shutil.rmtree(out, ignore_errors=True)
                os.makedirs(out)
                rss.append(timed([cli, "--jobs", "2", "--quiet", "--input", folder, "--output", out,
                                  presets["fit640"]], None)[2])
            results.append({"job": "flat", "corpus": f"24mp x{n}", "label": "mivora-cli --jobs 2",
                            "wall": None, "cpu": None, "rss": statistics.median(rss), "fails": 0,
                            "outputs": len(os.listdir(out))})
    log(f"load after the run: {os.getloadavg()}, {time.time() - started:.0f} s")
    print_table(results)
    print()
    print_speedups(speedups)


if __name__ == "__main__":
    main()
