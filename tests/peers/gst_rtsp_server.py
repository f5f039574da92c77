#!/usr/bin/python3
"""RTSP server for the client tests, on GStreamer's RTSP server library.

Serves pre-encoded files from --media-dir (no encoding at run time), one mount
per file it finds: h264.mkv -> /h264, h265.mkv -> /h265, mjpeg.mkv -> /mjpeg,
aac.mkv -> /aac, pcmu.wav -> /pcmu, h264_1080p.mkv -> /h264_1080p. Streams
loop forever. With --user/--password every mount asks for Digest
authentication. RTP over TCP, UDP and the HTTP tunnel are all accepted on the
one port. Prints "READY <port>" once listening.
"""
import argparse
import os
import sys

import gi

gi.require_version("Gst", "1.0")
gi.require_version("GstRtspServer", "1.0")
gi.require_version("GstRtsp", "1.0")
from gi.repository import GLib, Gst, GstRtsp, GstRtspServer  # noqa: E402

PIPELINES = {
    "h264.mkv": "matroskademux ! h264parse config-interval=-1 ! rtph264pay name=pay0 pt=96",
    "h264_1080p.mkv": "matroskademux ! h264parse config-interval=-1 ! rtph264pay name=pay0 pt=96",
    "h265.mkv": "matroskademux ! h265parse config-interval=-1 ! rtph265pay name=pay0 pt=96",
    "mjpeg.mkv": "matroskademux ! jpegparse ! rtpjpegpay name=pay0 pt=26",
    "aac.mkv": "matroskademux ! aacparse ! rtpmp4gpay name=pay0 pt=97",
    "pcmu.wav": "wavparse ! mulawenc ! rtppcmupay name=pay0 pt=0",
}


class LoopingFactory(GstRtspServer.RTSPMediaFactory):
    def __init__(self, path, chain):
        super().__init__()
        self.path = path
        self.chain = chain

    def do_create_element(self, url):
        # multifilesrc loop=true restarts the file at its end; the demuxer
        # then sees one continuous stream.
        desc = "( multifilesrc location=%s loop=true ! %s )" % (self.path, self.chain)
        return Gst.parse_launch(desc)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--media-dir", required=True)
    parser.add_argument("--user", default="")
    parser.add_argument("--password", default="")
    parser.add_argument("--session-timeout", type=int, default=60)
    args = parser.parse_args()

    Gst.init(None)
    server = GstRtspServer.RTSPServer()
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

    for name, chain in PIPELINES.items():
        path = os.path.join(args.media_dir, name)
        if not os.path.exists(path):
            continue
        factory = LoopingFactory(path, chain)
        factory.set_shared(False)
        factory.set_protocols(GstRtsp.RTSPLowerTrans.TCP | GstRtsp.RTSPLowerTrans.UDP
                              | GstRtsp.RTSPLowerTrans.UDP_MCAST)
        if args.user:
            permissions = GstRtspServer.RTSPPermissions()
            permissions.add_permission_for_role("user", "media.factory.access", True)
            permissions.add_permission_for_role("user", "media.factory.construct", True)
            factory.set_permissions(permissions)
        mounts.add_factory("/" + os.path.splitext(name)[0], factory)

    if server.attach(None) == 0:
        print("cannot listen", file=sys.stderr)
        return 1
    print("READY %d" % args.port, flush=True)
    GLib.MainLoop().run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
