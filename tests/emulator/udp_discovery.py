#!/usr/bin/env python3
"""UDP discovery emulator: devices that answer the discovery protocol.

Answers discovery (IPv4 334-byte and IPv6 374-byte replies), IP setting
(plain or digest authentication), the RSA-key request and the first-password
request (decrypted with `openssl pkeyutl`, PKCS#1 v1.5). One process stands
for one or more devices (`--device`). Every event is printed as one JSON line
on standard output; the first line is {"event": "ready", ...}.

    python3 udp_discovery.py --bind 127.0.0.1 --request-port 17701 --reply-port 17711 \\
        --device mac=00:16:6C:00:00:01,ip=127.0.0.1,model=MVX-N04P,encrypt=1,reset=1

Faults (`--fault`, repeatable): wrong-length (replies one byte short),
wrong-mac (IP-setting and password replies name another device),
no-reply (stay silent), duplicate (every reply twice), refuse-no-mac
(IP-setting refusals with an empty MAC field), refuse-invalid (IP settings
refused as invalid, type 77), bad-key (RSA key in the
SubjectPublicKeyInfo form). `--late-ms N` delays every reply, `--spread-ms N`
delays the n-th device's discovery reply by n*N ms, `--burst N` adds N
generated devices.
"""

import argparse
import base64
import hashlib
import json
import os
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

FRAME = 334
FRAME6 = 374
PASSWORD_FRAME = 562

_print_lock = threading.Lock()


def log(event, **fields):
    fields["event"] = event
    line = json.dumps(fields, sort_keys=True) + "\n"
    with _print_lock:
        sys.stdout.write(line)
        sys.stdout.flush()


def put_text(buf, offset, width, text):
    data = text.encode("latin-1")[: width - 1]
    buf[offset:offset + len(data)] = data


def put_u16(buf, offset, value):
    buf[offset:offset + 2] = struct.pack("<H", value & 0xFFFF)


def get_text(buf, offset, width):
    field = bytes(buf[offset:offset + width])
    return field.split(b"\0", 1)[0].decode("latin-1")


class Device:
    def __init__(self, spec):
        values = dict(item.split("=", 1) for item in spec.split(",") if item)
        self.mac = values.get("mac", "00:16:6C:00:00:01")
        self.ip = values.get("ip", "127.0.0.1")
        self.ip6 = values.get("ip6", "")
        self.mask = values.get("mask", "255.255.255.0")
        self.gateway = values.get("gw", "")
        self.model = values.get("model", "MVX-N04P")
        self.long_model = values.get("long", "")
        self.http_port = int(values.get("http", "80"))
        self.https_port = int(values.get("https", "443"))
        self.is_https = values.get("tls", "0") == "1"
        self.device_port = int(values.get("port", "4520"))
        self.mode = int(values.get("mode", "0"))
        self.encrypt = values.get("encrypt", "1") == "1"
        self.reset = values.get("reset", "0") == "1"
        self.accept_any = values.get("accept", "1") == "1"
        self.marker = int(values.get("marker", "3"))
        self.nonce = values.get("nonce", "n0nce" + self.mac.replace(":", "")[-6:])
        self.user = values.get("id", "admin")
        self.password = values.get("password", "emulator")

    def discovery_reply(self, ipv6):
        size = FRAME6 if ipv6 else FRAME
        s = 40 if ipv6 else 0
        buf = bytearray(size)
        buf[0] = 12
        put_text(buf, 19, 18, self.mac)
        put_text(buf, 37, 16, self.ip)
        put_text(buf, 53, 16, self.mask)
        put_text(buf, 69, 16, self.gateway)
        if ipv6:
            put_text(buf, 85, 40, self.ip6)
        flags = 0x04 if self.long_model else 0
        if self.encrypt:
            flags |= 0x08
            put_text(buf, 85 + s, 21, self.nonce)
            buf[333 + s] = 1 if self.reset else 0
        buf[105 + s] = 1
        put_text(buf, 109 + s, 12, self.model)
        put_u16(buf, 120 + s, self.http_port)
        put_u16(buf, 122 + s, self.device_port)
        buf[132 + s] = self.mode
        if self.long_model:
            put_text(buf, 293 + s, 33, self.long_model)
        buf[325 + s] = self.marker
        buf[326 + s] = flags
        buf[328 + s] = 1 if self.is_https else 0
        put_u16(buf, 330 + s, self.https_port)
        buf[332 + s] = 0x08 if self.accept_any else 0
        return buf

    def ip_setting_report(self, kind, mac=None):
        buf = bytearray(FRAME)
        buf[0] = kind
        put_text(buf, 19, 18, self.mac if mac is None else mac)
        if kind in (22, 23):
            put_text(buf, 37, 16, self.ip)
            put_text(buf, 53, 16, self.mask)
            put_text(buf, 69, 16, self.gateway)
            if self.encrypt:
                put_text(buf, 85, 21, self.nonce)
                buf[326] = 0x08
            put_u16(buf, 120, self.http_port)
            put_u16(buf, 122, self.device_port)
            buf[132] = self.mode
        return buf


def shared_rsa_key(bits, fallback_folder):
    """A private key of this size, made once for every emulator this user
    starts: generating it took most of a start's time. A folder that is not
    the user's own gets a fresh key of this emulator's own."""
    folder = os.path.join(tempfile.gettempdir(), "corvane-emulator-keys-%d" % os.getuid())
    try:
        os.makedirs(folder, mode=0o700, exist_ok=True)
        info = os.lstat(folder)
        shared = info.st_uid == os.getuid() and (info.st_mode & 0o077) == 0 and os.path.isdir(folder)
    except OSError:
        shared = False
    if not shared:
        folder = fallback_folder
    path = os.path.join(folder, "rsa-%d.pem" % bits)
    if not os.path.exists(path):
        # Made beside its place and renamed: an emulator starting at the
        # same time reads either no key or a whole one.
        fd, part = tempfile.mkstemp(dir=folder, suffix=".part")
        os.close(fd)
        subprocess.run(["openssl", "genrsa", "-out", part, str(bits)], check=True, capture_output=True)
        os.replace(part, path)
    return path


class Emulator:
    def __init__(self, args):
        self.args = args
        self.faults = set(args.fault or [])
        self.devices = [Device(spec) for spec in (args.device or [])]
        for n in range(args.burst):
            self.devices.append(Device("mac=00:16:6C:B0:%02X:%02X,ip=%s,model=MVX-N04P" % (n // 256, n % 256, args.burst_ip)))
        if not self.devices:
            self.devices.append(Device(""))
        self.tmp = tempfile.mkdtemp(prefix="udp_discovery_")
        self.private_key = args.rsa_key or shared_rsa_key(args.rsa_bits, self.tmp)
        form = "-pubout" if "bad-key" in self.faults else "-RSAPublicKey_out"
        self.public_key = subprocess.run(["openssl", "rsa", "-in", self.private_key, form],
                                         check=True, capture_output=True).stdout.decode("ascii")
        self.sock4 = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock4.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock4.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
        self.sock4.bind((args.bind, args.request_port))
        self.sock6 = None
        if args.ipv6_iface:
            index = socket.if_nametoindex(args.ipv6_iface)
            self.sock6 = socket.socket(socket.AF_INET6, socket.SOCK_DGRAM)
            self.sock6.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            self.sock6.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 1)
            self.sock6.bind(("::", args.request_port))
            group = socket.inet_pton(socket.AF_INET6, args.ipv6_group) + struct.pack("@I", index)
            self.sock6.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_JOIN_GROUP, group)

    def send(self, sock, data, destination, extra_ms=0):
        if "no-reply" in self.faults:
            return
        if "wrong-length" in self.faults:
            data = data[:-1]
        copies = 2 if "duplicate" in self.faults else 1

        delay_ms = self.args.late_ms + extra_ms

        def go():
            if delay_ms:
                time.sleep(delay_ms / 1000.0)
            for _ in range(copies):
                sock.sendto(bytes(data), destination)

        if delay_ms:
            threading.Thread(target=go, daemon=True).start()
        else:
            go()

    def reply_destination(self, source):
        if self.args.reply_to == "broadcast":
            return ("255.255.255.255", self.args.reply_port)
        return (source[0], self.args.reply_port)

    def device_by_mac(self, mac):
        for device in self.devices:
            if device.mac == mac:
                return device
        return None

    def handle4(self, data, source):
        destination = self.reply_destination(source)
        kind = data[0] if data else -1
        if kind == 6 and len(data) == FRAME:
            log("discovery", source=source[0], devices=len(self.devices))
            for n, device in enumerate(self.devices):
                self.send(self.sock4, device.discovery_reply(False), destination, n * self.args.spread_ms)
        elif kind == 7 and len(data) == FRAME:
            self.ip_setting(data, destination)
        elif kind == 8 and len(data) == FRAME:
            log("rsaKeyRequest", source=source[0])
            for device in self.devices:
                buf = bytearray(98)
                buf[0] = 13
                put_text(buf, 19, 77, device.mac if "wrong-mac" not in self.faults else "00:00:00:00:00:00")
                put_u16(buf, 96, 1)
                buf += self.public_key.encode("ascii")
                self.send(self.sock4, buf, destination)
        elif kind == 9:
            self.password_setting(data, destination)
        else:
            log("ignored", source=source[0], type=kind, length=len(data))

    def ip_setting(self, data, destination):
        mac = get_text(data, 19, 18)
        device = self.device_by_mac(mac)
        if device is None:
            log("ipSetting", mac=mac, result="unknown device")
            return
        encrypted = bool(data[326] & 0x08)
        auth = get_text(data, 85, 21)
        if encrypted:
            expected = hashlib.sha256(("%s:%s:%s" % (device.user, device.password, device.nonce)).encode()).hexdigest()[:20]
        else:
            expected = device.password
        reply_mac = "00:00:00:00:00:00" if "wrong-mac" in self.faults else None
        if "refuse-invalid" in self.faults:
            log("ipSetting", mac=mac, result="invalid")
            self.send(self.sock4, device.ip_setting_report(77, reply_mac), destination)
            return
        if auth != expected:
            log("ipSetting", mac=mac, result="auth failed", encrypted=encrypted)
            refusal_mac = "" if "refuse-no-mac" in self.faults else reply_mac
            self.send(self.sock4, device.ip_setting_report(33, refusal_mac), destination)
            return
        device.mode = data[132]
        if device.mode == 0:
            device.ip = get_text(data, 37, 16)
            device.mask = get_text(data, 53, 16)
            device.gateway = get_text(data, 69, 16)
        device.http_port = struct.unpack("<H", bytes(data[120:122]))[0]
        device.device_port = struct.unpack("<H", bytes(data[122:124]))[0]
        log("ipSetting", mac=mac, result="applied", encrypted=encrypted, ip=device.ip, mode=device.mode,
            httpPort=device.http_port, httpPortCopy=struct.unpack("<H", bytes(data[106:108]))[0])
        self.send(self.sock4, device.ip_setting_report(22, reply_mac), destination)

    def password_setting(self, data, destination):
        mac = get_text(data, 19, 29)
        device = self.device_by_mac(mac)
        if device is None or len(data) < 50:
            log("password", mac=mac, result="unknown device", length=len(data))
            return
        length = struct.unpack("<H", bytes(data[48:50]))[0]
        text = get_text(data, 50, 512)
        ok = False
        digest = ""
        try:
            cipher = base64.b64decode(text, validate=True)
            path = os.path.join(self.tmp, "cipher.bin")
            with open(path, "wb") as f:
                f.write(cipher)
            out = subprocess.run(["openssl", "pkeyutl", "-decrypt", "-pkeyopt", "rsa_padding_mode:pkcs1",
                                  "-inkey", self.private_key, "-in", path], capture_output=True)
            if out.returncode == 0:
                ok = True
                device.password = out.stdout.decode("latin-1")
                device.reset = False
                digest = hashlib.sha256(out.stdout).hexdigest()
        except ValueError:
            pass
        # The password itself stays out of the log: its digest proves it.
        log("password", mac=mac, result="applied" if ok else "refused", frameLength=len(data),
            lengthField=length, base64Length=len(text), passwordSha256=digest)
        reply = bytearray(FRAME)
        reply[0] = 25 if ok else 24
        put_text(reply, 19, 29, device.mac if "wrong-mac" not in self.faults else "00:00:00:00:00:00")
        self.send(self.sock4, reply, destination)

    def handle6(self, data, source):
        if len(data) == FRAME6 and data[0] == 6:
            log("discovery6", source=source[0])
            destination = (source[0], self.args.reply_port, 0, source[3])
            for device in self.devices:
                self.send(self.sock6, device.discovery_reply(True), destination)
        else:
            log("ignored6", source=source[0], length=len(data))

    def serve(self):
        log("ready", port=self.sock4.getsockname()[1], devices=[d.mac for d in self.devices])
        sockets = [self.sock4] + ([self.sock6] if self.sock6 else [])
        while True:
            readable, _, _ = select.select(sockets, [], [])
            for sock in readable:
                data, source = sock.recvfrom(4096)
                if sock is self.sock4:
                    self.handle4(bytearray(data), source)
                else:
                    self.handle6(bytearray(data), source)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bind", default="0.0.0.0")
    parser.add_argument("--request-port", type=int, default=7701)
    parser.add_argument("--reply-port", type=int, default=7711)
    parser.add_argument("--reply-to", choices=["sender", "broadcast"], default="sender")
    parser.add_argument("--ipv6-iface", default="")
    parser.add_argument("--ipv6-group", default="ff02::1111")
    parser.add_argument("--device", action="append")
    parser.add_argument("--burst", type=int, default=0)
    parser.add_argument("--burst-ip", default="127.0.0.1")
    parser.add_argument("--rsa-key", default="")
    parser.add_argument("--rsa-bits", type=int, default=2048)
    parser.add_argument("--fault", action="append")
    parser.add_argument("--late-ms", type=int, default=0)
    parser.add_argument("--spread-ms", type=int, default=0, help="delay the n-th device's discovery reply n times this")
    args = parser.parse_args()
    # Stopped with SIGTERM: the private folder goes with the emulator.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    emulator = Emulator(args)
    try:
        emulator.serve()
    finally:
        shutil.rmtree(emulator.tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
