"""video.cgi snapshot and thumbnail views: decodable baseline JPEG files
(flat_jpeg) whose comment segment names what was asked for, so a test can
tell them apart.

    snapshot    "emu-snapshot-ch<Channel>", 320 x 240
    thumbnail   "emu-thumbnail-<FromDate>-<ToDate>-<Width>x<Height>-<Column>x<Row>-<OverlappedID>",
                Column x Width by Row x Height pixels, each thumbnail a grey
                of its own

--empty-jpeg answers both with an image/jpeg reply of no bytes (a device
whose encoder has not started). Journal: "jpegSha256" of the picture sent."""

import hashlib
import re
import struct

import flat_jpeg

from cgi_system import ng_reply
from httpcore import Reply

THUMBNAIL_KEYS = ["Channel", "FromDate", "ToDate", "Width", "Height", "Column", "Row", "OverlappedID"]


def add_arguments(parser):
    parser.add_argument("--empty-jpeg", action="store_true",
                        help="snapshots and thumbnails answer an empty image/jpeg body")


def jpeg_with_comment(text):
    comment = text.encode("latin-1")
    return b"\xff\xd8\xff\xfe" + struct.pack(">H", len(comment) + 2) + comment + b"\xff\xd9"


def register(router, options):
    async def handle(request):
        submenu = request.query.get("msubmenu", "")
        if request.query.get("action") != "view" or submenu not in ("snapshot", "thumbnail"):
            return ng_reply(608, "Unknown submenu")
        if "Channel" not in request.query:
            return ng_reply(600, "Channel missing")
        if submenu == "thumbnail" and any(key not in request.query for key in THUMBNAIL_KEYS):
            return ng_reply(600, "Parameter missing")
        if options.empty_jpeg:
            body = b""
        elif submenu == "snapshot":
            body = flat_jpeg.encode(320, 240, "emu-snapshot-ch%s" % request.query["Channel"],
                                    lambda bx, by: 40 + (bx * 5 + by * 3) % 180)
        else:
            q = request.query
            comment = "emu-thumbnail-%s-%s-%sx%s-%sx%s-%s" % (
                q["FromDate"], q["ToDate"], q["Width"], q["Height"], q["Column"], q["Row"], q["OverlappedID"])
            sizes = [int(q[k]) if re.fullmatch(r"\d{1,5}", q[k]) else 1 for k in ("Width", "Height", "Column", "Row")]
            width, height, columns, rows = [max(1, n) for n in sizes]
            body = flat_jpeg.encode(width * columns, height * rows, comment,
                                    lambda bx, by: 60 + ((bx * 8) // width) * 37 % 160)
        request.journal["jpegSha256"] = hashlib.sha256(body).hexdigest()
        return Reply(200, body, content_type="image/jpeg")

    router.add("/vlk-cgi/video.cgi", handle)
