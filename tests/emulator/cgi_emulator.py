"""/emulator/...: replies and faults that tests ask for by name. These paths
exist only in the emulator; they stand for device replies of each shape."""

import asyncio
import json

from httpcore import Reply
from cgi_system import ng_reply

# Smallest valid JPEG: SOI, a comment, EOI.
JPEG = b"\xff\xd8\xff\xfe\x00\x07emu01\xff\xd9"


def host_without_port(request):
    host = request.header("Host", "127.0.0.1")
    if host.startswith("["):
        return host[:host.index("]") + 1]
    return host.rsplit(":", 1)[0] if host.count(":") == 1 else host


async def reply(request):
    fmt = request.query.get("format", "text")
    if fmt == "json":
        return Reply(200, json.dumps({"Response": "Success", "Value": request.query.get("value", "")}),
                     content_type="application/json")
    if fmt == "fail":
        return Reply(200, json.dumps({"Response": "Fail", "Error": {"Code": 607, "Details": "Emulated failure"}}),
                     content_type="application/json")
    if fmt == "xml":
        return Reply(200, '<?xml version="1.0"?><root><value>1</value></root>', content_type="text/xml")
    if fmt == "jpeg":
        return Reply(200, JPEG, content_type="image/jpeg")
    if fmt == "ng":
        return ng_reply(600, "Emulated error")
    if fmt == "octet":
        size = int(request.query.get("size", "1000"))
        return Reply(200, bytes(i % 251 for i in range(size)), content_type="application/octet-stream")
    return Reply(200, "Value=%s\r\n" % request.query.get("value", ""))


async def status(request):
    code = int(request.query.get("code", "500"))
    headers = []
    if code in (301, 302):
        port = request.query.get("port", "")
        location = "https://%s%s/vlk-cgi/system.cgi" % (host_without_port(request), ":" + port if port else "")
        headers.append(("Location", request.query.get("location", location)))
    return Reply(code, "Status %d\r\n" % code, headers=headers)


async def slow(request):
    await asyncio.sleep(int(request.query.get("ms", "1000")) / 1000.0)
    return Reply(200, "Slow=True\r\n")


async def big(request):
    size = int(request.query.get("size", str(9 * 1024 * 1024)))
    return Reply(200, b"x" * size)


async def reset(request):
    reply = Reply(200)

    async def stream(request, conn):
        conn.reset()
        return False
    reply.stream = stream
    return reply


async def truncate(request):
    """A reply read until the end of the connection whose TLS layer is torn
    down without close_notify: the client must treat it as truncated."""
    reply = Reply(200)

    async def stream(request, conn):
        await conn.write(b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nPartial=True\r\n")
        conn.abort_without_close_notify()
        return False
    reply.stream = stream
    return reply


async def echo(request):
    return Reply(200, "Method=%s\r\nTarget=%s\r\nBodyLength=%d\r\n" % (
        request.method, request.target, len(request.body)))


ROUTES = {
    "/emulator/reply": reply,
    "/emulator/status": status,
    "/emulator/slow": slow,
    "/emulator/big": big,
    "/emulator/reset": reset,
    "/emulator/truncate": truncate,
    "/emulator/echo": echo,
}


def register(router, options):
    for path, handler in ROUTES.items():
        router.add(path, handler)
