#!/usr/bin/python3
"""RTSP server for the client tests, on GStreamer's RTSP server library.

Serves pre-encoded files from --media-dir (no encoding at run time), one mount
per file it finds: h264.mkv -> /h264, h265.mkv -> /h265, mjpeg.mkv -> /mjpeg,
aac.mkv -> /aac, pcmu.wav -> /pcmu, h264_1080p.mkv -> /h264_1080p. Streams
loop forever. With --user/--password every mount asks for Digest
authentication. RTP over TCP, UDP and the HTTP tunnel are all accepted on the
one port. With --mcast-port, h264.mkv is also served as /h264_mcast, RTP over
UDP multicast only: its group (--mcast-group) and port pair come from an
address pool and are announced only in the SETUP reply's Transport header,
while the SDP names the group with port 0. Prints "READY <port>" once listening.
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
    parser.add_argument("--address", default="127.0.0.1")
    parser.add_argument("--media-dir", required=True)
    parser.add_argument("--user", default="")
    parser.add_argument("--password", default="")
    parser.add_argument("--session-timeout", type=int, default=60)
    parser.add_argument("--mcast-group", default="239.255.42.1")
    parser.add_argument("--mcast-port", type=int, default=0)
    parser.add_argument("--mcast-ttl", type=int, default=1)
    args = parser.parse_args()

    Gst.init(None)
    server = GstRtspServer.RTSPServer()
    server.set_address(args.address)
    server.set_service(str(args.port))
    mounts = server.get_mount_points()

    if args.user:
        auth = GstRtspServer.RTSPAuth()
        auth.set_supported_methods(GstRtsp.RTSPAuthMethod.DIGEST)
        token = GstRtspServer.RTSPToken()
        token.set_string("media.factory.role", "user")
        auth.add_digest(args.user, args.password, token)
        server.set_auth(auth)

    def make_factory(path, chain):
        factory = LoopingFactory(path, chain)
        if args.user:
            permissions = GstRtspServer.RTSPPermissions()
            permissions.add_permission_for_role("user", "media.factory.access", True)
            permissions.add_permission_for_role("user", "media.factory.construct", True)
            factory.set_permissions(permissions)
        return factory

    for name, chain in PIPELINES.items():
        path = os.path.join(args.media_dir, name)
        if not os.path.exists(path):
            continue
        factory = make_factory(path, chain)
        factory.set_shared(False)
        factory.set_protocols(GstRtsp.RTSPLowerTrans.TCP | GstRtsp.RTSPLowerTrans.UDP
                              | GstRtsp.RTSPLowerTrans.UDP_MCAST)
        mounts.add_factory("/" + os.path.splitext(name)[0], factory)

    h264 = os.path.join(args.media_dir, "h264.mkv")
    if args.mcast_port and os.path.exists(h264):
        # One group and exactly one RTP/RTCP port pair, so the client can
        # only receive if it binds the pair named in the SETUP reply.
        pool = GstRtspServer.RTSPAddressPool()
        if not pool.add_range(args.mcast_group, args.mcast_group, args.mcast_port, args.mcast_port + 1,
                              args.mcast_ttl):
            print("bad multicast range", file=sys.stderr)
            return 1
        factory = make_factory(h264, PIPELINES["h264.mkv"])
        factory.set_shared(False)
        factory.set_address_pool(pool)
        factory.set_protocols(GstRtsp.RTSPLowerTrans.UDP_MCAST)
        mounts.add_factory("/h264_mcast", factory)

    if server.attach(None) == 0:
        print("cannot listen", file=sys.stderr)
        return 1
    print("READY %d" % args.port, flush=True)
    GLib.MainLoop().run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
