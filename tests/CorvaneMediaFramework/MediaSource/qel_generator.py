#!/usr/bin/env python3
"""Writes legacy backup files (.qel) for the reader's tests and fuzz corpus.

Written from the file layout alone: media records from offset 0 to the
frames end F, the key-frame table at F, the timeline table at T, the
information block up to S - 10, then T and F packed in the last ten bytes.
Every bit the layout calls ignored is set, so a reader that took it would
be caught.

The clip: SECONDS seconds from --start (local wall-clock seconds); each
second a key frame (its payload the letter of its second, 300 bytes), a
G.711 sound record and a non-key frame (40 bytes) 400 ms later on the
millisecond clock; with --gap, 10 s missing after the first half (a second
recorded range). With --frame-masks each key frame is followed by a mask
record of two rectangles (--mask-style says their style flags). With --h264 the pictures are real: a key frame and the
picture after it from an H.264 Annex B clip made with access unit
delimiters at two pictures a second and a key frame every second picture
(ffmpeg ... -r 2 -g 2 -bf 0 -x264-params aud=1), so a player shows them.
"""

import argparse
import hashlib
import struct
import sys

from cryptography.hazmat.primitives import padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

# Must match the reader's own constant.
VERIFICATION_TEXT = b"the legacy backup password ok"
assert len(VERIFICATION_TEXT) == 29
# The key derivation of the system's cipher: EVP_BytesToKey with SHA-1,
# 5 rounds and this salt (two 32-bit words, little-endian).
SALT = struct.pack("<II", 0x6B1C93E5, 0x2D07A4F8)


def pack_a(value):
    v = value & 0xFFFFFFFF
    return bytes([0x80 | ((v >> 25) & 0x7F), (v >> 17) & 0xFF, 0x80 | ((v >> 10) & 0x7F),
                  (v >> 2) & 0xFF, 0x9F | ((v & 0x3) << 5)])


def pack_b(value):
    v = value & 0xFFFFFFFF
    return bytes([0x9F | (((v >> 30) & 0x3) << 5), 0x80 | ((v >> 23) & 0x7F), (v >> 15) & 0xFF,
                  0x80 | ((v >> 8) & 0x7F), v & 0xFF])


def derive(password):
    data = password.encode("utf-8")[:32]
    out, block = b"", b""
    while len(out) < 48:
        block = hashlib.sha1(block + data + SALT).digest()
        for _ in range(4):
            block = hashlib.sha1(block).digest()
        out += block
    return out[:32], out[32:48]


def encrypt(password, plain):
    key, iv = derive(password)
    padder = padding.PKCS7(128).padder()
    padded = padder.update(plain) + padder.finalize()
    encryptor = Cipher(algorithms.AES(key), modes.CBC(iv)).encryptor()
    return encryptor.update(padded) + encryptor.finalize()


def text(value, width):
    raw = value.encode("utf-8")[:width]
    return raw + b"\0" * (width - len(raw))


def header(h, start_code, codec, byte4, byte5, time, msclock, record_length, f1, f2, payload_length):
    b = bytearray(h)
    b[1] = start_code
    b[3] = 0x30 | codec  # high bits ignored
    b[4] = byte4
    b[5] = byte5
    b[6:11] = pack_a(time)
    b[11:16] = pack_a(msclock)
    if h == 53:
        b[21:25] = struct.pack(">I", record_length)
        b[25:29] = struct.pack(">I", f1)
        b[29:33] = struct.pack(">I", f2)
        b[49:53] = struct.pack(">I", payload_length)
    else:
        b[21:24] = struct.pack(">I", record_length)[1:]
        b[24:28] = struct.pack(">I", f1)
        b[28:32] = struct.pack(">I", f2)
    return bytes(b)


def mask_record(h, args, time, msclock, rects):
    plain = b"".join(struct.pack("<6i", style, 0, x, y, w, hh) for style, x, y, w, hh in rects)
    stored = encrypt(args.password, plain) if args.password else plain
    b = bytearray(h)
    b[1] = 0xE0
    b[3] = 3
    b[4] = 0xA1
    b[6:11] = pack_a(time)
    b[11:16] = pack_a(msclock)
    b[21:25] = struct.pack(">I", h + len(stored))
    if h > 52:
        b[49:53] = struct.pack(">I", len(plain))
    return bytes(b) + stored


def record(h, args, start_code, codec, byte4, byte5, time, msclock, f1, f2, plain, damaged=False):
    stored = encrypt(args.password, plain) if args.password else plain
    length = h + len(stored)
    if damaged:
        length = 0xFFFFF0  # runs past the frames end
    return header(h, start_code, codec, byte4, byte5, time, msclock, length, f1, f2, len(plain)) + stored


def clip_pictures(path):
    """The access units of an Annex B clip, split at its delimiters."""
    with open(path, "rb") as f:
        data = f.read()
    marker = b"\x00\x00\x00\x01\x09"
    units = [marker + part for part in data.split(marker) if part]
    if not units:
        sys.exit("no access unit delimiters in " + path)
    return units


def build(args):
    h = args.header
    pictures = clip_pictures(args.h264) if args.h264 else None
    width, height = (0, 0) if args.zero_size else (1280, 720)
    body = bytearray()
    keys = []
    times = []
    msclock = 5000
    for s in range(args.seconds):
        t = args.start + s + (10 if args.gap and s >= args.seconds // 2 else 0)
        letter = ord("A") + s % 26
        with_mask = args.frame_masks and h != 48
        byte5 = 14 if h == 60 else (1 if with_mask else 0)  # 60: resolution code, 1280 x 720
        keys.append((len(body), t))
        times.append(t)
        damaged = args.damage == "record-past-end" and s == args.seconds - 1
        key = pictures[(2 * s) % len(pictures)] if pictures else bytes([letter]) * 300
        after = pictures[(2 * s + 1) % len(pictures)] if pictures else bytes([letter + 32]) * 40
        body += record(h, args, 0xE0, 3, 1, byte5, t, msclock, width, height, key, damaged)
        if with_mask:
            if args.mask_style == "alternate":
                # Every rectangle of a second carries that second's style, so
                # pictures are painted solid in even seconds, mosaic in odd.
                rects = [(s % 2, 128, 72, 256, 144), (s % 2, 0, 0, 64, 36)]
            else:
                rects = [(0, 128, 72, 256, 144), (1, 0, 0, 64, 36)]
            body += mask_record(h, args, t, msclock, rects)
        body += record(h, args, 0xC0, 1, 1, 0, t, msclock + 10, 16, 8, b"\x55" * 160)
        body += record(h, args, 0xE0, 3, 2, byte5 if h == 60 else 0, t, msclock + 400, width, height, after)
        msclock += 1000
    frames_end = len(body)

    def table(entries, first, second):
        rows = b"".join(b"\0" + first(a) + second(b) for a, b in entries)
        return rows

    key_rows = table(keys, pack_b, pack_a)
    key_length = len(key_rows) + (10 if args.damage != "keyframe-past-tail" else 0x7FFF0)
    out = bytearray(body) + pack_a(key_length) + key_rows + b"\0" * 10
    timeline_at = len(out)
    ranges = []
    for t in times:
        if ranges and t - ranges[-1][1] < 4:
            ranges[-1][1] = t
        else:
            ranges.append([t, t])
    if h == 60:
        ranges = []
    # A range that starts half a second early (as recorders write it): the
    # reader moves it to its first key frame.
    timeline_rows = table([(a - 1 if i == 0 else a, b) for i, (a, b) in enumerate(ranges)], pack_b, pack_a)
    timeline_length = len(timeline_rows) + (5 if ranges else 0)  # a length that is not a multiple of 11
    if args.damage == "timeline-past-tail":
        timeline_length = 0x7FFF0
    out += pack_a(timeline_length) + timeline_rows
    info = bytearray()
    if h != 60:
        info += text(args.device, 256) + text("second", 256) + text("third", 20) + text("fourth", 20)
    if h == 53:
        if args.password:
            block = encrypt(args.password, VERIFICATION_TEXT)
            info += b"\x01" + struct.pack(">I", len(block)) + block
        else:
            info += b"\0" + b"\xff\xff\xff\xff"  # ignored without the flag
        info += b"\0" * 196 + b"\0" * 261
        masks = [(0, 0, args.start, args.start + 2, 32, 24, 96, 72),
                 (1, 1, args.start + 1, args.start + 3, 160, 120, 320, 240)]
        count = len(masks) if args.damage != "mask-count" else 0x10000000
        info += struct.pack(">I", count)
        for single, style, a, b, left, top, right, bottom in masks:
            info += struct.pack(">BBIIhhhh", single, style, a, b, left, top, right, bottom)
        info += b"\0" * 8
        info += struct.pack(">I", 3) + b"xyz" + struct.pack(">I", 0)
        if args.timezone:
            info += b"TZ" + b"\0" * 14
    out += info
    tail_t = timeline_at if args.damage != "tail-offsets" else 0x7FFFFFF0
    tail_f = frames_end if args.damage != "tail-offsets" else 0x7FFFFFF0
    out += pack_a(tail_t) + pack_a(tail_f)
    return bytes(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("out")
    parser.add_argument("--header", type=int, choices=(48, 53, 60), default=53)
    parser.add_argument("--seconds", type=int, default=6)
    parser.add_argument("--start", type=int, default=1709640125)
    parser.add_argument("--gap", action="store_true")
    parser.add_argument("--password", default="")
    parser.add_argument("--device", default="Gate 1")
    parser.add_argument("--frame-masks", action="store_true")
    parser.add_argument("--mask-style", choices=("mixed", "alternate"), default="mixed",
                        help="style flags of the mask records: mixed (0 then 1 in each; the last read, 1, "
                             "makes every picture's masks mosaic) or alternate (all 0 in even seconds: "
                             "solid colours; all 1 in odd seconds: mosaic)")
    parser.add_argument("--zero-size", action="store_true")
    parser.add_argument("--timezone", action="store_true")
    parser.add_argument("--h264", help="1280x720 Annex B clip whose pictures the records carry (see above)")
    parser.add_argument("--damage", default="none",
                        choices=("none", "keyframe-past-tail", "timeline-past-tail", "record-past-end",
                                 "mask-count", "tail-offsets"))
    args = parser.parse_args()
    if args.password and args.header != 53:
        sys.exit("a password needs the 53-byte header's information block")
    with open(args.out, "wb") as f:
        f.write(build(args))


if __name__ == "__main__":
    main()
