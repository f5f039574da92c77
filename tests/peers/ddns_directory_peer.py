#!/usr/bin/python3
"""DDNS directory peer for the client tests.

Listens on 127.0.0.1 at every --port; for each connection reads the request
up to its empty line (or the end of the stream), appends it to --record (one
JSON string per line, with the port it came in on) and answers with --reply
(Python escapes such as \\r\\n are decoded), then closes. With --silent it
reads and never answers (the client's time-out must end the wait). A
connection that sends nothing (a readiness probe) gets no answer.
"""
import argparse
import json
import selectors
import socket
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, action="append", required=True)
    parser.add_argument("--reply", default="")
    parser.add_argument("--record", default="")
    parser.add_argument("--silent", action="store_true")
    args = parser.parse_args()
    reply = args.reply.encode("latin-1").decode("unicode_escape").encode("latin-1")

    selector = selectors.DefaultSelector()
    for port in args.port:
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", port))
        listener.listen(16)
        selector.register(listener, selectors.EVENT_READ, port)
    print("ready", flush=True)
    held = []
    while True:
        for key, _ in selector.select():
            conn, _ = key.fileobj.accept()
            conn.settimeout(5)
            data = b""
            try:
                while b"\r\n\r\n" not in data:
                    chunk = conn.recv(4096)
                    if not chunk:
                        break
                    data += chunk
            except OSError:
                pass
            if not data:
                conn.close()
                continue
            if args.record:
                with open(args.record, "a") as out:
                    out.write(json.dumps({"port": key.data, "request": data.decode("latin-1")}) + "\n")
            if args.silent:
                held.append(conn)
                continue
            try:
                conn.sendall(reply)
            except OSError:
                pass
            conn.close()


if __name__ == "__main__":
    sys.exit(main())
