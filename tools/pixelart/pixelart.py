#!/usr/bin/env python3
"""Writes 4-bit bitmap files from pixel-art text.

The text holds icons, each a line "icon NAME" followed by rows of one letter per pixel (all rows
of an icon equally long); '#' starts a comment. Letters name the 16 colours below; '.' is the
button face, so the picture sits on the button. Each icon is written as NAME_s.bmp at its drawn
size and NAME_l.bmp scaled by 3/2 (nearest pixel), for the two button sizes of the tool bar.

A line "picture NAME" starts one written once at its drawn size, as NAME.bmp. A line
"pointer NAME X Y" starts a pointer: '-' is transparent and '~' inverts the screen under it, and
NAME.bmp is a 32-bit file whose alpha is the mask (an inverting pixel is clear and white, as the
resource compiler reads it) and whose header's two reserved words hold the hot spot X, Y (counted
from the top left as drawn; stored from the bottom left).

  pixelart.py ART_FILE OUT_DIR
"""
import struct
import sys

PALETTE = [  # letter, (r, g, b)
    ('.', (0xCC, 0xCC, 0xCC)), ('k', (0x00, 0x00, 0x00)), ('w', (0xFF, 0xFF, 0xFF)),
    ('g', (0x80, 0x80, 0x80)), ('r', (0x80, 0x00, 0x00)), ('R', (0xFF, 0x00, 0x00)),
    ('G', (0x00, 0xA0, 0x00)), ('y', (0xFF, 0xFF, 0x00)), ('o', (0xC0, 0x90, 0x00)),
    ('b', (0x00, 0x00, 0x80)), ('B', (0x00, 0x00, 0xFF)), ('c', (0x00, 0xFF, 0xFF)),
    ('C', (0x00, 0x80, 0x80)), ('m', (0xFF, 0x00, 0xFF)), ('l', (0xE8, 0xE8, 0xE8)),
    ('n', (0x60, 0x40, 0x20)),
]
INDEX = {letter: i for i, (letter, _) in enumerate(PALETTE)}
CLEAR, INVERT = 16, 17  # '-' and '~', in pointers only


def read_icons(path):
    """Returns {name: (kind, hot spot or None, rows)}, kind 'icon', 'picture' or 'pointer'."""
    icons, name = {}, None
    for n, raw in enumerate(open(path, encoding='ascii'), 1):
        line = raw.split('#', 1)[0].rstrip()
        if not line:
            continue
        words = line.split()
        if words[0] in ('icon', 'picture', 'pointer'):
            name = words[1]
            hot = (int(words[2]), int(words[3])) if words[0] == 'pointer' else None
            icons[name] = (words[0], hot, [])
            continue
        if name is None:
            sys.exit(f'{path}:{n}: a row before the first icon')
        kind, _, rows = icons[name]
        letters = dict(INDEX, **({'-': CLEAR, '~': INVERT} if kind == 'pointer' else {}))
        bad = [c for c in line if c not in letters]
        if bad:
            sys.exit(f'{path}:{n}: unknown colour letter {bad[0]!r}')
        if rows and len(line) != len(rows[0]):
            sys.exit(f'{path}:{n}: row of {len(line)} pixels in an icon {len(rows[0])} wide')
        rows.append([letters[c] for c in line])
    return icons


def scale(rows, num, den):
    h, w = len(rows), len(rows[0])
    return [[rows[y * den // num][x * den // num] for x in range(w * num // den)] for y in range(h * num // den)]


def write_bmp(path, rows):
    h, w = len(rows), len(rows[0])
    stride = ((w + 1) // 2 + 3) & ~3
    pixels = bytearray()
    for row in reversed(rows):  # bottom-up
        packed = bytearray()
        for x in range(0, w, 2):
            hi = row[x]
            lo = row[x + 1] if x + 1 < w else 0
            packed.append(hi << 4 | lo)
        pixels += packed + bytes(stride - len(packed))
    table = b''.join(struct.pack('<BBBB', b, g, r, 0) for _, (r, g, b) in PALETTE)
    offset = 14 + 40 + len(table)
    header = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 4, 0, len(pixels), 2835, 2835, 16, 16)
    with open(path, 'wb') as f:
        f.write(header + info + table + pixels)


def write_pointer(path, rows, hot):
    h, w = len(rows), len(rows[0])
    pixels = bytearray()
    for row in reversed(rows):  # bottom-up
        for i in row:
            if i == CLEAR:
                pixels += bytes(4)
            elif i == INVERT:
                pixels += bytes((255, 255, 255, 0))
            else:
                r, g, b = PALETTE[i][1]
                pixels += bytes((b, g, r, 255))
    offset = 14 + 40
    header = struct.pack('<2sIhhI', b'BM', offset + len(pixels), hot[0], h - 1 - hot[1], offset)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 32, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(header + info + pixels)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    for name, (kind, hot, rows) in read_icons(sys.argv[1]).items():
        if kind == 'pointer':
            write_pointer(f'{sys.argv[2]}/{name}.bmp', rows, hot)
        elif kind == 'picture':
            write_bmp(f'{sys.argv[2]}/{name}.bmp', rows)
        else:
            write_bmp(f'{sys.argv[2]}/{name}_s.bmp', rows)
            write_bmp(f'{sys.argv[2]}/{name}_l.bmp', scale(rows, 3, 2))


if __name__ == '__main__':
    main()
