#!/usr/bin/python3
"""A camera's or recorder's live streams on GStreamer's RTSP server, for the
device client's media tests: H.264 video (encoded once by ffmpeg, looped) and
PCMU sound on each mount given with --mount, RTP over TCP and UDP, and the
ONVIF audio back channel: PCMU the client sends is depayloaded and appended
to --backchannel-file. (A session that sets up only the back channel stops
GStreamer's media with "not-linked" on the other streams, so talk tests
count packets with the RTSP emulator instead.)

Mounts are the device URL paths themselves (for example
/profile1/media.qmf or /LiveChannel/0/media.qmf/profile=1&session=K0).
--video-for TEXT FILE serves FILE instead of --video on every mount whose
path contains TEXT (a device's profiles of different picture sizes).
Prints "READY <port>" once listening.

A video in Matroska is served as an H.264 byte stream copied from it at
start: looped as a file, the byte stream's timestamps run on from one loop to
the next, where Matroska's start again at zero. Pictures from the past would
be sent as fast as the server can (the client would get the file over and
over, a core's worth of pictures, with time going back).
With --cache DIR, the copy and the probed frame rate of a video kept in DIR
(the build tree's test media) are kept beside it, named after its name, size
and time, and later peers of the same file reuse them: each peer started two
probes and two copies otherwise, an eighth of a second of CPU each.
"""
import argparse
import hashlib
import os
import subprocess
import sys

import gi

gi.require_version("Gst", "1.0")
gi.require_version("GstRtspServer", "1.0")
gi.require_version("GstRtsp", "1.0")
from gi.repository import GLib, Gst, GstRtsp, GstRtspServer  # noqa: E402


class ByteStream:
    """The H.264 of `file` as an Annex B byte stream, and its frame rate."""

    def __init__(self, file, folder, index, cache):
        if cache and os.path.dirname(os.path.realpath(file)) != os.path.realpath(cache):
            cache = ""
        if cache:
            status = os.stat(file)
            key = "%s\n%d\n%d" % (os.path.basename(file), status.st_size, status.st_mtime_ns)
            base = os.path.join(cache, "peer-" + hashlib.sha1(key.encode()).hexdigest()[:16])
            self.path = base + ".h264" if file.endswith(".mkv") else file
            try:
                with open(base + ".rate") as kept:
                    self.rate = kept.read().strip()
                if self.rate and os.path.isfile(self.path):
                    return
            except OSError:
                pass
            folder = cache
        self.path = file
        self.rate = probe_rate(file)
        if file.endswith(".mkv"):
            self.path = os.path.join(folder, "peer-video-%d-%d.h264" % (os.getpid(), index))
            subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-i", file, "-map", "0:v:0", "-c", "copy",
                            "-bsf:v", "h264_mp4toannexb", "-f", "h264", self.path], check=True)
        if cache:
            # Whole or not at all: the copy under its kept name first, then
            # the rate, whose presence says both are there.
            if self.path != file:
                os.replace(self.path, base + ".h264")
                self.path = base + ".h264"
            partial = "%s.partial-%d.rate" % (base, os.getpid())
            with open(partial, "w") as kept:
                kept.write(self.rate + "\n")
            os.replace(partial, base + ".rate")


def probe_rate(file):
    out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                          "stream=r_frame_rate", "-of", "csv=p=0", file],
                         capture_output=True, text=True).stdout.strip()
    return out if out and "/" in out and not out.startswith("0/") else "30/1"


def on_media_configure(factory, media):
    # The parser times a byte stream's pictures by decoding order only;
    # without B-frames that is their presentation time, which the payloader
    # turns into RTP timestamps.
    pay = media.get_element().get_by_name("pay0")
    if pay:
        pay.get_static_pad("sink").add_probe(Gst.PadProbeType.BUFFER, present_in_decoding_order)


def present_in_decoding_order(pad, info):
    buf = info.get_buffer()
    if buf.pts == Gst.CLOCK_TIME_NONE:
        buf.pts = buf.dts
    return Gst.PadProbeReturn.OK


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--video", required=True, help="H.264 in Matroska or as a byte stream, looped")
    parser.add_argument("--mount", action="append", default=[])
    parser.add_argument("--video-for", nargs=2, action="append", default=[], metavar=("TEXT", "FILE"))
    parser.add_argument("--backchannel-file", required=True)
    parser.add_argument("--user", default="")
    parser.add_argument("--password", default="")
    parser.add_argument("--cache", default="", help="a folder to keep byte-stream copies and frame rates in")
    args = parser.parse_args()

    Gst.init(None)
    server = GstRtspServer.RTSPOnvifServer()
    server.set_address("127.0.0.1")
    server.set_service(str(args.port))
    mounts = server.get_mount_points()
    if args.user:
        auth = GstRtspServer.RTSPAuth()
        auth.set_supported_methods(GstRtsp.RTSPAuthMethod.DIGEST)
        token = GstRtspServer.RTSPToken()
        token.set_string("media.factory.role", "user")
        auth.add_digest(args.user, args.password, token)
        server.set_auth(auth)

    # The copies go beside the back channel's file, in the test's own folder.
    folder = os.path.dirname(os.path.abspath(args.backchannel_file))
    streams = {}

    def byte_stream(file):
        if file not in streams:
            streams[file] = ByteStream(file, folder, len(streams), args.cache)
        return streams[file]

    def video(path):
        chosen = args.video
        for text, file in args.video_for:
            if text in path:
                chosen = file
        stream = byte_stream(chosen)
        return ("multifilesrc location=%s loop=true caps=\"video/x-h264,stream-format=byte-stream,framerate=%s\" "
                "! h264parse config-interval=-1 ! rtph264pay name=pay0 pt=96 " % (stream.path, stream.rate))

    sound = "audiotestsrc is-live=true wave=sine ! audio/x-raw,rate=8000,channels=1 ! mulawenc ! rtppcmupay name=pay%d pt=0"
    launches = [(path, "( " + video(path) + sound % 1 + " )") for path in args.mount]
    for path, launch in launches:
        factory = GstRtspServer.RTSPOnvifMediaFactory()
        # Without the ONVIF media type the factory makes no media at all
        # (the Python constructor skips what the C one sets).
        factory.set_media_gtype(GstRtspServer.RTSPOnvifMedia)
        factory.set_launch(launch)
        factory.connect("media-configure", on_media_configure)
        factory.set_backchannel_launch(
            "( capsfilter caps=\"application/x-rtp,media=audio,payload=0,clock-rate=8000,encoding-name=PCMU\" "
            "name=depay_backchannel ! rtppcmudepay ! filesink sync=false buffer-mode=unbuffered location=%s )"
            % args.backchannel_file)
        factory.set_shared(True)
        factory.set_protocols(GstRtsp.RTSPLowerTrans.TCP | GstRtsp.RTSPLowerTrans.UDP)
        if args.user:
            permissions = GstRtspServer.RTSPPermissions()
            permissions.add_permission_for_role("user", "media.factory.access", True)
            permissions.add_permission_for_role("user", "media.factory.construct", True)
            factory.set_permissions(permissions)
        mounts.add_factory(path, factory)

    if server.attach(None) == 0:
        print("cannot listen", file=sys.stderr)
        return 1
    print("READY %d" % args.port, flush=True)
    GLib.MainLoop().run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
