"""Reads a PNG image into rows of 0xRRGGBB pixels: enough of the format for
the browser's screenshots and the project's own PNG export (8-bit grey,
truecolour with or without alpha, and palettes of 1 to 8 bits; no interlace).
"""
import struct
import zlib


def decode(data):
    """Returns (width, height, pixels), pixels a list of rows of 0xRRGGBB."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG image")
    pos = 8
    idat = b""
    palette = None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [body[i] << 16 | body[i + 1] << 8 | body[i + 2] for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if interlace:
        raise ValueError("interlaced PNG images are not read")
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    if colour != 3 and depth != 8:
        raise ValueError("only 8-bit samples are read outside palettes")
    bits = depth * channels
    stride = (width * bits + 7) // 8
    step = max(1, bits // 8)
    raw = zlib.decompress(idat)
    rows = []
    prev = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        filt = raw[start]
        line = bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b = prev[i]
            c = prev[i - step] if i >= step else 0
            if filt == 1:
                line[i] = (line[i] + a) & 255
            elif filt == 2:
                line[i] = (line[i] + b) & 255
            elif filt == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif filt == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        row = []
        for x in range(width):
            if colour == 3:
                per = 8 // depth
                byte = line[x // per] if depth < 8 else line[x]
                index = (byte >> (8 - depth - (x % per) * depth)) & ((1 << depth) - 1) if depth < 8 else byte
                row.append(palette[index])
            elif colour in (0, 4):
                g = line[x * channels]
                row.append(g << 16 | g << 8 | g)
            else:
                o = x * channels
                row.append(line[o] << 16 | line[o + 1] << 8 | line[o + 2])
        rows.append(row)
    return width, height, rows
