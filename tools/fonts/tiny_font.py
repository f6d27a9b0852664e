#!/usr/bin/env python3
"""Writes small TrueType fonts for the font fuzz target's seeds: four glyphs (.notdef, a
triangle, a shape with an off-curve point, a composite of the two), a segment character map
(and, in the second font, a group map after it, which is the one read), kern pairs and GPOS pair
kerning in both subtable formats. Every structure the font reader checks is present once, in a
file of about a kilobyte, so mutations reach past the header.

    tools/fonts/tiny_font.py OUT_DIR
"""
import struct
import sys


def be(fmt, *v):
    return struct.pack(">" + fmt, *v)


def glyphs():
    empty = b""
    # A triangle: one contour, three on-curve points.
    tri = be("hhhhh", 1, 0, 0, 600, 700) + be("H", 2) + be("H", 0) + bytes([1, 1, 1])
    tri += be("hhh", 0, 300, 300) + be("hhh", 0, 700, -700)
    # A V with an off-curve point: one contour, four points.
    v = be("hhhhh", 1, 0, 0, 600, 700) + be("H", 3) + be("H", 0) + bytes([1, 0, 1, 1])
    v += be("hhhh", 0, 300, 300, -300) + be("hhhh", 700, -700, 700, 0)
    # A composite: glyph 1, then glyph 2 moved by (100, 50) with a scale.
    comp = be("hhhhh", -1, 0, 0, 700, 750)
    comp += be("HHbb", 0x0002 | 0x0020, 1, 0, 0)
    comp += be("HHhhh", 0x0001 | 0x0002 | 0x0008, 2, 100, 50, 0x2000)
    out = [empty, tri, v, comp]
    return [g + b"\0" * (len(g) % 2) for g in out]


def cmap4():
    # Segments: A -> 1 (delta), V -> 2 (delta), U+00C5 -> 3 (through the glyph array), end.
    ends, starts, deltas = [0x41, 0x56, 0xC5, 0xFFFF], [0x41, 0x56, 0xC5, 0xFFFF], [1 - 0x41, 2 - 0x56, 0, 1]
    seg = len(ends)
    pow2, log = 1, 0
    while pow2 * 2 <= seg:
        pow2, log = pow2 * 2, log + 1
    glyph_array = be("H", 3)
    offsets = [0, 0, 2 * (seg - 2) + 0, 0]  # from segment 2's offset slot to the glyph array
    offsets[2] = 2 * (seg - 2)
    body = b"".join(be("H", e) for e in ends) + be("H", 0) + b"".join(be("H", s) for s in starts)
    body += b"".join(be("h", d) for d in deltas) + b"".join(be("H", o) for o in offsets) + glyph_array
    length = 14 + len(body)
    return be("HHHHHHH", 4, length, 0, 2 * seg, 2 * pow2, log, 2 * seg - 2 * pow2) + body


def cmap12():
    groups = [(0x41, 0x41, 1), (0x56, 0x56, 2), (0xC5, 0xC5, 3), (0x1F600, 0x1F602, 1)]
    body = b"".join(be("III", *g) for g in groups)
    return be("HHIII", 12, 0, 16 + len(body), 0, len(groups)) + body


def cmap(with_groups):
    maps = [(3, 1, cmap4())] + ([(3, 10, cmap12())] if with_groups else [])
    head = be("HH", 0, len(maps))
    offset = 4 + 8 * len(maps)
    recs, data = b"", b""
    for platform, encoding, m in maps:
        recs += be("HHI", platform, encoding, offset + len(data))
        data += m
    return head + recs + data


def kern():
    pairs = be("HHh", 1, 2, -50)
    sub = be("HHHHHHH", 0, 14 + len(pairs), 1, 1, 6, 0, 0) + pairs
    return be("HH", 0, 1) + sub


def gpos():
    # Lookup 0: pair positioning format 1 (glyph 1 then glyph 2: -40).
    cov1 = be("HHH", 1, 1, 1)
    pairset = be("H", 1) + be("Hh", 2, -40)
    pp1 = be("HHHHHH", 1, 12, 4, 0, 1, 12 + len(cov1)) + cov1 + pairset
    # Lookup 1: pair positioning format 2 (classes).
    cov2 = be("HH", 2, 1) + be("HHH", 1, 3, 0)
    cd1 = be("HHH", 1, 1, 3) + be("HHH", 1, 1, 0)
    cd2 = be("HH", 2, 1) + be("HHH", 2, 3, 1)
    records = be("hhhh", 0, 0, 0, -30)
    base = 16 + len(records)
    pp2 = be("HHHHHHHH", 2, base, 4, 0, base + len(cov2), base + len(cov2) + len(cd1), 2, 2) + records + cov2 + cd1 + cd2
    lookups = []
    for sub in (pp1, pp2):
        lookups.append(be("HHHH", 2, 0, 1, 8) + sub)
    lookup_list = be("H", len(lookups))
    offset = 2 + 2 * len(lookups)
    tail = b""
    for lk in lookups:
        lookup_list += be("H", offset + len(tail))
        tail += lk
    lookup_list += tail
    return be("HHHHH", 1, 0, 0, 0, 10) + lookup_list


def font(with_groups):
    gl = glyphs()
    loca, glyf = [], b""
    for g in gl:
        loca.append(len(glyf) // 2)
        glyf += g
    loca.append(len(glyf) // 2)
    n = len(gl)
    tables = {
        b"head": be("IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0, 1000, 0, 0, 0, -200, 700, 750, 0, 8,
                    2, 0, 0),
        b"hhea": be("IhhhHhhhhhhhhhhhH", 0x00010000, 800, -200, 0, 700, 0, 0, 700, 1, 0, 0, 0, 0, 0, 0, 0, 3),
        b"maxp": be("IH", 0x00005000, n),
        b"hmtx": be("HhHhHh", 500, 0, 600, 0, 600, 0) + be("h", 0),
        b"cmap": cmap(with_groups),
        b"loca": b"".join(be("H", x) for x in loca),
        b"glyf": glyf,
        b"kern": kern(),
        b"GPOS": gpos(),
    }
    tags = sorted(tables)
    offset = 12 + 16 * len(tags)
    directory, data = b"", b""
    for tag in tags:
        t = tables[tag]
        directory += be("4sIII", tag, 0, offset + len(data), len(t))
        data += t + b"\0" * ((4 - len(t) % 4) % 4)
    count = len(tags)
    pow2, log = 1, 0
    while pow2 * 2 <= count:
        pow2, log = pow2 * 2, log + 1
    return be("IHHHH", 0x00010000, count, 16 * pow2, log, 16 * count - 16 * pow2) + directory + data


if __name__ == "__main__":
    out = sys.argv[1]
    open(out + "/tiny-segments.ttf", "wb").write(font(False))
    open(out + "/tiny-groups.ttf", "wb").write(font(True))
