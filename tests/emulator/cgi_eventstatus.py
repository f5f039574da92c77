"""eventstatus.cgi monitordiff: the endless multipart/x-mixed-replace event
stream, in name=value text parts or (SchemaBased=True) JSON parts.

The stream is made of numbered parts so a test can check that every line
arrived once and in order; --event-split random cuts it at random byte
positions before writing."""

import asyncio
import datetime
import json
import os
import random
import socket

from httpcore import Reply, monotonic_ms


def text_part(index, pad, timestamp):
    lines = ["Seq=%d" % index,
             "Channel.%d.MotionDetection=%s" % (index % 4, "True" if index % 2 else "False")]
    if timestamp:
        lines.append("Timestamp=2024-01-01T00:00:%02dZ" % (index % 60))
    if pad:
        lines.append("Pad=" + "x" * pad)
    return "".join(line + "\r\n" for line in lines).encode()


def json_part(index, pad, timestamp):
    doc = {"Seq": index,
           "ChannelEvent": [{"Channel": index % 4, "MotionDetection": bool(index % 2)}]}
    if timestamp:
        doc["Timestamp"] = "2024-01-01T00:00:%02dZ" % (index % 60)
    if pad:
        doc["Pad"] = "x" * pad
    # Pretty-printed like the devices do, so a document spans many lines.
    return json.dumps(doc, indent=4).replace("\n", "\r\n").encode() + b"\r\n"


def read_config_lines(path):
    try:
        with open(path, encoding="utf-8") as f:
            return [line.strip() for line in f if line.strip()]
    except OSError:
        return []


def config_part(uri, schema):
    """One configuration-change announcement as the device words it."""
    if schema:
        doc = {"EventStatus": [{"EventName": "ConfigChange", "Time": "2024-01-01T00:00:00Z",
                                "Source": {"ChangedConfigURI": uri}}]}
        return json.dumps(doc).encode() + b"\r\n"
    return ("ChangedConfigURI=%s\r\n" % uri).encode()


class RaiseFile:
    """Events a test raises: each complete line appended to the file after
    the stream opened is one part; a line holds one or more event lines
    separated by blanks, as the device words them in its text stream
    ("Channel.0.MotionDetection=True", "AlarmInput.1=True",
    "SystemEvent.FanError=True"). Lines written before the stream opened
    belong to an earlier connection and are not sent again."""

    def __init__(self, path):
        self.path = path
        try:
            self.offset = os.path.getsize(path)
        except OSError:
            self.offset = 0
        self.pending = b""

    def take(self):
        try:
            with open(self.path, "rb") as f:
                f.seek(self.offset)
                data = f.read()
        except OSError:
            return []
        self.offset += len(data)
        data = self.pending + data
        lines = data.split(b"\n")
        self.pending = lines.pop()          # an unfinished line waits for its end
        return [line.decode("utf-8", "replace").strip() for line in lines if line.strip()]


def raised_part(line, timestamp):
    lines = line.split()
    if timestamp:
        now = datetime.datetime.now(datetime.timezone.utc)
        lines.insert(0, "Timestamp=" + now.strftime("%Y-%m-%dT%H:%M:%SZ"))
    return "".join(text + "\r\n" for text in lines).encode()


class Writer:
    """Writes body bytes, optionally chunked and cut at random positions."""

    def __init__(self, conn, chunked, split, rng):
        self.conn = conn
        self.chunked = chunked
        self.split = split
        self.rng = rng

    async def piece(self, data):
        if self.chunked:
            data = b"%x\r\n" % len(data) + data + b"\r\n"
        await self.conn.write(data)

    async def send(self, data):
        if self.split != "random":
            await self.piece(data)
            return
        pos = 0
        while pos < len(data):
            n = self.rng.randint(1, 4096) if self.rng.random() < 0.8 else self.rng.randint(1, 16)
            await self.piece(data[pos:pos + n])
            pos += n


async def handle(request):
    opts = request.conn.server.options
    schema = request.query.get("SchemaBased") == "True"
    timestamp = request.query.get("IncludeTimestamp") == "True"
    part_type = "application/json" if schema else "text/plain"
    boundary = opts.event_boundary
    line_boundary = boundary.strip().strip('"')

    if opts.event_content_type == "text":
        body = b"".join(text_part(i, opts.event_pad, timestamp) for i in range(opts.event_parts or 1))
        return Reply(200, body, content_type="text/plain")

    if opts.event_content_type == "no-boundary":
        reply_type = "multipart/mixed"
    else:
        reply_type = "multipart/x-mixed-replace; boundary=%s" % boundary

    # Counted from here, before the request is journalled: a test that saw
    # the stream's request in the journal may raise at once.
    raised = RaiseFile(opts.event_raise_file) if opts.event_raise_file else None

    async def stream(request, conn):
        sock = conn.writer.get_extra_info("socket")
        if sock is not None:
            try:
                sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            except OSError:
                pass
        head = ["HTTP/1.1 200 OK", "Content-Type: " + reply_type]
        if opts.event_chunked:
            head.append("Transfer-Encoding: chunked")
        else:
            head.append("Connection: close")
        await conn.write(("\r\n".join(head) + "\r\n\r\n").encode())
        writer = Writer(conn, opts.event_chunked, opts.event_split, random.Random(opts.event_seed))
        make = json_part if schema else text_part
        index = 0
        while opts.event_parts == 0 or index < opts.event_parts:
            body = make(index, opts.event_pad, timestamp)
            header = "--%s\r\nContent-Type: %s\r\n" % (line_boundary, part_type)
            if opts.event_part_length:
                header += "Content-Length: %d\r\n" % len(body)
            await writer.send(header.encode() + b"\r\n" + body + b"\r\n")
            index += 1
            if opts.event_interval_ms:
                await asyncio.sleep(opts.event_interval_ms / 1000.0)
        if opts.event_config_file or raised:
            # Configuration changes and raised events: each line a test
            # appends to its file goes out as one part, until the client
            # closes the stream.
            sent = 0
            while not conn.reader.at_eof():
                if opts.event_config_file:
                    lines = read_config_lines(opts.event_config_file)
                    for uri in lines[sent:]:
                        body = config_part(uri, schema)
                        header = "--%s\r\nContent-Type: %s\r\n\r\n" % (line_boundary, part_type)
                        await writer.send(header.encode() + body + b"\r\n")
                    sent = max(sent, len(lines))
                for line in raised.take() if raised else []:
                    body = raised_part(line, timestamp)
                    header = "--%s\r\nContent-Type: %s\r\n\r\n" % (line_boundary, part_type)
                    await writer.send(header.encode() + body + b"\r\n")
                    conn.server.write_note({"conn": conn.id, "eventSent": line, "sentMs": monotonic_ms()})
                await asyncio.sleep(0.005 if raised else 0.02)
            return False
        if opts.event_end == "reset":
            conn.reset()
            return False
        if opts.event_end == "keep":
            # Silent but open, like a device whose events stopped changing.
            try:
                await conn.reader.read()
            except (ConnectionError, OSError):
                pass
            return False
        await writer.send(("--%s--\r\n" % line_boundary).encode())
        if opts.event_chunked:
            await conn.write(b"0\r\n\r\n")
            return True
        await conn.close()
        return False

    reply = Reply(200)
    reply.stream = stream
    return reply


def add_arguments(parser):
    group = parser.add_argument_group("event stream")
    group.add_argument("--event-parts", type=int, default=3, help="parts to send, 0 = endless")
    group.add_argument("--event-interval-ms", type=int, default=0)
    group.add_argument("--event-split", choices=["none", "random"], default="none")
    group.add_argument("--event-seed", type=int, default=1)
    group.add_argument("--event-pad", type=int, default=0, help="bytes of padding per part")
    group.add_argument("--event-end", choices=["end", "keep", "reset"], default="keep")
    group.add_argument("--event-chunked", action="store_true")
    group.add_argument("--event-boundary", default="SampleBoundary")
    group.add_argument("--event-part-length", action="store_true",
                       help="give each part a Content-Length header")
    group.add_argument("--event-config-file",
                       help="after the parts, send each line appended to this file as a "
                            "ChangedConfigURI announcement (polled every 20 ms)")
    group.add_argument("--event-raise-file",
                       help="after the parts, send each line appended to this file as one part of "
                            "event lines (text stream; polled every 5 ms; journal: eventSent, sentMs)")
    group.add_argument("--event-content-type", choices=["multipart", "no-boundary", "text"],
                       default="multipart")


def register(router, options):
    router.add("/vlk-cgi/eventstatus.cgi", handle)
