#!/usr/bin/python3
"""Relay peer for the P2P relay tests, over TLS (certificate --cert/--key,
made by the test with openssl).

Each connection starts with one JSON line:
  {"op": "open", "uid", "authId", "authPw"}: answered with one line,
      {"ok": true, "deviceInfo": --device-info, "direct": --device-host} with
      --mode direct, {"ok": true, "deviceInfo": ..., "forward": true} with
      --mode forward, or {"ok": false, "error": N} with --refuse N or when
      uid or authId do not match --uid/--auth-id; then the connection ends.
  {"op": "connect", "uid", "authId", "authPw", "port"}: (forward mode) the
      peer connects to --device-host at that port and carries bytes both ways
      until either side ends; a port not in --ports ends the connection.
Every request is appended to --record as one JSON line.
"""
import argparse
import json
import socket
import ssl
import sys
import threading


def pump(src, dst):
    try:
        while True:
            data = src.recv(65536)
            if not data:
                break
            dst.sendall(data)
    except OSError:
        pass
    for s in (src, dst):
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--cert", required=True)
    p.add_argument("--key", required=True)
    p.add_argument("--uid", required=True)
    p.add_argument("--auth-id", required=True)
    p.add_argument("--device-host", default="127.0.0.1")
    p.add_argument("--device-info", required=True)
    p.add_argument("--ports", default="", help="comma-separated device ports that may be reached")
    p.add_argument("--mode", choices=["direct", "forward"], default="forward")
    p.add_argument("--refuse", type=int, default=0)
    p.add_argument("--record", required=True)
    a = p.parse_args()
    allowed = {int(x) for x in a.ports.split(",") if x}
    lock = threading.Lock()

    def record(entry):
        with lock, open(a.record, "a") as out:
            out.write(json.dumps(entry) + "\n")

    def serve(raw):
        try:
            conn = context.wrap_socket(raw, server_side=True)
        except (OSError, ssl.SSLError):
            raw.close()
            return
        try:
            line = b""
            while not line.endswith(b"\n") and len(line) < 65536:
                chunk = conn.recv(1)
                if not chunk:
                    return
                line += chunk
            request = json.loads(line)
            record(request)
            if request.get("uid") != a.uid or request.get("authId") != a.auth_id:
                if request.get("op") == "open":
                    conn.sendall(json.dumps({"ok": False, "error": 1}).encode() + b"\n")
                return
            if request.get("op") == "open":
                if a.refuse:
                    answer = {"ok": False, "error": a.refuse}
                elif a.mode == "direct":
                    answer = {"ok": True, "deviceInfo": a.device_info, "direct": a.device_host}
                else:
                    answer = {"ok": True, "deviceInfo": a.device_info, "forward": True}
                conn.sendall(json.dumps(answer).encode() + b"\n")
                return
            if request.get("op") == "connect" and a.mode == "forward" and request.get("port") in allowed:
                device = socket.create_connection((a.device_host, request["port"]), timeout=10)
                device.settimeout(None)
                t = threading.Thread(target=pump, args=(device, conn), daemon=True)
                t.start()
                pump(conn, device)
                t.join()
                device.close()
        except (OSError, ValueError):
            pass
        finally:
            try:
                conn.close()
            except OSError:
                pass

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(a.cert, a.key)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", a.port))
    listener.listen(64)
    print("ready", flush=True)
    while True:
        raw, _ = listener.accept()
        threading.Thread(target=serve, args=(raw,), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())
