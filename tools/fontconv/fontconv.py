#!/usr/bin/python3
"""Turns a pixel-outline TrueType font into a code page 437 table of 8-pixel-wide glyphs.

Two tables come from it: the 8 x 8 font of tunnelad (the default) and, with --rows 16, the
8 x 16 font of bannerad's cell renderer.

The fonts of Debian's fonts-pc and fonts-pc-extra draw every pixel of a bitmap font as a
square of the outline grid, so sampling the outline at the centre of each grid square gives
the bitmap back exactly. Code page 437 codes are mapped to Unicode (with the picture forms
of codes 1..31 and 127) and looked up in the font's Unicode cmap, since the font's own glyph
order is not that of the code page. The script refuses any font it cannot convert exactly:
wrong cell size, an outline off the pixel grid or outside the cell, a missing code.

Development time only (needs python3-fonttools); see README.md beside this file.
"""

import argparse
import os
import sys
import unicodedata

from fontTools.ttLib import TTFont

kCellPx = 8  # pixels across a glyph
kColumnLimit = 100
# Keep Unicode names short enough for the comment of a table row.
kNameAbbreviations = (("BOX DRAWINGS ", "BOX "), ("LATIN ", ""), (" LETTER ", " "))

# Codes 0..31 and 127 are control characters in Unicode's own code page 437 table; on the
# screen they are pictures. Code 0 and code 32 are both blank.
kPictureForms = (
    "\u0000\u263a\u263b\u2665\u2666\u2663\u2660\u2022"
    "\u25d8\u25cb\u25d9\u2642\u2640\u266a\u266b\u263c"
    "\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8"
    "\u2191\u2193\u2192\u2190\u221f\u2194\u25b2\u25bc"
)


# Four codes whose ROM glyph the Px fonts keep under the symbol it resembles, while the Greek
# code point of Unicode's code page 437 table carries a letter drawn anew for the Greek block:
# SIGMA as N-ARY SUMMATION, PHI as LATIN SMALL PHI, OMEGA as OHM SIGN, epsilon as ELEMENT OF.
# The same four symbols of Px IBM VGA8 hold the shapes of the VGA's 8 x 16 font, and here those
# of the 8 x 8 font that a VGA BIOS hands out.
kRomForms = {0xE4: 0x2211, 0xE8: 0x0278, 0xEA: 0x2126, 0xEE: 0x2208}


def cp437_to_unicode(code):
    if code in kRomForms:
        return kRomForms[code]
    if code < 32:
        return ord(kPictureForms[code])
    if code == 127:
        return 0x2302  # HOUSE
    return ord(bytes([code]).decode("cp437"))


def winding_number(contours, px, py):
    winding = 0
    for points in contours:
        for i, (x0, y0) in enumerate(points):
            x1, y1 = points[(i + 1) % len(points)]
            if (y0 <= py < y1) or (y1 <= py < y0):
                if x0 + (py - y0) * (x1 - x0) / (y1 - y0) > px:
                    winding += 1 if y1 > y0 else -1
    return winding


class FontError(Exception):
    pass


def load_cell_geometry(font, rows):
    advances = {font["hmtx"][name][0] for name in font.getGlyphOrder()}
    if len(advances) != 1:
        raise FontError("not a fixed-width font")
    unit, rest = divmod(advances.pop(), kCellPx)
    top = font["hhea"].ascent
    if rest or top - font["hhea"].descent != rows * unit:
        raise FontError(f"the character cell is not {kCellPx} x {rows} pixels")
    return unit, top


def rasterize(font, glyph_name, unit, top, height):
    glyf = font["glyf"]
    glyph = glyf[glyph_name]
    rows = [0] * height
    if glyph.numberOfContours == 0:
        return rows
    coords, ends, _ = glyph.getCoordinates(glyf)
    contours, start = [], 0
    for end in ends:
        contours.append(list(coords[start : end + 1]))
        start = end + 1
    for x, y in coords:
        if x % unit or y % unit or not (0 <= x <= kCellPx * unit and 0 <= top - y <= height * unit):
            raise FontError(f"glyph {glyph_name}: outline point ({x}, {y}) is off the pixel grid")
    for r in range(height):
        for c in range(kCellPx):
            if winding_number(contours, (c + 0.5) * unit, top - (r + 0.5) * unit) != 0:
                rows[r] |= 0x80 >> c
    return rows


def glyph_line(code, codepoint, rows):
    """One table row, commented with its code, its code point and, where it fits, its name.
    A 16-row glyph is too wide for its comment, which then goes on the line above it."""
    data = "  {" + ", ".join(f"0x{row:02X}" for row in rows) + "},"
    if len(rows) > kCellPx:
        comment = glyph_line_comment(f"  // {code:02X} U+{codepoint:04X}", code, codepoint)
        return f"{comment}\n{data}"
    return glyph_line_comment(f"{data}  // {code:02X} U+{codepoint:04X}", code, codepoint)


def glyph_line_comment(line, code, codepoint):
    name = "blank" if code == 0 else unicodedata.name(chr(codepoint), "")
    for long_form, short_form in kNameAbbreviations:
        name = name.replace(long_form, short_form)
    return f"{line} {name}" if name and len(line) + 1 + len(name) <= kColumnLimit else line


def font_name(font, name_id):
    record = font["name"].getName(name_id, 3, 1, 0x409) or font["name"].getName(name_id, 1, 0, 0)
    return record.toUnicode() if record else "(not given)"


def render_cpp(font, table, source, rows, header, name, namespace):
    lines = [
        f"// GENERATED by tools/fontconv/fontconv.py from {source}; do not edit, rerun it",
        "// (tools/fontconv/README.md).",
        "//",
        f"// Glyph data adapted from the font \"{font_name(font, 1)}\": {font_name(font, 0)}.",
        f"// Licence: {font_name(font, 13)},",
        f"// {font_name(font, 14)}; this file is under the same licence.",
        f"// Changes: the outlines were sampled back into {kCellPx} x {rows} bitmaps and put in code"
        " page 437",
        "// order. See NOTICE.",
        f"#include \"{header}\"",
        "",
        f"namespace {namespace} {{",
        "",
        "// clang-format off",
        f"const uint8_t {name}[256][{rows}] = {{",
    ]
    lines += [glyph_line(code, codepoint, rows) for code, (codepoint, rows) in enumerate(table)]
    lines += ["};", "// clang-format on", "", f"}}  // namespace {namespace}", ""]
    return "\n".join(lines)


def convert(font, rows):
    unit, top = load_cell_geometry(font, rows)
    cmap = font.getBestCmap()
    table = []
    for code in range(256):
        codepoint = cp437_to_unicode(code)
        if codepoint not in cmap:
            raise FontError(f"code {code:02X}h (U+{codepoint:04X}) is not in the font")
        table.append((codepoint, rasterize(font, cmap[codepoint], unit, top, rows)))
    return table


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("font", help="TrueType font with an 8-pixel-wide pixel grid")
    parser.add_argument("-o", "--output", required=True, help="C++ file to write")
    parser.add_argument("--rows", type=int, choices=(8, 16), default=8, help="pixels down a glyph")
    parser.add_argument("--header", default="font.h", help="the header the table's file includes")
    parser.add_argument("--name", default="kFont8x8", help="the table's name")
    parser.add_argument("--namespace", default="tunnelad", help="the namespace the table is in")
    args = parser.parse_args()
    font = TTFont(args.font)
    try:
        table = convert(font, args.rows)
    except FontError as error:
        sys.exit(f"fontconv: {args.font}: {error}")
    text = render_cpp(font, table, os.path.basename(args.font), args.rows, args.header, args.name,
                       args.namespace)
    with open(args.output, "w", encoding="ascii") as out:
        out.write(text)


if __name__ == "__main__":
    main()
