#!/usr/bin/python3
"""A TCP relay on loopback between the device client and a device's RTSP
server, for the media control's end-to-end tests: SIGUSR1 toggles a stall
(what the server sends is read and thrown away, so the client hears
silence while the connection stays up) and SIGUSR2 drops every connection
at once (the client sees its RTSP connection close). Prints "READY <port>".
"""
import argparse
import signal
import socket
import sys
import threading

stalled = threading.Event()
lock = threading.Lock()
connections = []


def pump(source, sink, from_server):
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            if from_server and stalled.is_set():
                continue
            sink.sendall(data)
    except OSError:
        pass
    for s in (source, sink):
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def drop_all():
    with lock:
        pairs = list(connections)
        connections.clear()
    for client, server in pairs:
        for s in (client, server):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--target", type=int, required=True)
    args = parser.parse_args()

    signal.signal(signal.SIGUSR1, lambda *_: stalled.clear() if stalled.is_set() else stalled.set())
    signal.signal(signal.SIGUSR2, lambda *_: threading.Thread(target=drop_all, daemon=True).start())

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", args.port))
    listener.listen(64)
    print("READY %d" % args.port, flush=True)
    while True:
        try:
            client, _ = listener.accept()
        except InterruptedError:
            continue
        try:
            server = socket.create_connection(("127.0.0.1", args.target))
        except OSError:
            client.close()
            continue
        for s in (client, server):
            s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        with lock:
            connections.append((client, server))
        threading.Thread(target=pump, args=(client, server, False), daemon=True).start()
        threading.Thread(target=pump, args=(server, client, True), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())
