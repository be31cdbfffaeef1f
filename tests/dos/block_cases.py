#!/usr/bin/env python3
"""Hand-made board blocks with a right sum: block_cases.py PROGRAM OUT_DIR PREFIX.

Writes one copy of PROGRAM (TUNNELAD.COM or BANNERAD.COM as built) a case, OUT_DIR/PREFIXn.COM,
its block replaced by one whose header and Fletcher-16 sum hold but whose texts pass the ad's
limits, and prints the copies' names, one a line, each with what its case is. The payload's
layout is the one the board tool writes: each text a 2-byte length and its characters, the
tunnel's message count and its title's and number's columns a word each, the banner's zero
flag a byte, followed by its fixed texts in the board's language.
"""
import struct
import sys

MARKER = b"\x1aBOAR"
HEADER = len(MARKER) + 1 + 6
BANNER_TEXTS = 33  # name, number, software, speeds, files, 3 support, 3 x 7 groups, 2 nets, 2 rules
BANNER_NAME, BANNER_NUMBER, BANNER_FIRST_RULE = 0, 1, 31
BANNER_WORDS = 13  # after the zero flag: the call, "right now at", row 15's words, 10 digits


def fletcher16(data):
    low = high = 0
    for byte in data:
        low = (low + byte) % 255
        high = (high + low) % 255
    return high << 8 | low


class Reader:
    def __init__(self, data):
        self.data, self.at = data, 0

    def word(self):
        self.at += 2
        return struct.unpack_from("<H", self.data, self.at - 2)[0]

    def byte(self):
        self.at += 1
        return self.data[self.at - 1]

    def text(self):
        n = self.word()
        self.at += n
        return self.data[self.at - n:self.at]


def text(t):
    return struct.pack("<H", len(t)) + t


def tunnel_cases(payload):
    r = Reader(payload)
    title, number = r.text(), r.text()
    messages = [r.text() for _ in range(r.word())]
    scroll = r.text()
    columns = struct.pack("<HH", r.word(), r.word())
    assert r.at == len(payload), "the tunnel block is not as this test knows it"

    def encode(title=title, number=number, messages=messages, scroll=scroll):
        return (text(title) + text(number) + struct.pack("<H", len(messages)) +
                b"".join(text(m) for m in messages) + text(scroll) + columns)

    return [
        ("a title of 80 characters", encode(title=b"T" * 80)),
        ("a number of 255 digits", encode(number=b"1" * 255)),
        ("every text 255 characters",
         encode(b"x" * 255, b"x" * 255, [b"x" * 255] * len(messages), b"x" * 255)),
        ("a message with letters past the 13 drawn", encode(messages=[b"FOURTEEN CHARS"] + messages[1:])),
        ("a control character in the credit line", encode(scroll=b"credits\x07" + scroll)),
        ("a message that is the list's end mark", encode(messages=messages + [b"-"])),
    ]


def banner_cases(payload):
    r = Reader(payload)
    texts = [r.text() for _ in range(BANNER_TEXTS)]
    zero_as_o = r.byte()
    words = [r.text() for _ in range(BANNER_WORDS)]
    password = r.text()
    assert r.at == len(payload), "the banner block is not as this test knows it"

    def encode(changes=None, every=None, password=password):
        items = [every if every is not None else t for t in texts]
        for index, value in (changes or {}).items():
            items[index] = value
        return (b"".join(text(t) for t in items) + bytes([zero_as_o]) +
                b"".join(text(w) for w in words) + text(password))

    return [
        ("a name of 80 characters", encode({BANNER_NAME: b"N" * 80})),
        ("a rule line of 80 characters", encode({BANNER_FIRST_RULE: b"R" * 80})),
        ("a number of 255 digits", encode({BANNER_NUMBER: b"1" * 255})),
        ("every text 255 characters", encode(every=b"x" * 255)),
        ("a number with letters", encode({BANNER_NUMBER: b"313.555.ABCD"})),
        ("a password of 3 letters", encode(password=b"ABC")),
    ]


def main():
    program, out_dir, prefix = sys.argv[1:4]
    data = open(program, "rb").read()
    at = data.rfind(MARKER)
    assert at >= 0, program + " holds no board block"
    kind = data[at + len(MARKER)]
    capacity, length, _ = struct.unpack_from("<HHH", data, at + len(MARKER) + 1)
    payload = data[at + HEADER:at + HEADER + length]
    cases = tunnel_cases(payload) if kind == ord("T") else banner_cases(payload)
    for n, (what, made) in enumerate(cases, 1):
        assert len(made) <= capacity, what + " does not fit the program's room"
        header = MARKER + bytes([kind]) + struct.pack("<HHH", capacity, len(made), fletcher16(made))
        name = f"{prefix}{n}"
        open(f"{out_dir}/{name}.COM", "wb").write(data[:at] + header + made)
        print(name, what)


main()
