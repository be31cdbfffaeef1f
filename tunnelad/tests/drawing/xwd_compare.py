"""Compares a screen dump (xwd -root, 32 bits a pixel) with a raw frame of the ad: the frame's
pixels at SCALE from the screen's top left, each colour read back to the DAC's 6 bits.

usage: python3 xwd_compare.py DUMP RAW SCALE   (status 0 when every pixel matches)
"""
import struct
import sys

dump_path, raw_path, scale = sys.argv[1], sys.argv[2], int(sys.argv[3])
dump = open(dump_path, 'rb').read()
header = struct.unpack('>25I', dump[:100])
header_size, width, height, byte_order = header[0], header[4], header[5], header[7]
bits_per_pixel, bytes_per_line, colour_count = header[11], header[12], header[19]
pixels = header_size + colour_count * 12
raw = open(raw_path, 'rb').read()
if bits_per_pixel != 32 or width < 320 * scale or height < 200 * scale:
    sys.exit(f'a dump of {width} x {height} at {bits_per_pixel} bits a pixel')


def colour(word):
    b, g, r = (word[0], word[1], word[2]) if byte_order == 0 else (word[3], word[2], word[1])
    return tuple((v * 126 + 255) // 510 for v in (r, g, b))


# Stops at the first pixel that differs: the caller tries again while the terminal draws.
seen = {}
palette = [tuple(raw[64000 + i * 3:64000 + i * 3 + 3]) for i in range(256)]
for y in range(200 * scale):
    row = dump[pixels + y * bytes_per_line:pixels + y * bytes_per_line + 320 * scale * 4]
    frame_row = raw[(y // scale) * 320:(y // scale) * 320 + 320]
    for x in range(320 * scale):
        word = row[x * 4:x * 4 + 4]
        got = seen.get(word)
        if got is None:
            got = seen[word] = colour(word)
        want = palette[frame_row[x // scale]]
        if got != want:
            sys.exit(f'the pixel at {x},{y} is {got}, not {want}')
