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

Run on its own: python3 tests/emulator/rtsp_emulator.py --port N
"""
import argparse
import socket
import struct
import sys
import threading
import time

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


def handle(conn, args):
    buf = b""
    lock = threading.Lock()
    stop = threading.Event()
    authorised = not args.auth
    setups = 0
    audio_channel = None
    streaming = False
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
            if method == "PLAY" and args.stream_on_play and audio_channel is not None and not streaming:
                streaming = True
                threading.Thread(target=stream, args=(conn, lock, stop, int(cseq) & 0xFF, audio_channel,
                                                      args.packets, args.close_after), daemon=True).start()
    except OSError:
        pass
    finally:
        stop.set()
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
    args = parser.parse_args()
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
