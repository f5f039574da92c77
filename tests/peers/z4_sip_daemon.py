#!/usr/bin/python3
"""Partner SIP daemon stand-in for the client tests, started by the client
itself as <program folder>/Z4/Z4SipDaemon/Z4SipDaemon with two arguments:
the log folder and the daemon port.

On a connect request (type 6) it answers a connect response (type 7) with
the ports and connection type of the environment (Z4_DAEMON_HTTP,
Z4_DAEMON_HTTPS, Z4_DAEMON_TYPE); with Z4_DAEMON_FORWARD=host:port it first
opens a local listener that forwards every connection there and answers its
port as the HTTP port. Z4_DAEMON_MODE=type9 answers type 9, short answers 3
bytes. Each message received is appended as hex to Z4_DAEMON_RECORD, and its
arguments to Z4_DAEMON_ARGS; its pid goes to Z4_DAEMON_PIDFILE. It ends by
itself after Z4_DAEMON_IDLE seconds (default 30) without a message, since
the client starts it detached.
"""
import os
import socket
import struct
import sys
import threading


def env(name, default=""):
    return os.environ.get(name, default)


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


def forwarder(target):
    host, port = target.rsplit(":", 1)
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)

    def serve():
        while True:
            conn, _ = listener.accept()
            try:
                upstream = socket.create_connection((host, int(port)), timeout=5)
                upstream.settimeout(None)
            except OSError:
                conn.close()
                continue
            threading.Thread(target=pump, args=(conn, upstream), daemon=True).start()
            threading.Thread(target=pump, args=(upstream, conn), daemon=True).start()

    threading.Thread(target=serve, daemon=True).start()
    return listener.getsockname()[1]


def record(name, text):
    path = env(name)
    if path:
        with open(path, "a") as out:
            out.write(text + "\n")


def main():
    if len(sys.argv) != 3:
        return 2
    port = int(sys.argv[2])
    record("Z4_DAEMON_ARGS", " ".join(sys.argv[1:]))
    if env("Z4_DAEMON_PIDFILE"):
        with open(env("Z4_DAEMON_PIDFILE"), "w") as out:
            out.write(str(os.getpid()))
    http = int(env("Z4_DAEMON_HTTP", "8080"))
    if env("Z4_DAEMON_FORWARD"):
        http = forwarder(env("Z4_DAEMON_FORWARD"))
    https = int(env("Z4_DAEMON_HTTPS", "8443"))
    kind = int(env("Z4_DAEMON_TYPE", "0"))
    mode = env("Z4_DAEMON_MODE", "normal")

    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(16)
    listener.settimeout(float(env("Z4_DAEMON_IDLE", "30")))
    while True:
        try:
            conn, _ = listener.accept()
        except socket.timeout:
            return 0
        conn.settimeout(5)
        try:
            data = conn.recv(1024)
        except OSError:
            data = b""
        if data:
            record("Z4_DAEMON_RECORD", data.hex())
        if len(data) >= 2 and struct.unpack_from("<H", data)[0] == 6:
            if mode == "type9":
                reply = struct.pack("<HHHHh", 9, 10, http, https, kind)
            elif mode == "short":
                reply = struct.pack("<HB", 7, 10)
            else:
                reply = struct.pack("<HHHHh", 7, 10, http, https, kind)
            try:
                conn.sendall(reply)
            except OSError:
                pass
        conn.close()


if __name__ == "__main__":
    sys.exit(main())
