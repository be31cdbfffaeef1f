#!/usr/bin/env python3
"""Pictures for the window tests, with nothing but the standard library.

  window_images.py png SHOT.ppm OUT.png
      writes a window screenshot as PNG (the docs' picture).
  window_images.py compare SHOT.ppm CAPTURE.png
      checks that the window shows the capture's screen: the picture fills the largest 4:3
      rectangle of the window with black bars around it, sharply scaled, the title and number
      dots are shown in the capture's colour, and the credit strip is the capture's, or the
      capture's of k passes earlier. Prints every such k (0 when the strip is the same) and
      exits 0; exits 1 with the reason when the window differs.

The capture is a 320 x 200 screen of tunnelad-capture, one pixel per screen pixel. The tunnel
and the letters are not compared: they depend on the exact moments of the window's clock.
"""

import struct
import sys
import zlib

SCREEN_W, SCREEN_H = 320, 200
TITLE_ROWS = (range(72, 80), range(120, 128))  # title at row 10, number at row 16
TITLE_COLUMNS = range(72, 272)
STRIP_ROWS = range(191, 200)
FEED_X = 317  # where the credit line's newest column goes in


class Image:
    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.rgb[i:i + 3])


def read_ppm(path):
    data = open(path, "rb").read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError(f"{path}: not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    return Image(width, height, data[pos + 1:pos + 1 + 3 * width * height])


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    """8-bit RGB, RGBA, grey or palette PNGs without interlacing, as RGB."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, plte = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            plte = body
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    if depth != 8 or interlace:
        raise ValueError(f"{path}: only 8-bit, non-interlaced PNGs are read")
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            line[i] = (line[i] + (0, a, b, (a + b) // 2, _paeth(a, b, c))[kind]) & 255
        rows.append(line)
        prev = line
    rgb = bytearray()
    for line in rows:
        for x in range(width):
            px = line[x * channels:(x + 1) * channels]
            if colour == 3:
                rgb += plte[3 * px[0]:3 * px[0] + 3]
            elif colour in (0, 4):
                rgb += bytes((px[0],) * 3)
            else:
                rgb += px[:3]
    return Image(width, height, bytes(rgb))


def write_png(path, image):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    stride = 3 * image.width
    raw = b"".join(b"\0" + image.rgb[y * stride:(y + 1) * stride] for y in range(image.height))
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", image.width, image.height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


def fit_picture(width, height):
    """The largest centred 4:3 rectangle, as the window host places the picture."""
    if width * 3 > height * 4:
        w, h = height * 4 // 3, height
    else:
        w, h = width, width * 3 // 4
    return (width - w) // 2, (height - h) // 2, w, h


def scaled_start(i, size, source):
    return (i * size + source - 1) // source


class WindowView:
    """The screen pixels as the window shows them: each read at the first window pixel of its block."""

    def __init__(self, shot):
        self.shot = shot
        self.x, self.y, self.w, self.h = fit_picture(shot.width, shot.height)

    def pixel(self, x, y):
        return self.shot.pixel(self.x + scaled_start(x, self.w, SCREEN_W),
                               self.y + scaled_start(y, self.h, SCREEN_H))

    def bars_black(self):
        s = self.shot
        outside = [(x, y) for y in range(0, s.height, 7) for x in range(0, s.width, 7)
                   if not (self.x <= x < self.x + self.w and self.y <= y < self.y + self.h)]
        return all(s.pixel(x, y) == (0, 0, 0) for x, y in outside)

    def blocks_uniform(self, rows, columns):
        """Every window pixel of each screen pixel's block has the same colour (sharp scaling)."""
        for y in rows:
            for x in columns:
                want = self.pixel(x, y)
                for wy in range(scaled_start(y, self.h, SCREEN_H), scaled_start(y + 1, self.h, SCREEN_H)):
                    for wx in range(scaled_start(x, self.w, SCREEN_W), scaled_start(x + 1, self.w, SCREEN_W)):
                        if self.shot.pixel(self.x + wx, self.y + wy) != want:
                            return False
        return True


def strip_rows(image_pixel):
    return [[image_pixel(x, y) for x in range(SCREEN_W)] for y in STRIP_ROWS]


def strip_lags(shown, captured):
    """The pass counts k for which the shown strip is the captured one of k passes earlier.

    Each pass moves the strip 2 pixels to the left and feeds a new glyph column in at x 317
    (the last two columns never change), so k passes before the capture, window column x + 2k
    showed what capture column x shows, as far as x + 2k = FEED_X - 1.
    """
    lags = []
    for k in range(FEED_X // 2 - 20):
        if all(row_w[2 * k:FEED_X] == row_c[:FEED_X - 2 * k] for row_w, row_c in zip(shown, captured)):
            lags.append(k)
    return lags


def compare(shot_path, capture_path):
    """Checks the window against the capture; returns the list of strip lags, or the reason."""
    view = WindowView(read_ppm(shot_path))
    cap = read_png(capture_path)
    if (cap.width, cap.height) != (SCREEN_W, SCREEN_H):
        return f"{capture_path}: {cap.width} x {cap.height}, not a {SCREEN_W} x {SCREEN_H} screen"
    if not view.bars_black():
        return "the window outside the 4:3 picture is not black"
    title_colour = cap.pixel(72, 72)
    glyphs = [(x, y) for rows in TITLE_ROWS for y in rows for x in TITLE_COLUMNS
              if cap.pixel(x, y) == title_colour]
    if len(glyphs) < 100:
        return "the capture shows no title: cannot compare"
    wrong = [(x, y) for x, y in glyphs if view.pixel(x, y) != title_colour]
    if wrong:
        x, y = wrong[0]
        return (f"{len(wrong)} of {len(glyphs)} title and number dots differ, e.g. ({x}, {y}): "
                f"window {view.pixel(x, y)}, capture {title_colour}")
    if not view.blocks_uniform(TITLE_ROWS[0], TITLE_COLUMNS):
        return "the picture is not scaled sharply: a screen pixel's block has mixed colours"
    lags = strip_lags(strip_rows(view.pixel), strip_rows(cap.pixel))
    return lags or "the credit strip is not the capture's, nor the capture's of a few passes earlier"


def main(argv):
    if len(argv) == 4 and argv[1] == "png":
        write_png(argv[3], read_ppm(argv[2]))
        return 0
    if len(argv) == 4 and argv[1] == "compare":
        result = compare(argv[2], argv[3])
        if isinstance(result, str):
            print(f"window differs from the capture: {result}", file=sys.stderr)
            return 1
        print(" ".join(str(k) for k in result))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
