"""A small baseline JPEG encoder (standard library only) for pictures made of
flat 8x8 blocks: grey levels, one component, DC coefficients only. Enough for
a real decoder to produce a picture of the asked size with a visible pattern,
and a comment segment that names what was asked for."""

import struct

# The standard luminance DC table (ITU T.81, Annex K.3).
DC_BITS = [0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]
DC_VALUES = list(range(12))
# Only the end-of-block symbol is ever coded: one code of one bit.
AC_BITS = [1] + [0] * 15
AC_VALUES = [0]
QUANT = 8  # every coefficient; a flat block's DC is then its level - 128

MAX_SIDE = 8192


def _codes(bits, values):
    """symbol -> (code, length) of a table given by its counts per length."""
    table, code, k = {}, 0, 0
    for length in range(1, 17):
        for _ in range(bits[length - 1]):
            table[values[k]] = (code, length)
            code += 1
            k += 1
        code <<= 1
    return table


DC_CODES = _codes(DC_BITS, DC_VALUES)
AC_CODES = _codes(AC_BITS, AC_VALUES)


class _Bits:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.count = 0

    def put(self, value, length):
        for i in range(length - 1, -1, -1):
            self.acc = (self.acc << 1) | ((value >> i) & 1)
            self.count += 1
            if self.count == 8:
                self.out.append(self.acc)
                if self.acc == 0xFF:
                    self.out.append(0)  # byte stuffing
                self.acc = 0
                self.count = 0

    def flush(self):
        if self.count:
            self.put((1 << (8 - self.count)) - 1, 8 - self.count)
        return bytes(self.out)


def _segment(marker, payload):
    return struct.pack(">BBH", 0xFF, marker, len(payload) + 2) + payload


def encode(width, height, comment, level=lambda bx, by: 128):
    """A JPEG of width x height pixels whose 8x8 block (bx, by) has the grey
    `level(bx, by)` (0-255). Sides are clamped to 1..MAX_SIDE."""
    width = max(1, min(int(width), MAX_SIDE))
    height = max(1, min(int(height), MAX_SIDE))
    out = bytearray(b"\xff\xd8")
    text = comment.encode("latin-1", "replace")[:65000]
    out += _segment(0xFE, text)
    out += _segment(0xDB, bytes([0]) + bytes([QUANT] * 64))
    out += _segment(0xC0, struct.pack(">BHHB", 8, height, width, 1) + bytes([1, 0x11, 0]))
    out += _segment(0xC4, bytes([0x00]) + bytes(DC_BITS) + bytes(DC_VALUES))
    out += _segment(0xC4, bytes([0x10]) + bytes(AC_BITS) + bytes(AC_VALUES))
    out += _segment(0xDA, bytes([1, 1, 0x00, 0, 63, 0]))
    bits = _Bits()
    previous = 0
    for by in range((height + 7) // 8):
        for bx in range((width + 7) // 8):
            dc = max(0, min(255, int(level(bx, by)))) - 128
            diff = dc - previous
            previous = dc
            size = abs(diff).bit_length()
            code, length = DC_CODES[size]
            bits.put(code, length)
            if size:
                bits.put(diff if diff > 0 else diff + (1 << size) - 1, size)
            code, length = AC_CODES[0]
            bits.put(code, length)
    out += bits.flush()
    out += b"\xff\xd9"
    return bytes(out)
