#!/usr/bin/env python3
"""Device-side RTSP for the client tests: what a general RTSP server does not
speak. QUICKPLAY (set-up and play in one request, SDP in the reply), the
recorder playback headers, RTP header extensions with absolute time, two
WWW-Authenticate challenges, interleaved frames split across writes, an
unanswered TEARDOWN, and on request faulty DESCRIBE and SETUP answers. Every
request line is printed as "REQ <method> <cseq>" and flushed, so a test can
count what arrived.

For the device client's media sessions it also serves any URL as a live
stream (--describe av: H.264 video, PCMU audio and, to a DESCRIBE that
requires the back channel, a send-only PCMU track), streams PCMU after PLAY
(--stream-on-play), answers chosen methods with a chosen status, not at all,
or by closing the connection (--fault METHOD=STATUS|none|close), drops the
connection after a number of packets (--close-after), and counts the RTP
packets the client sends on the back channel ("BACKCHANNEL <channel> <size>").

A recorder's backup streams (--backup-video, --backup-audio): a URL with
"/BackupChannel/" is described as H.264 + PCMU, and its PLAY streams the
clip (an H.264 Annex B file and raw mu-law at 8000 Hz, both made by ffmpeg,
looped) from the start of the PLAY's clock range to its end, every packet
stamped with its absolute time; then it logs "BACKUP-END video=<frames>
audio=<packets> first=<ms> last=<ms>" and sends nothing more. A recorder
whose camera changed its picture size (--backup-video-after, --backup-switch-at)
streams a second clip from its first picture (a key frame with its own SPS)
for every picture at or after the switch time. A PLAY without a clock range
(a general RTSP client's "npt=0-") streams --backup-range when it is given.

A recorder's POS playback (--pos-frames N): a URL with "/PosPlayback/",
described with --describe three, streams after PLAY N metadata frames on
the metadata track, one every --pos-interval-ms, each an ONVIF metadata
document whose tt:POSData/tt:POSFrame/content holds "--pos-text" with {n}
replaced by the frame's number (the text written in --pos-encoding). Frame
n is stamped with the absolute time start + n * interval (start: the PLAY's
clock range, else --pos-start-ms), sent in packets of at most 200 bytes
(the marker on the last), and logged as "POS-FRAME <n> <ms>".

A recorder's playback and live streams from the same clip (--playback):
"/PlaybackChannel/" answers every PLAY with "Range: clock=T-" by streaming
from T at its "Scale" (forward pictures up to x4, key frames only beyond
that and backwards, one key frame for a step's "Scale: +0.0"), until the
next PLAY, a PAUSE or the end of the connection; "/LiveChannel/" streams
from the present second at real time. Picture number n of the clip is
shown for every absolute time t with round(t x fps / 1000) = n modulo the
clip's length, and each picture carries t in the replay header extension,
so a clip whose pictures encode their second (see --playback) shows the
recorded time. The playback connections of one session key
("session=KEY" in the URL) are one recorder session: a PLAY or PAUSE on any
of them moves them all, as a recorder plays a session's channels together:
on one clock, each connection's pictures due at the same moments.
Each PLAY is logged as "PLAYBACK start=<ms> scale=<s>" and each PAUSE as
"PLAYBACK-PAUSE".

Every PLAY and PAUSE request is also logged on one line of its own,
"CONTROL <method> conn=<n> cseq=<c> url=<url> range=<Range or -> scale=<Scale
or ->", n counting the server's connections from 1: what a test counts to
see how often the client asked.

Run on its own: python3 tests/emulator/rtsp_emulator.py --port N
"""
import argparse
import base64
import calendar
import socket
import struct
import sys
import threading
import time
from xml.sax.saxutils import escape

NTP_OFFSET = 2208988800
BASE_UNIX_SECONDS = 1700000000

# DESCRIBE bodies by --describe: three media for the SETUP error paths, and
# one whose only media has a codec no client can depacketise.
DESCRIBE_SDP = {
    "three": (
        "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=Emulated\r\nt=0 0\r\n"
        "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=fmtp:96 packetization-mode=1\r\n"
        "a=control:trackID=0\r\n"
        "m=audio 0 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\na=control:trackID=1\r\n"
        "m=application 0 RTP/AVP 107\r\na=rtpmap:107 vnd.onvif.metadata/90000\r\na=control:trackID=2\r\n"
    ),
    "av": (
        "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=Emulated\r\nt=0 0\r\n"
        "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=fmtp:96 packetization-mode=1\r\n"
        "a=control:trackID=0\r\n"
        "m=audio 0 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\na=control:trackID=1\r\na=recvonly\r\n"
    ),
    "unusable": (
        "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=Emulated\r\nt=0 0\r\n"
        "m=video 0 RTP/AVP 98\r\na=rtpmap:98 VP9/90000\r\na=control:trackID=0\r\n"
    ),
}

# Appended to the "av" answer of a DESCRIBE that requires the back channel.
BACKCHANNEL_SDP = "m=audio 0 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\na=control:trackID=2\r\na=sendonly\r\n"

SDP = (
    "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=Emulated\r\nt=0 0\r\n"
    "m=audio 0 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\na=control:trackID=1\r\n"
    "a=transport:RTP/AVP/TCP;unicast;interleaved=4-5\r\n"
)


def free_even_udp_port():
    for _ in range(50):
        probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        probe.bind(("0.0.0.0", 0))
        port = probe.getsockname()[1]
        probe.close()
        if port % 2 == 0 and port < 65534:
            return port
    return 40000


LOG_LOCK = threading.Lock()
CONNECTIONS = iter(range(1, 1 << 62))
CONNECTIONS_LOCK = threading.Lock()


def log(text):
    # One write per line under a lock: print() writes the text and its
    # newline apart, so two connection threads could run lines together.
    with LOG_LOCK:
        sys.stdout.write(text + "\n")
        sys.stdout.flush()


def take_interleaved(buf):
    """Strips the interleaved RTP frames the client sent ahead of its next
    request, logging each; returns the rest, or None when a frame is cut."""
    while buf[:1] == b"$":
        if len(buf) < 4:
            return None
        channel = buf[1]
        size = struct.unpack("!H", buf[2:4])[0]
        if len(buf) < 4 + size:
            return None
        log("BACKCHANNEL %d %d" % (channel, size))
        buf = buf[4 + size:]
    return buf


def read_request(conn, buf):
    while True:
        rest = take_interleaved(buf)
        if rest is not None:
            buf = rest
            if b"\r\n\r\n" in buf:
                break
        chunk = conn.recv(65536)
        if not chunk:
            return None, buf
        buf += chunk
    while b"\r\n\r\n" not in buf:
        chunk = conn.recv(65536)
        if not chunk:
            return None, buf
        buf += chunk
    head, _, rest = buf.partition(b"\r\n\r\n")
    return head.decode("latin-1"), rest


def header(head, name):
    for line in head.split("\r\n")[1:]:
        key, _, value = line.partition(":")
        if key.strip().lower() == name.lower():
            return value.strip()
    return None


def rtp_packet(seq, timestamp, ntp_seconds, fraction, cseq):
    # Version 2, extension bit set, payload type 0 (PCMU), one 3-word
    # extension of profile 0xABAC carrying the absolute time.
    first = struct.pack("!BBHII", 0x90, 0x80 | 0, seq & 0xFFFF, timestamp, 0x1234)
    ext = struct.pack("!HH", 0xABAC, 3) + struct.pack("!IIBBh", ntp_seconds, fraction, 0, cseq, 0)
    payload = b"\xff" * 160
    return first + ext + payload


def stream(conn, lock, stop, cseq, channel=4, packets=200, close_after=0):
    seq = 1
    for i in range(packets):
        if close_after and i == close_after:
            # The device drops the connection in the middle of the stream.
            try:
                conn.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            conn.close()
            return
        if stop.is_set():
            return
        millis = i * 20
        ntp = NTP_OFFSET + BASE_UNIX_SECONDS + millis // 1000
        fraction = int((millis % 1000) / 1000.0 * (1 << 32))
        packet = rtp_packet(seq, i * 160, ntp, fraction, cseq)
        frame = b"$" + bytes([channel]) + struct.pack("!H", len(packet)) + packet
        with lock:
            try:
                # Split inside the interleaved header and inside the payload.
                conn.sendall(frame[:2])
                time.sleep(0.001)
                conn.sendall(frame[2:30])
                time.sleep(0.001)
                conn.sendall(frame[30:])
            except OSError:
                return
        seq += 1
        time.sleep(0.02)


def split_nals(data):
    """The NAL units of an H.264 Annex B byte stream, start codes removed."""
    nals = []
    i = data.find(b"\x00\x00\x01")
    while i >= 0:
        start = i + 3
        j = data.find(b"\x00\x00\x01", start)
        end = len(data) if j < 0 else j
        nal = data[start:end]
        if j >= 0 and nal.endswith(b"\x00"):
            nal = nal[:-1]  # the zero byte of a four-byte start code
        if nal:
            nals.append(nal)
        i = j
    return nals


def access_units(nals):
    """Groups NAL units into pictures: a new one starts at an access unit
    delimiter, SPS, PPS or SEI after a slice, or at a slice whose first
    macroblock is 0 after a slice. Delimiters are left out."""
    units, current, seen_slice = [], [], False
    for nal in nals:
        kind = nal[0] & 0x1F
        first_slice = kind in (1, 5) and len(nal) > 1 and (nal[1] & 0x80)
        if seen_slice and (kind in (6, 7, 8, 9) or first_slice):
            units.append(current)
            current, seen_slice = [], False
        if kind != 9:
            current.append(nal)
        if kind in (1, 5):
            seen_slice = True
    if current and seen_slice:
        units.append(current)
    return units


class BackupClip:
    def __init__(self, video, audio, fps, video_after=None, switch_ms=None):
        with open(video, "rb") as f:
            nals = split_nals(f.read())
        self.units = access_units(nals)
        self.sps = next(n for n in nals if n[0] & 0x1F == 7)
        self.pps = next(n for n in nals if n[0] & 0x1F == 8)
        with open(audio, "rb") as f:
            self.audio = f.read() or b"\xff" * 160
        self.fps = fps
        # The pictures from the switch time on (absolute ms), if any.
        self.units_after = None
        self.switch_ms = switch_ms
        if video_after and switch_ms is not None:
            with open(video_after, "rb") as f:
                self.units_after = access_units(split_nals(f.read()))

    def unit(self, frames, switched_at):
        """Picture number `frames` of the stream; `switched_at` is the picture
        number at which the second clip began (None: not yet)."""
        if switched_at is None:
            return self.units[frames % len(self.units)]
        return self.units_after[(frames - switched_at) % len(self.units_after)]

    def sdp(self):
        sprop = base64.b64encode(self.sps).decode() + "," + base64.b64encode(self.pps).decode()
        return ("v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=Backup\r\nt=0 0\r\n"
                "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n"
                "a=fmtp:96 packetization-mode=1;sprop-parameter-sets=%s\r\na=control:trackID=0\r\n"
                "m=audio 0 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\na=control:trackID=1\r\n" % sprop)


def clock_range(head):
    """(start, end) in ms since the epoch from "Range: clock=A-B"."""
    value = header(head, "Range") or ""
    if not value.startswith("clock="):
        return None
    parts = value[len("clock="):].split("-")

    def parse(text):
        text = text.strip().rstrip("Z").split(".")[0]
        return calendar.timegm(time.strptime(text, "%Y%m%dT%H%M%S")) * 1000

    try:
        return parse(parts[0]), parse(parts[1])
    except (ValueError, IndexError):
        return None


def stamped_packet(payload_type, marker, seq, timestamp, ssrc, time_ms, clean, cseq, payload):
    ntp = NTP_OFFSET + int(time_ms // 1000)
    fraction = int(round((time_ms % 1000) / 1000.0 * (1 << 32))) & 0xFFFFFFFF
    first = struct.pack("!BBHII", 0x90, (0x80 if marker else 0) | payload_type, seq & 0xFFFF,
                        timestamp & 0xFFFFFFFF, ssrc)
    ext = struct.pack("!HH", 0xABAC, 3) + struct.pack("!IIBBh", ntp, fraction, 0x80 if clean else 0, cseq, 0)
    return first + ext + payload


def video_payloads(unit):
    """RTP payloads of one picture: single NAL units, FU-A above 1400 bytes."""
    out = []
    for nal in unit:
        if len(nal) <= 1400:
            out.append(nal)
            continue
        head, body = nal[0], nal[1:]
        for at in range(0, len(body), 1400):
            fu = (0x80 if at == 0 else 0) | (0x40 if at + 1400 >= len(body) else 0) | (head & 0x1F)
            out.append(bytes([(head & 0xE0) | 28, fu]) + body[at:at + 1400])
    return out


def stream_backup(conn, lock, stop, cseq, clip, video_channel, audio_channel, start_ms, end_ms, speed):
    """Pictures and 20 ms sound packets from start_ms to end_ms, in time
    order, paced at `speed` times real time (0: as fast as possible)."""
    began = time.monotonic()
    frames = sounds = 0
    video_seq = audio_seq = 1
    first = last = None
    switched_at = None
    while not stop.is_set():
        video_ms = start_ms + frames * 1000.0 / clip.fps
        audio_ms = start_ms + sounds * 20.0
        if video_ms > end_ms and (audio_channel is None or audio_ms > end_ms):
            break
        packets = []
        if audio_channel is None or video_ms <= audio_ms:
            if video_ms > end_ms:
                break
            if switched_at is None and clip.units_after and video_ms >= clip.switch_ms:
                switched_at = frames
                log("BACKUP-SWITCH at=%d" % video_ms)
            unit = clip.unit(frames, switched_at)
            clean = any(n[0] & 0x1F == 5 for n in unit)
            payloads = video_payloads(unit)
            stamp = int(round((video_ms - start_ms) * 90))
            for index, payload in enumerate(payloads):
                packets.append((video_channel, stamped_packet(96, index == len(payloads) - 1, video_seq, stamp,
                                                              0x5151, video_ms, clean, cseq, payload)))
                video_seq += 1
            first = video_ms if first is None else first
            last = video_ms
            frames += 1
            when = video_ms
        else:
            at = (sounds * 160) % len(clip.audio)
            chunk = (clip.audio[at:] + clip.audio)[:160]
            packets.append((audio_channel, stamped_packet(0, True, audio_seq, sounds * 160, 0x7171, audio_ms,
                                                          True, cseq, chunk)))
            audio_seq += 1
            sounds += 1
            when = audio_ms
        if speed > 0:
            delay = (when - start_ms) / 1000.0 / speed - (time.monotonic() - began)
            if delay > 0:
                time.sleep(delay)
        with lock:
            try:
                for channel, packet in packets:
                    conn.sendall(b"$" + bytes([channel]) + struct.pack("!H", len(packet)) + packet)
            except OSError:
                return
    log("BACKUP-END video=%d audio=%d first=%d last=%d" % (frames, sounds, first or 0, last or 0))


def pos_document(text, encoding):
    """One ONVIF metadata document carrying one till text."""
    head = '<?xml version="1.0" encoding="%s"?>' % encoding.upper()
    body = ('<tt:MetadataStream xmlns:tt="http://www.onvif.org/ver10/schema"><tt:POSData><tt:POSFrame>'
            "<content>%s</content></tt:POSFrame></tt:POSData></tt:MetadataStream>" % escape(text))
    return (head + body).encode(encoding)


def stream_pos(conn, lock, stop, cseq, channel, args, start_ms):
    seq = 1
    began = time.monotonic()
    for n in range(args.pos_frames):
        when = start_ms + n * args.pos_interval_ms
        delay = n * args.pos_interval_ms / 1000.0 - (time.monotonic() - began)
        if delay > 0 and stop.wait(delay):
            return
        if stop.is_set():
            return
        document = pos_document(args.pos_text.replace("{n}", str(n)), args.pos_encoding)
        pieces = [document[at:at + 200] for at in range(0, len(document), 200)]
        stamp = int(n * args.pos_interval_ms * 90)
        with lock:
            try:
                for index, piece in enumerate(pieces):
                    packet = stamped_packet(107, index == len(pieces) - 1, seq, stamp, 0x5050, when, True, cseq,
                                            piece)
                    seq += 1
                    conn.sendall(b"$" + bytes([channel]) + struct.pack("!H", len(packet)) + packet)
            except OSError:
                return
        log("POS-FRAME %d %d" % (n, when))


def clock_start(head):
    """Start of "Range: clock=A-" or "clock=A-B" in ms since the epoch."""
    value = header(head, "Range") or ""
    if not value.startswith("clock="):
        return None
    text = value[len("clock="):].split("-")[0].strip().rstrip("Z")
    try:
        seconds = calendar.timegm(time.strptime(text.split(".")[0], "%Y%m%dT%H%M%S"))
    except ValueError:
        return None
    millis = int(text.split(".")[1][:3].ljust(3, "0")) if "." in text else 0
    return seconds * 1000 + millis


def scale_of(head):
    """The PLAY's "Scale" (1 when absent or not a number)."""
    try:
        return float(header(head, "Scale") or "1")
    except ValueError:
        return 1.0


class RecordedStream:
    """The RTP state of one connection's recorded or live video: sequence
    numbers go on across PLAYs, and each PLAY stops the pictures of the one
    before."""

    def __init__(self):
        self.seq = 1
        self.stop = None


def stream_recorded(conn, lock, stop, cseq, clip, state, video_channel, start_ms, scale, began=None):
    """Pictures of the clip stamped from start_ms on (see the module text),
    paced from `began` (time.monotonic(); now when None)."""
    units = len(clip.units)
    period = 1000.0 / clip.fps
    step = scale == 0
    keys_only = step or scale < 0 or abs(scale) > 4
    speed = abs(scale) if not step else 1.0
    # Key frames lie on whole seconds of the clip.
    start_ms = int(start_ms // 1000 * 1000) if keys_only else start_ms
    if began is None:
        began = time.monotonic()
    k = 0
    while not stop.is_set():
        if keys_only:
            t = start_ms + (1000 * k if scale >= 0 else -1000 * k)
        else:
            t = start_ms + k * period
        if t <= 0:
            break
        unit = clip.units[int(round(t * clip.fps / 1000.0)) % units]
        clean = any(n[0] & 0x1F == 5 for n in unit)
        payloads = video_payloads(unit)
        stamp = int(round(k * (1000 if keys_only else period) * 90))
        with lock:
            try:
                if clean:
                    # A sender report with every key frame: what ties a live
                    # stream's RTP clock to the wall clock.
                    report = sender_report(0x5252, t, stamp, state.seq)
                    conn.sendall(b"$" + bytes([video_channel + 1]) + struct.pack("!H", len(report)) + report)
                for index, payload in enumerate(payloads):
                    packet = stamped_packet(96, index == len(payloads) - 1, state.seq, stamp, 0x5252, t, clean,
                                            cseq, payload)
                    state.seq += 1
                    conn.sendall(b"$" + bytes([video_channel]) + struct.pack("!H", len(packet)) + packet)
            except OSError:
                return
        if step:
            return
        k += 1
        # Recorded time passes `speed` times faster than real time.
        delay = k * (1000 if keys_only else period) / 1000.0 / speed - (time.monotonic() - began)
        if delay > 0:
            stop.wait(delay)


def sender_report(ssrc, time_ms, rtp_timestamp, packets):
    """An RTCP sender report saying that rtp_timestamp is time_ms."""
    ntp = NTP_OFFSET + int(time_ms // 1000)
    fraction = int(round((time_ms % 1000) / 1000.0 * (1 << 32))) & 0xFFFFFFFF
    return struct.pack("!BBHIIIIII", 0x80, 200, 6, ssrc, ntp, fraction, rtp_timestamp & 0xFFFFFFFF,
                       packets & 0xFFFFFFFF, 0)


def start_recorded(conn, lock, cseq, clip, state, video_channel, start_ms, scale, began=None):
    if state.stop is not None:
        state.stop.set()
    state.stop = threading.Event()
    log("PLAYBACK start=%d scale=%g" % (start_ms, scale))
    threading.Thread(target=stream_recorded,
                     args=(conn, lock, state.stop, cseq, clip, state, video_channel, start_ms, scale, began),
                     daemon=True).start()


# A recorder plays the channels of one playback session ("session=KEY" in
# the URL) together: a PLAY or PAUSE on one channel's connection moves every
# connection of the session.
PLAYBACK_SESSIONS = {}
PLAYBACK_SESSIONS_LOCK = threading.Lock()


def session_key(url):
    for part in url.replace("?", "&").split("&"):
        if "session=" in part:
            return part.split("session=", 1)[1].split("/")[0]
    return None


def session_members(key, member):
    """The connections of session `key` (the given one first)."""
    with PLAYBACK_SESSIONS_LOCK:
        members = [m for m in PLAYBACK_SESSIONS.get(key, []) if m is not member] if key else []
    return [member] + members


def join_session(key, member):
    if key:
        with PLAYBACK_SESSIONS_LOCK:
            PLAYBACK_SESSIONS.setdefault(key, []).append(member)


def leave_session(key, member):
    if key:
        with PLAYBACK_SESSIONS_LOCK:
            members = PLAYBACK_SESSIONS.get(key, [])
            if member in members:
                members.remove(member)


def handle(conn, args):
    buf = b""
    lock = threading.Lock()
    stop = threading.Event()
    authorised = not args.auth
    setups = 0
    audio_channel = None
    video_channel = None
    meta_channel = None
    streaming = False
    recorded = RecordedStream()
    # "playback" or "live" once a DESCRIBE named such a URL (--playback).
    recorded_kind = None
    playback_session = None
    member = None
    with CONNECTIONS_LOCK:
        connection = next(CONNECTIONS)
    try:
        while True:
            head, buf = read_request(conn, buf)
            if head is None:
                break
            method = head.split(" ", 1)[0]
            cseq = header(head, "CSeq") or "0"
            log("REQ %s %s" % (method, cseq))
            log("URL %s %s" % (method, head.split("\r\n", 1)[0].split(" ")[1] if " " in head else ""))
            for line in head.split("\r\n")[1:]:
                if not line.lower().startswith("authorization"):
                    log("HDR %s %s" % (method, line))
            if method in ("PLAY", "PAUSE"):
                log("CONTROL %s conn=%d cseq=%s url=%s range=%s scale=%s" % (
                    method, connection, cseq, head.split("\r\n", 1)[0].split(" ")[1] if " " in head else "-",
                    (header(head, "Range") or "-").replace(" ", ""), (header(head, "Scale") or "-").replace(" ", "")))
            if not authorised:
                if header(head, "Authorization"):
                    authorised = True
                else:
                    reply = ("RTSP/1.0 401 Unauthorized\r\nCSeq: %s\r\n"
                             "WWW-Authenticate: Digest realm=\"emu\", nonce=\"abc\", qop=\"auth\"\r\n"
                             "WWW-Authenticate: Digest realm=\"emu\", nonce=\"abc\", qop=\"auth\", algorithm=SHA-256\r\n"
                             "\r\n" % cseq)
                    with lock:
                        conn.sendall(reply.encode())
                    continue
            fault = args.faults.get(method)
            if fault == "none":
                continue  # never answered
            if fault == "close":
                conn.shutdown(socket.SHUT_RDWR)
                break
            if fault is not None:
                reply = "RTSP/1.0 %s Refused\r\nCSeq: %s\r\n\r\n" % (fault, cseq)
                with lock:
                    conn.sendall(reply.encode())
                continue
            if method == "OPTIONS" and args.options_status != 200:
                reply = "RTSP/1.0 %d Refused\r\nCSeq: %s\r\n\r\n" % (args.options_status, cseq)
                with lock:
                    conn.sendall(reply.encode())
                continue
            if method == "TEARDOWN":
                stop.set()
                continue  # never answered
            if method == "QUICKPLAY":
                body = SDP.encode()
                reply = ("RTSP/1.0 200 OK\r\nCSeq: %s\r\nSession: emu42;timeout=60\r\n"
                         "Content-Base: rtsp://127.0.0.1:%d/recording/\r\nContent-Type: application/sdp\r\n"
                         "Content-Length: %d\r\n\r\n" % (cseq, args.port, len(body)))
                with lock:
                    conn.sendall(reply.encode() + body)
                threading.Thread(target=stream, args=(conn, lock, stop, int(cseq) & 0xFF, 4, args.packets,
                                                      args.close_after), daemon=True).start()
                continue
            url = head.split("\r\n", 1)[0].split(" ")[1] if " " in head else ""
            backup = args.clip is not None and "/BackupChannel/" in url
            if args.playback and args.clip is not None and method == "DESCRIBE":
                if "/PlaybackChannel/" in url:
                    recorded_kind = "playback"
                    playback_session = session_key(url)
                elif "/LiveChannel/" in url:
                    recorded_kind = "live"
                if recorded_kind:
                    body = args.clip.sdp().encode()
                    reply = ("RTSP/1.0 200 OK\r\nCSeq: %s\r\nContent-Type: application/sdp\r\n"
                             "Content-Length: %d\r\n\r\n" % (cseq, len(body)))
                    with lock:
                        conn.sendall(reply.encode() + body)
                    continue
            if recorded_kind and method in ("PLAY", "PAUSE"):
                reply = "RTSP/1.0 200 OK\r\nCSeq: %s\r\nSession: emu42\r\n\r\n" % cseq
                with lock:
                    conn.sendall(reply.encode())
                if video_channel is not None and member is None:
                    member = (conn, lock, recorded, video_channel)
                    if recorded_kind == "playback":
                        join_session(playback_session, member)
                members = (session_members(playback_session, member) if recorded_kind == "playback"
                           else [member])
                if method == "PAUSE":
                    for (_, _, state, _) in members:
                        if state.stop is not None:
                            state.stop.set()
                    log("PLAYBACK-PAUSE")
                elif video_channel is not None:
                    if recorded_kind == "live":
                        start = int(time.time()) * 1000
                        scale = 1.0
                    else:
                        start = clock_start(head)
                        scale = scale_of(head)
                    if start:
                        # One clock for the session: threads started one
                        # after the other would each lag the one before.
                        began = time.monotonic()
                        for (c, l, state, channel) in members:
                            start_recorded(c, l, int(cseq) & 0xFF, args.clip, state, channel, start, scale, began)
                continue
            if method == "DESCRIBE" and backup:
                body = args.clip.sdp().encode()
                reply = ("RTSP/1.0 200 OK\r\nCSeq: %s\r\nContent-Type: application/sdp\r\n"
                         "Content-Length: %d\r\n\r\n" % (cseq, len(body)))
                with lock:
                    conn.sendall(reply.encode() + body)
                continue
            if method == "DESCRIBE" and args.describe != "none":
                text = DESCRIBE_SDP[args.describe]
                if args.describe == "av" and "backchannel" in (header(head, "Require") or ""):
                    text += BACKCHANNEL_SDP
                body = text.encode()
                reply = ("RTSP/1.0 200 OK\r\nCSeq: %s\r\nContent-Type: application/sdp\r\n"
                         "Content-Length: %d\r\n\r\n" % (cseq, len(body)))
                with lock:
                    conn.sendall(reply.encode() + body)
                continue
            if method == "SETUP":
                setups += 1
                transport = header(head, "Transport") or ""
                if "trackID=1" in head.split("\r\n", 1)[0] and "interleaved=" in transport:
                    audio_channel = int(transport.split("interleaved=")[1].split("-")[0].split(";")[0])
                if "trackID=0" in head.split("\r\n", 1)[0] and "interleaved=" in transport:
                    video_channel = int(transport.split("interleaved=")[1].split("-")[0].split(";")[0])
                if "trackID=2" in head.split("\r\n", 1)[0] and "interleaved=" in transport:
                    meta_channel = int(transport.split("interleaved=")[1].split("-")[0].split(";")[0])
                if args.setup_fault == "fail-second" and setups == 2:
                    reply = "RTSP/1.0 461 Unsupported Transport\r\nCSeq: %s\r\n\r\n" % cseq
                elif "multicast" in (header(head, "Transport") or ""):
                    # The group and port pair are the device's to choose.
                    port = free_even_udp_port()
                    reply = ("RTSP/1.0 200 OK\r\nCSeq: %s\r\nSession: emu42\r\nTransport: "
                             "RTP/AVP;multicast;destination=239.255.43.7;port=%d-%d;ttl=1\r\n\r\n"
                             % (cseq, port, port + 1))
                elif args.setup_fault == "no-transport":
                    reply = "RTSP/1.0 200 OK\r\nCSeq: %s\r\nSession: emu42\r\n\r\n" % cseq
                else:
                    reply = ("RTSP/1.0 200 OK\r\nCSeq: %s\r\nSession: emu42\r\nTransport: %s\r\n\r\n"
                             % (cseq, header(head, "Transport") or ""))
                with lock:
                    conn.sendall(reply.encode())
                continue
            reply = "RTSP/1.0 200 OK\r\nCSeq: %s\r\nSession: emu42\r\n\r\n" % cseq
            with lock:
                conn.sendall(reply.encode())
            if method == "PLAY" and backup and video_channel is not None and not streaming:
                span = clock_range(head) or args.backup_range
                if span:
                    streaming = True
                    threading.Thread(target=stream_backup,
                                     args=(conn, lock, stop, int(cseq) & 0xFF, args.clip, video_channel,
                                           audio_channel, span[0], span[1], args.backup_speed),
                                     daemon=True).start()
                continue
            if (method == "PLAY" and args.pos_frames > 0 and "/PosPlayback/" in url and meta_channel is not None
                    and not streaming):
                streaming = True
                span = clock_range(head)
                threading.Thread(target=stream_pos,
                                 args=(conn, lock, stop, int(cseq) & 0xFF, meta_channel, args,
                                       span[0] if span else args.pos_start_ms),
                                 daemon=True).start()
                continue
            if method == "PLAY" and args.stream_on_play and audio_channel is not None and not streaming:
                streaming = True
                threading.Thread(target=stream, args=(conn, lock, stop, int(cseq) & 0xFF, audio_channel,
                                                      args.packets, args.close_after), daemon=True).start()
    except OSError:
        pass
    finally:
        stop.set()
        if recorded.stop is not None:
            recorded.stop.set()
        if member is not None:
            leave_session(playback_session, member)
        conn.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--options-status", type=int, default=200,
                        help="status of the answer to OPTIONS (the connect-time port probe)")
    parser.add_argument("--auth", action="store_true", help="challenge the first request with two WWW-Authenticate")
    parser.add_argument("--describe", choices=["none", "three", "unusable", "av"], default="none",
                        help="SDP of the DESCRIBE answer: none, video+audio+metadata, one unknown codec, "
                             "or video+audio (+ back channel)")
    parser.add_argument("--setup-fault", choices=["none", "no-transport", "fail-second"], default="none",
                        help="SETUP answers without Transport, or 461 to the second SETUP of a connection")
    parser.add_argument("--stream-on-play", action="store_true",
                        help="after PLAY, stream PCMU on the interleaved channel of the audio SETUP")
    parser.add_argument("--packets", type=int, default=200, help="packets streamed after PLAY or QUICKPLAY")
    parser.add_argument("--close-after", type=int, default=0,
                        help="drop the connection after this many streamed packets (0: never)")
    parser.add_argument("--fault", action="append", default=[],
                        help="METHOD=STATUS answers METHOD with that status; METHOD=none never answers it; "
                             "METHOD=close closes the connection instead")
    parser.add_argument("--backup-video", help="H.264 Annex B clip of the backup streams")
    parser.add_argument("--backup-audio", help="raw mu-law 8000 Hz sound of the backup streams")
    parser.add_argument("--backup-video-after",
                        help="H.264 Annex B clip (another picture size) streamed from --backup-switch-at on")
    parser.add_argument("--backup-switch-at", type=int,
                        help="absolute time (ms since the epoch) from which backup pictures come from "
                             "--backup-video-after")
    parser.add_argument("--backup-fps", type=float, default=30.0, help="picture rate of --backup-video")
    parser.add_argument("--playback", action="store_true",
                        help="serve /PlaybackChannel/ and /LiveChannel/ from the --backup-video clip by absolute "
                             "time (see the module text)")
    parser.add_argument("--backup-speed", type=float, default=8.0,
                        help="backup streams run at this many times real time (0: as fast as possible)")
    parser.add_argument("--backup-range",
                        help="START-END (ms since the epoch): what a backup PLAY without a clock range streams")
    parser.add_argument("--pos-frames", type=int, default=0, help="till text frames of a POS playback")
    parser.add_argument("--pos-interval-ms", type=int, default=500, help="time between two till text frames")
    parser.add_argument("--pos-text", default="RECEIPT {n}", help="till text of a frame; {n} is its number")
    parser.add_argument("--pos-encoding", default="utf-8", help="character set of the till text (euc-kr ...)")
    parser.add_argument("--pos-start-ms", type=int, default=BASE_UNIX_SECONDS * 1000,
                        help="time of the first till text frame when the PLAY names no clock range")
    args = parser.parse_args()
    args.backup_range = tuple(int(v) for v in args.backup_range.split("-")) if args.backup_range else None
    args.clip = (BackupClip(args.backup_video, args.backup_audio, args.backup_fps, args.backup_video_after,
                            args.backup_switch_at) if args.backup_video else None)
    args.faults = dict(item.split("=", 1) for item in args.fault)
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", args.port))
    server.listen(64)
    log("READY %d" % args.port)
    while True:
        conn, _ = server.accept()
        threading.Thread(target=handle, args=(conn, args), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())
