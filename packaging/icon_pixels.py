#!/usr/bin/env python3
"""Writes the icon's pixels as a C++ header, for the window's _NET_WM_ICON: each PNG (8-bit RGBA,
not interlaced, as rsvg-convert writes them) decoded into its width, height and pixels as ARGB
words, one row after another, in the order given.

usage: icon_pixels.py OUT.h ICON.png...
"""

import struct
import sys
import zlib


def decode(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("%s: not a PNG" % path)
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour != 6 or interlace:
        sys.exit("%s: not 8-bit RGBA without interlacing" % path)
    raw, stride, rows, prior = zlib.decompress(idat), width * 4, [], bytearray(width * 4)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up, corner = prior[i], prior[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                near = min((abs(p - left), 0, left), (abs(p - up), 1, up), (abs(p - corner), 2, corner))[2]
                line[i] = (line[i] + near) & 255
        rows.append(line)
        prior = line
    pixels = []
    for line in rows:
        for x in range(width):
            r, g, b, a = line[x * 4:x * 4 + 4]
            pixels.append(a << 24 | r << 16 | g << 8 | b)
    return width, height, pixels


def main():
    out, images = sys.argv[1], [decode(p) for p in sys.argv[2:]]
    lines = ["// Made by packaging/icon_pixels.py from the icon's PNGs: do not edit.", "#pragma once", "",
             "#include <cstdint>", "", "// Each image: its width, its height, then its pixels as ARGB words, row by row.",
             "constexpr uint32_t kPanelIconImages[] = {"]
    for width, height, pixels in images:
        lines.append("    %d, %d," % (width, height))
        for start in range(0, len(pixels), 8):
            lines.append("    " + " ".join("0x%08X," % p for p in pixels[start:start + 8]))
    lines += ["};", ""]
    with open(out, "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
