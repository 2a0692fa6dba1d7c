#!/usr/bin/env python3
"""Writes standin.cts, a small colour-table (CTS) file that stands in for a
printer's own colour tables in the sample app and the benchmarks.

It holds, little-endian, in the new table form (a header of seven 32-bit
words, then the table's data):
  - table 5: the RGB to CMYK grid, 17 x 17 x 17 nodes of four 16-bit light
    values (C, M, Y, K; 65535 is no ink), blue varying fastest: the grey
    part of every colour goes into black (K = the least of the three inks)
    and each colour ink keeps what is left of it (C = its ink - K), so black
    prints with K alone;
  - table 7: one bi-level threshold matrix per ink (16 x 16, thresholds 1
    to 255, signature byte 3 the ink: 1 C, 2 M, 3 Y, 4 K, 5 gray): black
    and gray are screened with an ordered dither, the colour inks with its
    complement, so that colour dots fall only where black ones do not and,
    averaged, the printed dots give back the source's colours.
Every other signature byte is 0, which matches any request.

Usage: make-standin-cts.py [OUTPUT]   (default: standin.cts beside this file)
"""

import os
import struct
import sys

GRID = 17
HEADER_SIZE = 108
ENTRY_SIZE = 20


def new_form(values16=(), data=b""):
    """A new-form table: the seven header words, then 16-bit values and bytes."""
    header = struct.pack("<7I", 0, 0, 0, len(values16), 0, len(data), 0)
    return header + struct.pack("<%dH" % len(values16), *values16) + data


def grid_table():
    values = [GRID, 4, 2]  # grid points, channels, bytes per value
    for r in range(GRID):
        for g in range(GRID):
            for b in range(GRID):
                ink = [1.0 - min(255, i * 16) / 255.0 for i in (r, g, b)]
                black = min(ink)
                for amount in [v - black for v in ink] + [black]:
                    values.append(round(65535 * (1.0 - amount)))
    return new_form(values16=values)


def bayer(n):
    if n == 1:
        return [[0]]
    half = bayer(n // 2)
    m = [[0] * n for _ in range(n)]
    for y in range(n):
        for x in range(n):
            q = half[y % (n // 2)][x % (n // 2)]
            m[y][x] = 4 * q + [[0, 2], [3, 1]][y * 2 // n][x * 2 // n]
    return m


def dither_table(complement):
    size = 16
    m = bayer(size)
    rows = bytearray()
    for y in range(size):
        for x in range(size):
            threshold = 1 + m[y][x] * 255 // 256  # 1 to 255
            rows.append(256 - threshold if complement else threshold)
    data = struct.pack("<HH4xI", size, size, 1) + bytes(rows)
    return new_form(data=data)


def signature(channel):
    sig = bytearray(ENTRY_SIZE - 12)
    sig[3] = channel
    return bytes(sig)


def build():
    tables = [(5, signature(0), grid_table())]
    for ink in (4, 5, 1, 2, 3):
        tables.append((7, signature(ink), dither_table(complement=ink in (1, 2, 3))))

    tag_list = HEADER_SIZE
    offset = tag_list + 4 + len(tables) * ENTRY_SIZE
    entries, payloads = b"", b""
    for table_id, sig, payload in tables:
        pad = (-offset) % 4
        payloads += b"\0" * pad
        offset += pad
        entries += struct.pack("<I", table_id) + sig + struct.pack("<II", offset, len(payload))
        payloads += payload
        offset += len(payload)

    header = bytearray(HEADER_SIZE)
    struct.pack_into("<HHI", header, 0, 0x5678, tag_list, offset)
    header[8:16] = b"0002vcms"
    struct.pack_into("<I", header, 96, 0)  # file kind: a CTS file
    return bytes(header) + struct.pack("<HH", len(tables), ENTRY_SIZE) + entries + payloads


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "standin.cts")
    data = build()
    with open(target, "wb") as f:
        f.write(data)
    print("%s: %d bytes" % (target, len(data)))


if __name__ == "__main__":
    main()
