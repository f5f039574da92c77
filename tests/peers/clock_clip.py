#!/usr/bin/env python3
"""An H.264 clip of one hour whose pictures show their own second of the
hour as a colour code, for the recorder's playback streams (the RTSP
emulator's --playback): every picture of second s (0..3599) is one solid
colour with
    red   = 16 + 4 x minute          (minute = s // 60)
    green = 16 + 4 x second          (second = s % 60)
    blue  = 30 + 60 x (minute % 2) + 120 x (second % 2)
The blue parities settle the rounding of red and green after coding
(which moves a colour by up to 3). Two pictures a second, a key frame on
every whole second, no B-frames.

    python3 tests/peers/clock_clip.py OUT.h264
"""
import subprocess
import sys

WIDTH, HEIGHT, FPS, SECONDS = 64, 48, 2, 3600


def colour(second_of_hour):
    minute, second = divmod(second_of_hour, 60)
    return bytes([16 + 4 * minute, 16 + 4 * second, 30 + 60 * (minute % 2) + 120 * (second % 2)])


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    encoder = subprocess.Popen(
        ["ffmpeg", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s",
         "%dx%d" % (WIDTH, HEIGHT), "-r", str(FPS), "-i", "-", "-pix_fmt", "yuv420p", "-c:v", "libx264",
         "-preset", "veryfast", "-g", str(FPS), "-bf", "0", "-f", "h264", sys.argv[1]],
        stdin=subprocess.PIPE)
    for frame in range(SECONDS * FPS):
        encoder.stdin.write(colour(frame // FPS) * (WIDTH * HEIGHT))
    encoder.stdin.close()
    return encoder.wait()


if __name__ == "__main__":
    sys.exit(main())
