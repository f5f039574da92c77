"""HTTP/1.1 server core of the device emulator.

Parses requests off one connection at a time (keep-alive by default), hands
each to the handler registered for its path, writes the reply, and records
every request in the journal. Fault modes that apply to any request live
here; per-request faults are served by cgi_emulator.py.
"""

import asyncio
import hashlib
import json
import socket
import struct
import time
import urllib.parse

REASONS = {
    200: "OK", 301: "Moved Permanently", 302: "Found", 400: "Bad Request",
    401: "Unauthorized", 403: "Forbidden", 404: "Not Found",
    411: "Length Required", 490: "Account Blocked", 491: "Account Locked",
    500: "Internal Server Error", 702: "System Menu Used",
}

MAX_HEADER_BYTES = 65536
JOURNAL_BODY_LIMIT = 1 << 20


class Request:
    def __init__(self, conn, method, target, version, headers, body, tls):
        self.conn = conn
        self.method = method
        self.target = target
        self.version = version
        self.headers = headers          # list of (name, value) as received
        self.body = body
        self.tls = tls
        path, _, query = target.partition("?")
        self.path = path
        self.query_text = query
        self.query = dict(urllib.parse.parse_qsl(query, keep_blank_values=True))
        self.journal = {}               # extra fields handlers add
        # When the request head was read, on the machine's monotonic clock
        # (the clock a test's steady clock reads), in milliseconds.
        self.arrival_ms = monotonic_ms()

    def header(self, name, default=None):
        lname = name.lower()
        for key, value in self.headers:
            if key.lower() == lname:
                return value
        return default

    def wants_close(self):
        value = (self.header("Connection") or "").lower()
        if self.version == "HTTP/1.0":
            return value != "keep-alive"
        return value == "close"


def monotonic_ms():
    return time.monotonic_ns() / 1e6


class Reply:
    def __init__(self, status=200, body=b"", content_type="text/plain", headers=None, close=False):
        self.status = status
        self.body = body if isinstance(body, bytes) else body.encode("utf-8")
        self.headers = list(headers or [])
        if content_type:
            self.headers.insert(0, ("Content-Type", content_type))
        self.close = close
        # Set by handlers that take over the connection (streams, faults):
        # an async callable (request, connection) -> bool keep_open.
        self.stream = None


class Connection:
    """One accepted connection; handlers use it to write raw bytes."""

    def __init__(self, server, reader, writer, conn_id, tls):
        self.server = server
        self.reader = reader
        self.writer = writer
        self.id = conn_id
        self.tls = tls
        self.requests = 0

    async def write(self, data):
        self.writer.write(data)
        await self.writer.drain()

    def reset(self):
        """Closes with a TCP reset (SO_LINGER 0) instead of an orderly FIN."""
        sock = self.writer.get_extra_info("socket")
        if sock is not None:
            try:
                sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            except OSError:
                pass
        self.writer.transport.abort()

    def abort_without_close_notify(self):
        """Drops a TLS connection without sending close_notify."""
        self.writer.transport.abort()

    async def close(self):
        if self.tls and self.server.options.no_close_notify:
            self.abort_without_close_notify()
            return
        try:
            self.writer.close()
            await asyncio.wait_for(self.writer.wait_closed(), 2)
        except (OSError, asyncio.TimeoutError, ConnectionError):
            pass
        except Exception:  # ssl errors on an already broken link
            pass


class Server:
    def __init__(self, options, router, auth, journal_path):
        self.options = options
        self.router = router
        self.auth = auth
        self.next_conn = 1
        self.seq = 0
        self.journal_file = open(journal_path, "a", encoding="utf-8") if journal_path else None

    def write_journal(self, request, status, auth_ok):
        self.seq += 1
        if not self.journal_file:
            return
        entry = {
            "seq": self.seq,
            "conn": request.conn.id,
            "connRequest": request.conn.requests,
            "tls": request.tls,
            "method": request.method,
            "target": request.target,
            "path": request.path,
            "query": request.query,
            "headers": [[k, v] for k, v in request.headers],
            "bodyLength": len(request.body),
            "bodySha256": hashlib.sha256(request.body).hexdigest(),
            "status": status,
            "authOk": auth_ok,
            "arrivalMs": request.arrival_ms,
        }
        if len(request.body) <= JOURNAL_BODY_LIMIT:
            entry["body"] = request.body.decode("latin-1")
        entry.update(request.journal)
        self.journal_file.write(json.dumps(entry) + "\n")
        self.journal_file.flush()

    def write_note(self, fields):
        """A journal line that is no request (an event the device sent)."""
        self.seq += 1
        if not self.journal_file:
            return
        entry = {"seq": self.seq}
        entry.update(fields)
        self.journal_file.write(json.dumps(entry) + "\n")
        self.journal_file.flush()

    async def handle(self, reader, writer):
        conn_id = self.next_conn
        self.next_conn += 1
        tls = writer.get_extra_info("sslcontext") is not None
        conn = Connection(self, reader, writer, conn_id, tls)
        try:
            await self.serve(conn)
        except (ConnectionError, asyncio.IncompleteReadError, asyncio.LimitOverrunError, OSError):
            pass
        except Exception:  # a broken peer must never stop the emulator
            pass
        finally:
            if not writer.transport.is_closing():
                await conn.close()
            if getattr(self.options, "journal_closes", False):
                self.write_note({"connClosed": conn_id, "tls": tls, "closedMs": monotonic_ms()})

    async def read_request(self, conn):
        try:
            head = await conn.reader.readuntil(b"\r\n\r\n")
        except asyncio.IncompleteReadError:
            return None
        lines = head[:-4].decode("latin-1").split("\r\n")
        parts = lines[0].split(" ")
        if len(parts) != 3:
            raise ConnectionError("bad request line")
        headers = []
        for line in lines[1:]:
            name, sep, value = line.partition(":")
            if sep:
                headers.append((name.strip(), value.strip()))
        request = Request(conn, parts[0], parts[1], parts[2], headers, b"", conn.tls)
        length = int(request.header("Content-Length", "0") or "0")
        if length:
            request.body = await conn.reader.readexactly(length)
        return request

    async def serve(self, conn):
        opts = self.options
        while True:
            request = await self.read_request(conn)
            if request is None:
                return
            conn.requests += 1
            auth_ok = None
            if self.auth is not None:
                auth_ok, challenge_reply = self.auth.check(request)
                if not auth_ok:
                    self.write_journal(request, challenge_reply.status, False)
                    await self.send(conn, request, challenge_reply)
                    if request.wants_close():
                        return
                    continue
            handler = self.router.find(request.path)
            if handler is None:
                reply = Reply(404, "Not Found\r\n")
            else:
                reply = await handler(request)
            self.write_journal(request, reply.status, auth_ok)
            if opts.slow_ms:
                await asyncio.sleep(opts.slow_ms / 1000.0)
            if reply.stream is not None:
                keep_open = await reply.stream(request, conn)
                if not keep_open:
                    return
                continue
            await self.send(conn, request, reply)
            if reply.close or request.wants_close():
                return
            if opts.close_after and conn.requests >= opts.close_after:
                # Keep-alive expiry of a device: the connection goes away
                # silently between two requests.
                return

    async def send(self, conn, request, reply):
        lines = ["HTTP/1.1 %d %s" % (reply.status, REASONS.get(reply.status, "Status"))]
        names = {k.lower() for k, _ in reply.headers}
        for key, value in reply.headers:
            lines.append("%s: %s" % (key, value))
        if "content-length" not in names and "transfer-encoding" not in names:
            lines.append("Content-Length: %d" % len(reply.body))
        if reply.close and "connection" not in names:
            lines.append("Connection: close")
        head = ("\r\n".join(lines) + "\r\n\r\n").encode("latin-1")
        await conn.write(head + (b"" if request.method == "HEAD" else reply.body))


class Router:
    def __init__(self):
        self.routes = {}
        self.prefixes = []

    def add(self, path, handler):
        self.routes[path] = handler

    def add_prefix(self, prefix, handler):
        self.prefixes.append((prefix, handler))

    def find(self, path):
        if path in self.routes:
            return self.routes[path]
        for prefix, handler in self.prefixes:
            if path.startswith(prefix):
                return handler
        return None
