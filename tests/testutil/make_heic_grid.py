#!/usr/bin/env python3
"""Joins single-image HEIC tiles into one HEIC whose primary image is a 'grid', as phones write
them (libheif 1.15's heif-enc writes no grids). The tiles come row by row, all of one size.

    make_heic_grid.py OUT --cols C --rows R --width W --height H [--irot N] [--flags32] [--nclx P,T,M,F] TILE...

--width/--height is the grid's output size (at most the tiles' cover); --irot turns the grid
N quarter turns counter-clockwise; --nclx gives the grid a colour description of its own. The tiles' hvcC, ispe and colr are kept; the grid's data
goes into idat as phones put it.
"""
import argparse
import struct


def boxes(data, start, end):
    pos = start
    while pos + 8 <= end:
        size, kind = struct.unpack(">I4s", data[pos:pos + 8])
        header = 8
        if size == 1:
            size = struct.unpack(">Q", data[pos + 8:pos + 16])[0]
            header = 16
        elif size == 0:
            size = end - pos
        yield kind.decode("latin-1"), pos, pos + header, pos + size
        pos += size


def child(data, start, end, kind):
    for k, s, b, e in boxes(data, start, end):
        if k == kind:
            return s, b, e
    raise SystemExit("no %s box" % kind)


def read_tile(path):
    """The hvcC, ispe and colr boxes and the coded data of a one-image HEIC."""
    data = open(path, "rb").read()
    _, mb, me = child(data, 0, len(data), "meta")
    mb += 4
    _, pb, pe = child(data, mb, me, "pitm")
    primary = struct.unpack(">H", data[pb + 4:pb + 6])[0]
    _, ib, ie = child(data, mb, me, "iprp")
    _, cb, ce = child(data, ib, ie, "ipco")
    props = [(k, data[s:e]) for k, s, b, e in boxes(data, cb, ce)]
    _, ab, ae = child(data, ib, ie, "ipma")
    version, flags = data[ab], int.from_bytes(data[ab + 1:ab + 4], "big")
    count = struct.unpack(">I", data[ab + 4:ab + 8])[0]
    pos = ab + 8
    mine = []
    for _ in range(count):
        if version < 1:
            item = struct.unpack(">H", data[pos:pos + 2])[0]
            pos += 2
        else:
            item = struct.unpack(">I", data[pos:pos + 4])[0]
            pos += 4
        n = data[pos]
        pos += 1
        for _ in range(n):
            if flags & 1:
                v = struct.unpack(">H", data[pos:pos + 2])[0] & 0x7FFF
                pos += 2
            else:
                v = data[pos] & 0x7F
                pos += 1
            if item == primary and v:
                mine.append(props[v - 1])
    kept = {k: b for k, b in mine if k in ("hvcC", "ispe", "colr")}
    _, lb, le = child(data, mb, me, "iloc")
    version = data[lb]
    sizes, sizes2 = data[lb + 4], data[lb + 5]
    osz, lsz, bsz = sizes >> 4, sizes & 15, sizes2 >> 4
    isz = (sizes2 & 15) if version else 0
    pos = lb + 6
    count = struct.unpack(">H", data[pos:pos + 2])[0] if version < 2 else struct.unpack(">I", data[pos:pos + 4])[0]
    pos += 2 if version < 2 else 4

    def num(n):
        nonlocal pos
        v = int.from_bytes(data[pos:pos + n], "big") if n else 0
        pos += n
        return v

    for _ in range(count):
        item = num(2 if version < 2 else 4)
        if version:
            num(2)
        num(2)
        base = num(bsz)
        chunks = []
        for _ in range(num(2)):
            num(isz)
            off = num(osz)
            length = num(lsz)
            chunks.append(data[base + off:base + off + length])
        if item == primary:
            return kept, b"".join(chunks)
    raise SystemExit("no data for the primary item of " + path)


def box(kind, payload):
    return struct.pack(">I4s", 8 + len(payload), kind.encode()) + payload


def full(kind, version, flags, payload):
    return box(kind, struct.pack(">I", (version << 24) | flags) + payload)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("tiles", nargs="+")
    ap.add_argument("--cols", type=int, required=True)
    ap.add_argument("--rows", type=int, required=True)
    ap.add_argument("--width", type=int, required=True)
    ap.add_argument("--height", type=int, required=True)
    ap.add_argument("--irot", type=int, default=0)
    ap.add_argument("--flags32", action="store_true", help="32-bit output size fields")
    ap.add_argument("--nclx", help="P,T,M,F: an nclx colr on the grid only (primaries, transfer, matrix, full range)")
    a = ap.parse_args()
    tiles = [read_tile(t) for t in a.tiles]
    n = len(tiles)
    grid_id = n + 1
    # Properties: each distinct hvcC once, the tiles' ispe and colr, the grid's ispe (and irot).
    props = []

    def index_of(b):
        if b not in props:
            props.append(b)
        return props.index(b) + 1

    assoc = []
    for i, (kept, _) in enumerate(tiles):
        ids = [0x8000 | index_of(kept["hvcC"]), index_of(kept["ispe"])]
        if "colr" in kept:
            ids.append(index_of(kept["colr"]))
        assoc.append((i + 1, ids))
    grid_props = [index_of(full("ispe", 0, 0, struct.pack(">II", a.width, a.height)))]
    if a.nclx:
        p, t, m, f = (int(v) for v in a.nclx.split(","))
        grid_props.append(index_of(box("colr", b"nclx" + struct.pack(">HHHB", p, t, m, 0x80 if f else 0))))
    elif "colr" in tiles[0][0]:
        grid_props.append(index_of(tiles[0][0]["colr"]))
    if a.irot:
        grid_props.append(0x8000 | index_of(box("irot", bytes([a.irot & 3]))))
    assoc.append((grid_id, grid_props))
    ipma = struct.pack(">I", len(assoc))
    for item, ids in assoc:
        ipma += struct.pack(">HB", item, len(ids)) + b"".join(struct.pack(">H", v) for v in ids)
    iprp = box("iprp", box("ipco", b"".join(props)) + full("ipma", 0, 1, ipma))

    field = ">II" if a.flags32 else ">HH"
    grid = bytes([0, 1 if a.flags32 else 0, a.rows - 1, a.cols - 1]) + struct.pack(field, a.width, a.height)
    infe = b"".join(full("infe", 2, 1, struct.pack(">HH4s", i + 1, 0, b"hvc1") + b"\0") for i in range(n))
    infe += full("infe", 2, 0, struct.pack(">HH4s", grid_id, 0, b"grid") + b"\0")
    iinf = full("iinf", 0, 0, struct.pack(">H", n + 1) + infe)
    iref = full("iref", 0, 0, box("dimg", struct.pack(">HH", grid_id, n) + b"".join(struct.pack(">H", i + 1) for i in range(n))))
    hdlr = full("hdlr", 0, 0, struct.pack(">I4s12x", 0, b"pict") + b"\0")
    pitm = full("pitm", 0, 0, struct.pack(">H", grid_id))
    ftyp = box("ftyp", b"heic" + struct.pack(">I", 0) + b"mif1heic")

    def meta(mdat_body):
        iloc = struct.pack(">BBH", 0x44, 0x00, n + 1)
        pos = mdat_body
        for i, (_, coded) in enumerate(tiles):
            iloc += struct.pack(">HHHHII", i + 1, 0, 0, 1, pos, len(coded))
            pos += len(coded)
        iloc += struct.pack(">HHHHII", grid_id, 1, 0, 1, 0, len(grid))
        return full("meta", 0, 0, hdlr + pitm + full("iloc", 1, 0, iloc) + iinf + iref + iprp + box("idat", grid))

    body = len(ftyp) + len(meta(0)) + 8
    coded = b"".join(c for _, c in tiles)
    with open(a.out, "wb") as f:
        f.write(ftyp + meta(body) + box("mdat", coded))


if __name__ == "__main__":
    main()
