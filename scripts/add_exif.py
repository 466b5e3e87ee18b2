#!/usr/bin/env python3
"""Puts a small EXIF block (APP1) into a JPEG: DateTime, DateTimeOriginal, DateTimeDigitized
and Orientation. Used by make_samples.sh, as the picture generator writes no EXIF itself.

usage: add_exif.py IN.jpg OUT.jpg "YYYY:MM:DD HH:MM:SS" [ORIENTATION]
"""
import struct
import sys


def ifd(entries, start, data_start):
    """entries: (tag, type, count, value bytes). Values over 4 bytes go at data_start.
    Returns the IFD bytes and the data bytes; offsets count from the TIFF header."""
    out = struct.pack(">H", len(entries))
    data = b""
    for tag, typ, count, value in sorted(entries):
        if len(value) <= 4:
            out += struct.pack(">HHI", tag, typ, count) + value.ljust(4, b"\0")
        else:
            out += struct.pack(">HHII", tag, typ, count, data_start + len(data))
            data += value
    out += struct.pack(">I", 0)  # no next IFD
    return out, data


def exif_block(date, orientation):
    ascii_date = date.encode("ascii") + b"\0"
    assert len(ascii_date) == 20, "date must be YYYY:MM:DD HH:MM:SS"
    ASCII, SHORT, LONG = 2, 3, 4
    ifd0_at = 8
    ifd0_entries = 3
    ifd0_size = 2 + 12 * ifd0_entries + 4
    exif_at = ifd0_at + ifd0_size + len(ascii_date)
    ifd0, ifd0_data = ifd([
        (0x0112, SHORT, 1, struct.pack(">H", orientation)),
        (0x0132, ASCII, 20, ascii_date),
        (0x8769, LONG, 1, struct.pack(">I", exif_at)),
    ], ifd0_at, ifd0_at + ifd0_size)
    exif_size = 2 + 12 * 2 + 4
    exif, exif_data = ifd([
        (0x9003, ASCII, 20, ascii_date),
        (0x9004, ASCII, 20, ascii_date),
    ], exif_at, exif_at + exif_size)
    tiff = b"MM\0\x2a" + struct.pack(">I", ifd0_at) + ifd0 + ifd0_data + exif + exif_data
    assert len(tiff) == exif_at + exif_size + len(exif_data)
    payload = b"Exif\0\0" + tiff
    return b"\xff\xe1" + struct.pack(">H", len(payload) + 2) + payload


def main():
    src, dst, date = sys.argv[1:4]
    orientation = int(sys.argv[4]) if len(sys.argv) > 4 else 1
    jpeg = open(src, "rb").read()
    if jpeg[:2] != b"\xff\xd8":
        sys.exit(src + ": not a JPEG")
    # Drop an EXIF block that is already there, so a second run gives the same bytes.
    body = jpeg[2:]
    while body[:2] == b"\xff\xe1" and body[4:10] == b"Exif\0\0":
        body = body[2 + struct.unpack(">H", body[2:4])[0]:]
    with open(dst, "wb") as f:
        f.write(b"\xff\xd8" + exif_block(date, orientation) + body)


if __name__ == "__main__":
    main()
