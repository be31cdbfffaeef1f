#!/usr/bin/env python3
"""Writes unicode_names.inc: the names of the characters a sysop may type that code page 437
lacks, with the character of code page 437 that looks like each, where there is one.

    make_unicode_names.py > boardfile/unicode_names.inc

The characters are those of the blocks a board's texts are likely to meet (Latin-1 Supplement,
Latin Extended-A, General Punctuation, currency, letterlike symbols, arrows, box drawing,
blocks, shapes, and the few others a word processor puts in). Code page 437 is taken as the
board files read it: codes 20h to FFh, with the house at 7Fh.
"""
import sys
import unicodedata

BLOCKS = [
    (0x00A0, 0x00FF),  # Latin-1 Supplement (its controls are refused as controls)
    (0x0100, 0x017F),  # Latin Extended-A
    (0x2000, 0x206F),  # General Punctuation
    (0x20A0, 0x20CF),  # Currency Symbols
    (0x2100, 0x214F),  # Letterlike Symbols
    (0x2190, 0x21FF),  # Arrows
    (0x2500, 0x257F),  # Box Drawing
    (0x2580, 0x259F),  # Block Elements
    (0x25A0, 0x25FF),  # Geometric Shapes
]
EXTRA = [0x0192, 0x02C6, 0x02DC, 0x2212, 0x2219, 0x221A, 0x3000, 0xFEFF]

CP437 = {ord(bytes([code]).decode('cp437')) for code in range(0x20, 0x100)}
CP437.discard(0x7F)
CP437.add(0x2302)
CODE_OF = {ord(bytes([code]).decode('cp437')): code for code in range(0x80, 0x100)}
CODE_OF[0x2302] = 0x7F

# Look-alikes no rule below finds: ASCII text, or one character of code page 437 by its code
# point.
HAND = {
    0x00A6: '|', 0x00A8: '"', 0x00A9: '(C)', 0x00AD: '-', 0x00AE: '(R)', 0x00AF: '-',
    0x00B4: "'", 0x00B8: ',', 0x00D7: 'x', 0x00D0: 'D', 0x00F0: 'd',
    0x0110: 'D', 0x0111: 'd', 0x0131: 'i', 0x0138: 'k', 0x0149: 'n', 0x0152: 'OE', 0x0153: 'oe',
    0x02C6: '^', 0x02DC: '~',
    0x2010: '-', 0x2011: '-', 0x2012: '-', 0x2013: '-', 0x2014: '-', 0x2015: '-', 0x2043: '-',
    0x2212: '-',
    0x2016: '||', 0x2017: '_', 0x2018: "'", 0x2019: "'", 0x201A: ',', 0x201B: "'",
    0x201C: '"', 0x201D: '"', 0x201E: '"', 0x201F: '"', 0x2032: "'", 0x2033: '"', 0x2035: "'",
    0x2036: '"', 0x2039: '<', 0x203A: '>', 0x2020: '+', 0x2030: '%', 0x2044: '/', 0x2052: '%',
    0x2053: '~', 0x2022: 0x2219, 0x2023: '>', 0x2027: 0x00B7, 0x2024: '.', 0x2025: '..',
    0x2026: '...', 0x2122: 'TM', 0x2117: '(P)',
    0x2190: '<-', 0x2192: '->', 0x2194: '<->', 0x21D0: '<=', 0x21D2: '=>', 0x21D4: '<=>',
    0x25CF: 0x2219, 0x25E6: 'o', 0x25CB: 'o', 0x25AA: 0x25A0, 0x25FE: 0x25A0, 0x25FC: 0x25A0,
}
SPACES = {0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009,
          0x200A, 0x202F, 0x205F, 0x3000}


def box_lookalike(name):
    """A box-drawing character of code page 437 for one it lacks: heavy as light, dashed and
    rounded as plain."""
    for old, new in [('HEAVY', 'LIGHT'), ('LIGHT TRIPLE DASH ', 'LIGHT '),
                     ('LIGHT QUADRUPLE DASH ', 'LIGHT '), ('LIGHT DOUBLE DASH ', 'LIGHT '),
                     ('HEAVY TRIPLE DASH ', 'LIGHT '), ('HEAVY QUADRUPLE DASH ', 'LIGHT '),
                     ('HEAVY DOUBLE DASH ', 'LIGHT '), ('LIGHT ARC ', 'LIGHT ')]:
        if old in name:
            try:
                cp = ord(unicodedata.lookup(name.replace(old, new)))
            except KeyError:
                continue
            if cp in CP437:
                return cp
    return None


def lookalike(cp):
    if cp in HAND:
        return HAND[cp]
    if cp in SPACES:
        return ' '
    name = unicodedata.name(chr(cp))
    if name.startswith('BOX DRAWINGS'):
        return box_lookalike(name)
    for prefix, case in [('LATIN CAPITAL LETTER ', str.upper), ('LATIN SMALL LETTER ', str.lower)]:
        if name.startswith(prefix) and len(name) > len(prefix) + 1 and \
                name[len(prefix) + 1] == ' ' and ' WITH ' in name:
            return case(name[len(prefix)])
    folded = ''.join('/' if c == '\u2044' else c
                     for c in unicodedata.normalize('NFKD', chr(cp)) if not unicodedata.combining(c))
    if folded and folded.strip() and all(0x20 <= ord(c) < 0x7F for c in folded):
        return folded
    return None


def phrase(look):
    """How the message names the look-alike: ASCII quoted, else by code point, name and code."""
    if look is None:
        return None
    if isinstance(look, int):
        return 'U+%04X %s (code %02Xh)' % (look, unicodedata.name(chr(look)), CODE_OF[look])
    quote = '"' if "'" in look else "'"
    return quote + look + quote


def cpp(text):
    """A C++ string literal; '?' escaped so that no two make a trigraph."""
    if text is None:
        return 'nullptr'
    return '"' + text.replace('\\', '\\\\').replace('"', '\\"').replace('?', '\\?') + '"'


def main():
    points = sorted({cp for lo, hi in BLOCKS for cp in range(lo, hi + 1)} | set(EXTRA))
    out = ['// The characters a board file may hold that code page 437 lacks: code point, Unicode',
           '// name and what looks like it in code page 437 (null: nothing does). Made by',
           '// make_unicode_names.py from Python\'s unicodedata; do not edit.', '// clang-format off']
    for cp in points:
        if cp in CP437:
            continue
        try:
            name = unicodedata.name(chr(cp))
        except ValueError:
            continue  # unassigned
        out.append('{0x%04X, %s, %s},' % (cp, cpp(name), cpp(phrase(lookalike(cp)))))
    out.append('// clang-format on')
    sys.stdout.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
