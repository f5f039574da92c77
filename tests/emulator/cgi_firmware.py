"""Firmware updates: system.cgi firmwareupdate (the image upload answered by
a slow multipart stream of progress parts) and media.cgi cameraupgrade (a
recorder updating the cameras on its channels: token, renewal, one upload
per channel, status view).

Device firmware upload (Type=Normal), shaped by the uploaded file's name:
    default         parts Uploading 50, DownloadAck 100, Alive, OK/Kernel, End
                    (overall 12, 50, -, 60, 100 %)
    "fail" in name  Uploading 50, Fail, Fail, End
    "hold" in name  Uploading 50, then Alive parts until the client goes
Each part carries its own Content-Length and goes out --fw-part-interval-ms
after the one before; the stream is chunked and ends with the closing
boundary.

Camera upgrade (journal: "cameraUpgrade" = token|renew|upload|status, and
"upload" for the file):
    control Mode=Start    UpgradeToken=<token>; the token holds characters a
                          client must percent-encode
    control Mode=Renew    OK for the current token
    set                   the upload of one channel's image; the reply waits
                          until --fw-renewals-before-upload-reply renewals
                          arrived in all (journal: "upload-held" at once),
                          then answers "Status=Done" without a Progress key
    view with a token     {"Status": {"UpgradeStatus": "UPGRADING"|"DONE"},
                          "Data": [{"Channel": n, "Status": "UPGRADING"|"SUCCESS"}]};
                          a recorder's channel states; "DONE"
                          from poll number --fw-polls-before-done + 1 on
A wrong token is answered with NG 604. The uploaded file name is checked the
way a recorder stores it: a name with a path separator, "." or ".." is
refused (NG 600) and never used as a path."""

import asyncio
import json
import socket

from cgi_system import multipart_file, ng_reply
from httpcore import Reply

TOKEN = "EMU tok/1+=&"
BOUNDARY = "FirmwareProgress"

STATE = {"token": None, "renewals": 0, "polls": 0, "uploads": []}


def add_arguments(parser):
    group = parser.add_argument_group("firmware")
    group.add_argument("--fw-part-interval-ms", type=int, default=30,
                       help="pause between two progress parts of a firmware upload")
    group.add_argument("--fw-renewals-before-upload-reply", type=int, default=0,
                       help="a camera upload is answered once this many token renewals arrived")
    group.add_argument("--fw-polls-before-done", type=int, default=1,
                       help="status views answered UPGRADING before DONE")


def firmware_parts(name):
    if "fail" in name:
        return [{"Status": "Uploading", "Progress": "50"}, {"Status": "Fail"}, {"Status": "Fail"},
                {"Status": "End"}]
    return [{"Status": "Uploading", "Progress": "50"}, {"Status": "DownloadAck", "Progress": "100"},
            {"Status": "Alive"}, {"Status": "OK", "FirmwareModule": "Kernel"}, {"Status": "End"}]


def part_bytes(fields):
    body = "".join("%s=%s\r\n" % (k, v) for k, v in fields.items()).encode()
    head = "--%s\r\nContent-Type: text/plain\r\nContent-Length: %d\r\n\r\n" % (BOUNDARY, len(body))
    return head.encode() + body + b"\r\n"


def chunk(data):
    return b"%x\r\n" % len(data) + data + b"\r\n"


def firmware_update(request):
    if request.method != "POST":
        return ng_reply(600, "POST required")
    info = multipart_file(request)
    if info is None:
        return ng_reply(600, "Bad upload")
    request.journal["upload"] = info
    name = info["fileName"]
    interval = request.conn.server.options.fw_part_interval_ms / 1000.0
    hold = "hold" in name

    async def stream(request, conn):
        sock = conn.writer.get_extra_info("socket")
        if sock is not None:
            try:
                sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            except OSError:
                pass
        head = ["HTTP/1.1 200 OK", "Content-Type: multipart/x-mixed-replace; boundary=%s" % BOUNDARY,
                "Transfer-Encoding: chunked"]
        await conn.write(("\r\n".join(head) + "\r\n\r\n").encode())
        parts = [{"Status": "Uploading", "Progress": "50"}] if hold else firmware_parts(name)
        for fields in parts:
            await asyncio.sleep(interval)
            await conn.write(chunk(part_bytes(fields)))
        if hold:
            # A device busy writing: keep-alive parts until the client goes.
            for _ in range(int(60 / max(interval, 0.01))):
                if conn.reader.at_eof():
                    return False
                await asyncio.sleep(interval)
                await conn.write(chunk(part_bytes({"Status": "Alive"})))
            return False
        await conn.write(chunk(("--%s--\r\n" % BOUNDARY).encode()))
        await conn.write(b"0\r\n\r\n")
        return True

    reply = Reply(200)
    reply.stream = stream
    return reply


def safe_file_name(name):
    return bool(name) and name not in (".", "..") and "/" not in name and "\\" not in name \
        and not any(ord(c) < 0x20 for c in name)


async def camera_upgrade(request):
    query = request.query
    action = query.get("action")
    options = request.conn.server.options
    if action == "control" and query.get("Mode") == "Start":
        STATE.update(token=TOKEN, renewals=0, polls=0, uploads=[])
        request.journal["cameraUpgrade"] = "token"
        return Reply(200, "UpgradeToken=%s\r\n" % TOKEN)
    if STATE["token"] is None or query.get("UpgradeToken") != STATE["token"]:
        return ng_reply(604, "Invalid upgrade token")
    if action == "control" and query.get("Mode") == "Renew":
        STATE["renewals"] += 1
        request.journal["cameraUpgrade"] = "renew"
        return Reply(200, "OK\r\n")
    if action == "set":
        request.journal["cameraUpgrade"] = "upload"
        if request.method != "POST":
            return ng_reply(600, "POST required")
        info = multipart_file(request)
        if info is None or not safe_file_name(query.get("FileName", "")):
            return ng_reply(600, "Bad upload")
        request.journal["upload"] = info
        STATE["uploads"].append(int(query.get("Channel", "0")))
        if STATE["renewals"] < options.fw_renewals_before_upload_reply:
            # Tells the journal at once that an upload waits.
            request.journal["cameraUpgrade"] = "upload-held"
            request.conn.server.write_journal(request, 102, True)
            request.journal["cameraUpgrade"] = "upload"
        for _ in range(2000):
            if STATE["renewals"] >= options.fw_renewals_before_upload_reply or request.conn.reader.at_eof():
                break
            await asyncio.sleep(0.01)
        return Reply(200, "Status=Done\r\n")
    if action == "view":
        request.journal["cameraUpgrade"] = "status"
        STATE["polls"] += 1
        done = STATE["polls"] > options.fw_polls_before_done
        doc = {"Status": {"UpgradeStatus": "DONE" if done else "UPGRADING"},
               "Data": [{"Channel": c, "Status": "SUCCESS" if done else "UPGRADING"} for c in STATE["uploads"]]}
        return Reply(200, json.dumps(doc), content_type="application/json")
    return ng_reply(600, "Invalid action")


def register(router, options):
    system_path = "/vlk-cgi/system.cgi"
    previous_system = router.routes.get(system_path)

    async def system(request):
        # The client's update names its type; a bare upload (HTTP session
        # tests) gets the plain answer of cgi_system.
        if request.query.get("msubmenu") == "firmwareupdate" and request.query.get("Type") == "Normal":
            return firmware_update(request)
        if previous_system is not None:
            return await previous_system(request)
        return Reply(404, "Not Found\r\n")

    router.add(system_path, system)

    media_path = "/vlk-cgi/media.cgi"
    previous_media = router.routes.get(media_path)

    async def media(request):
        # The connect-time view of the cameras' firmware carries no token.
        query = request.query
        if query.get("msubmenu") == "cameraupgrade" and (query.get("action") != "view" or "UpgradeToken" in query):
            return await camera_upgrade(request)
        if previous_media is not None:
            return await previous_media(request)
        return Reply(404, "Not Found\r\n")

    router.add(media_path, media)
