#!/usr/bin/python3
"""Partner DDNS server peer for the client tests.

Listens on --bind:--port. Each connection: reads one request packet, appends
its bytes as hex to --record, decrypts its body (SEED-CBC, PKCS#7, --key and
--iv in hex) and answers one packet whose plain body is 80 bytes:
result --result, the device address --device and its ports --http/--https/
--rtsp, and the record server --server (address:port). Bad answers for the
client's checks: --mode short (the body decrypts to 64 bytes), overlong (the
length field claims more than is sent), silent (never answers).
"""
import argparse
import socket
import struct
import sys

from cryptography.hazmat.primitives import padding
from cryptography.hazmat.primitives.ciphers import Cipher, modes

try:
    from cryptography.hazmat.decrepit.ciphers.algorithms import SEED
except ImportError:  # older python3-cryptography
    from cryptography.hazmat.primitives.ciphers.algorithms import SEED


def crc16_x25(data):
    crc = 0xFFFF
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0x8408 if crc & 1 else crc >> 1
    return crc ^ 0xFFFF


def seed(key, iv, data, encrypt):
    cipher = Cipher(SEED(key), modes.CBC(iv))
    if encrypt:
        padder = padding.PKCS7(128).padder()
        data = padder.update(data) + padder.finalize()
        enc = cipher.encryptor()
        return enc.update(data) + enc.finalize()
    dec = cipher.decryptor()
    plain = dec.update(data) + dec.finalize()
    unpadder = padding.PKCS7(128).unpadder()
    return unpadder.update(plain) + unpadder.finalize()


def frame(body, claimed=None):
    length = claimed if claimed is not None else len(body) + 2
    head = struct.pack(">HBBB", length, 1, 0, 1)
    return head + struct.pack(">H", crc16_x25(head)) + body + struct.pack(">H", crc16_x25(body))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--bind", default="127.0.0.1")
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--key", required=True)
    p.add_argument("--iv", required=True)
    p.add_argument("--record", default="")
    p.add_argument("--result", type=int, default=0)
    p.add_argument("--device", default="10.20.30.40")
    p.add_argument("--http", type=int, default=80)
    p.add_argument("--https", type=int, default=443)
    p.add_argument("--rtsp", type=int, default=554)
    p.add_argument("--server", required=True)
    p.add_argument("--mode", default="normal")
    a = p.parse_args()
    key, iv = bytes.fromhex(a.key), bytes.fromhex(a.iv)
    server, server_port = a.server.rsplit(":", 1)

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind((a.bind, a.port))
    listener.listen(16)
    print("ready", flush=True)
    held = []
    while True:
        conn, _ = listener.accept()
        conn.settimeout(5)
        try:
            data = conn.recv(1024)
        except OSError:
            data = b""
        if not data:
            conn.close()
            continue
        if a.record:
            with open(a.record, "a") as out:
                out.write(data.hex() + "\n")
        if a.mode == "silent":
            held.append(conn)
            continue
        plain = bytearray(80)
        struct.pack_into(">H", plain, 1, a.result)
        plain[44:48] = socket.inet_aton(a.device)
        struct.pack_into(">HHH", plain, 54, a.http, a.https, a.rtsp)
        plain[74:78] = socket.inet_aton(server)
        struct.pack_into(">H", plain, 78, int(server_port))
        if a.mode == "short":
            packet = frame(seed(key, iv, bytes(plain[:64]), True))
        elif a.mode == "overlong":
            body = seed(key, iv, bytes(plain), True)
            packet = frame(body, claimed=len(body) + 2 + 16)[: 7 + len(body)]
        else:
            packet = frame(seed(key, iv, bytes(plain), True))
        try:
            conn.sendall(packet)
        except OSError:
            pass
        conn.close()


if __name__ == "__main__":
    sys.exit(main())
