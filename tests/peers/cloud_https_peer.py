#!/usr/bin/python3
"""HTTPS cloud peer for the client tests: the seven REST operations of the
cloud account service, over TLS (certificate --cert/--key, made by the test
with openssl).

Every request is appended to --record as one JSON line (method, path with
query, headers, body). Answers come from --script, a JSON object that maps
"METHOD PATH" (query left out) to {"status": int, "body": text}, or to a list
of them answered in turn (the last one again once the list is used up); a
missing entry answers 404 with an empty body.
"""
import argparse
import http.server
import json
import ssl
import sys


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--cert", required=True)
    p.add_argument("--key", required=True)
    p.add_argument("--script", required=True)
    p.add_argument("--record", required=True)
    a = p.parse_args()
    with open(a.script) as f:
        script = json.load(f)

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def answer(self):
            length = int(self.headers.get("Content-Length", "0") or 0)
            body = self.rfile.read(length).decode("utf-8", "replace") if length else ""
            with open(a.record, "a") as out:
                out.write(json.dumps({"method": self.command, "path": self.path,
                                      "headers": dict(self.headers.items()), "body": body}) + "\n")
            key = self.command + " " + self.path.split("?", 1)[0]
            entry = script.get(key, {"status": 404, "body": ""})
            if isinstance(entry, list):
                entry = entry[0] if len(entry) == 1 else entry.pop(0)
            data = entry.get("body", "").encode()
            self.send_response(entry["status"])
            if data or entry["status"] not in (204,):
                self.send_header("Content-Length", str(len(data)))
            if data:
                self.send_header("Content-Type", "application/json")
            self.send_header("Connection", "close")
            self.end_headers()
            if data:
                self.wfile.write(data)

        do_GET = do_POST = do_DELETE = do_PUT = answer

    server = http.server.HTTPServer(("127.0.0.1", a.port), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(a.cert, a.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print("ready", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
