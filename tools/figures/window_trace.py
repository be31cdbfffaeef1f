#!/usr/bin/env python3
"""The window's presents out of an strace of it, for window_floor to replay.

    strace -f -e trace=write -e write=all -xx -s 0 -o TRACE -p PID
    window_trace.py TRACE PRESENTS

Every write whose data is image requests (PutImage, opcode 72) is one present: it goes to
PRESENTS as a 4-byte length in host order and the bytes written. Other writes (SDL's own
connection) are left out. Prints the presents and their mean size."""
import re
import struct
import sys

WRITE = re.compile(r'^\d+\s+write\(\d+, .*\)\s+= (\d+)$')
# A dump line: ' | OFFSET  ' then 16 bytes in hex over a fixed 49 columns, then the text.
DUMP = re.compile(r'^ \| [0-9a-f]{5}  ')


def presents(lines):
    wanted, data = 0, bytearray()
    for line in lines:
        start = WRITE.match(line)
        if start:
            if data:
                yield bytes(data)
            wanted, data = int(start.group(1)), bytearray()
            continue
        dump = DUMP.match(line)
        if dump and len(data) < wanted:
            data.extend(bytes.fromhex(line[dump.end():dump.end() + 49].replace(' ', '')))
    if data:
        yield bytes(data)


def main():
    count = total = 0
    with open(sys.argv[1], errors='replace') as trace, open(sys.argv[2], 'wb') as out:
        for present in presents(trace):
            if present[0] != 72:
                continue
            out.write(struct.pack('=I', len(present)))
            out.write(present)
            count += 1
            total += len(present)
    if count == 0:
        sys.exit('window_trace: no image requests in ' + sys.argv[1])
    print(f'{count} presents, {total / count:.0f} bytes each on average')


if __name__ == '__main__':
    main()
