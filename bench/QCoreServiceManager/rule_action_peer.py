#!/usr/bin/env python3
"""The reference side of RuleActionBench, on Python's standard library only:
it reads the event stream of every device (Digest-authenticated
eventstatus.cgi, the multipart text stream), and when a channel's motion
starts it sends the io.cgi request the core sends for the channel's rule
(AlarmOutput.<n>.State=On on the rule's target device) over a kept-alive
connection per target device, answering the Digest challenge once and
counting the nonce up after that. The first motion start also mails the
operator through curl over implicit TLS (--ssl-reqd), as the core's mailer
would.

One reader thread per device and one sender thread per target device: the
reader never waits for a switch. When every stream is open it writes the
--ready file; it runs until SIGTERM.

Config (JSON, --config): {"devices": [{"port": p}, ...], "user", "password",
"rules": [{"source": i, "channel": c, "target": j, "output": n}, ...],
"mail": {"url", "cacert", "curlConfig", "from", "to", "message"}}; channel
numbers are the stream's (from 0), outputs the device's (from 1)."""

import argparse
import hashlib
import http.client
import json
import os
import queue
import re
import signal
import subprocess
import sys
import threading

PARAM = re.compile(r'\s*([A-Za-z0-9_-]+)\s*=\s*("([^"]*)"|[^,]*)\s*,?')
STREAM = "/vlk-cgi/eventstatus.cgi?msubmenu=eventstatus&action=monitordiff"
MOTION = re.compile(r"^Channel\.(\d+)\.MotionDetection=(True|False)$")


class Digest:
    """One Digest account on one connection: the last challenge and its
    nonce count."""

    def __init__(self, user, password):
        self.user = user
        self.password = password
        self.challenge = None
        self.nc = 0

    def take(self, header):
        if not header or not header.startswith("Digest "):
            raise RuntimeError("no Digest challenge: %r" % header)
        self.challenge = {m.group(1).lower(): (m.group(3) if m.group(3) is not None else m.group(2).strip())
                          for m in PARAM.finditer(header[7:])}
        self.nc = 0

    def header(self, method, uri):
        if self.challenge is None:
            return None
        c = self.challenge
        algorithm = c.get("algorithm", "MD5")
        h = (lambda t: hashlib.sha256(t.encode()).hexdigest()) if algorithm.upper() == "SHA-256" \
            else (lambda t: hashlib.md5(t.encode()).hexdigest())
        ha1 = h("%s:%s:%s" % (self.user, c.get("realm", ""), self.password))
        ha2 = h("%s:%s" % (method, uri))
        fields = ['username="%s"' % self.user, 'realm="%s"' % c.get("realm", ""), 'nonce="%s"' % c["nonce"],
                  'uri="%s"' % uri]
        if "auth" in [q.strip() for q in c.get("qop", "").split(",")]:
            self.nc += 1
            nc = "%08x" % self.nc
            cnonce = os.urandom(8).hex()
            response = h("%s:%s:%s:%s:auth:%s" % (ha1, c["nonce"], nc, cnonce, ha2))
            fields += ["qop=auth", "nc=" + nc, 'cnonce="%s"' % cnonce]
        else:
            response = h("%s:%s:%s" % (ha1, c["nonce"], ha2))
        fields.append('response="%s"' % response)
        if "algorithm" in c:
            fields.append("algorithm=" + algorithm)
        if "opaque" in c:
            fields.append('opaque="%s"' % c["opaque"])
        return "Digest " + ", ".join(fields)


def request(conn, digest, uri, stream=False):
    """GET `uri`, answering one challenge; the open response."""
    for _ in range(2):
        headers = {"User-Agent": "rule-action-peer"}
        auth = digest.header("GET", uri)
        if auth:
            headers["Authorization"] = auth
        conn.request("GET", uri, headers=headers)
        response = conn.getresponse()
        if response.status != 401:
            return response
        response.read()
        digest.take(response.getheader("WWW-Authenticate"))
    raise RuntimeError("%s: refused after the challenge" % uri)


class Sender(threading.Thread):
    def __init__(self, port, user, password):
        super().__init__(daemon=True)
        self.port = port
        self.digest = Digest(user, password)
        self.jobs = queue.Queue()
        self.conn = None

    def run(self):
        while True:
            output = self.jobs.get()
            uri = "/vlk-cgi/io.cgi?msubmenu=alarmoutput&action=control&AlarmOutput.%d.State=On" % output
            for attempt in range(2):
                try:
                    if self.conn is None:
                        self.conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
                    response = request(self.conn, self.digest, uri)
                    response.read()
                    if response.will_close:
                        self.conn.close()
                        self.conn = None
                    break
                except (OSError, http.client.HTTPException) as error:
                    # The device closed the kept-alive connection: once more
                    # on a new one.
                    if self.conn is not None:
                        self.conn.close()
                    self.conn = None
                    if attempt:
                        print("switch on %d: %s" % (self.port, error), file=sys.stderr, flush=True)


class Mailer:
    def __init__(self, mail):
        self.mail = mail
        self.sent = False
        self.lock = threading.Lock()

    def first(self):
        with self.lock:
            if self.sent or not self.mail:
                return
            self.sent = True
        threading.Thread(target=self.send, daemon=True).start()

    def send(self):
        m = self.mail
        result = subprocess.run(["curl", "--silent", "--show-error", "--ssl-reqd", "--url", m["url"], "--cacert",
                                 m["cacert"], "--config", m["curlConfig"], "--mail-from", m["from"],
                                 "--mail-rcpt", m["to"], "--upload-file", m["message"]],
                                capture_output=True, text=True)
        if result.returncode != 0:
            print("curl: %d %s" % (result.returncode, result.stderr), file=sys.stderr, flush=True)


class Reader(threading.Thread):
    def __init__(self, index, port, user, password, routes, senders, mailer, opened):
        super().__init__(daemon=True)
        self.index = index
        self.port = port
        self.digest = Digest(user, password)
        self.routes = routes          # channel -> [(sender, output)]
        self.senders = senders
        self.mailer = mailer
        self.opened = opened
        self.states = {}

    def run(self):
        try:
            conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=None)
            response = request(conn, self.digest, STREAM, stream=True)
            if response.status != 200:
                raise RuntimeError("stream answered %d" % response.status)
            self.opened.release()
            while True:
                line = response.readline()
                if not line:
                    break
                match = MOTION.match(line.decode("latin-1").strip())
                if not match:
                    continue
                channel, on = int(match.group(1)), match.group(2) == "True"
                started = on and not self.states.get(channel, False)
                self.states[channel] = on
                if started:
                    for sender, output in self.routes.get(channel, ()):
                        sender.jobs.put(output)
                    self.mailer.first()
        except Exception as error:  # noqa: BLE001 - reported, the bench sees the missing switches
            print("stream of %d: %s" % (self.port, error), file=sys.stderr, flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--config", required=True)
    parser.add_argument("--ready", required=True)
    args = parser.parse_args()
    with open(args.config) as f:
        config = json.load(f)
    signal.signal(signal.SIGTERM, lambda *_: os._exit(0))
    devices = config["devices"]
    senders = [Sender(d["port"], config["user"], config["password"]) for d in devices]
    for sender in senders:
        sender.start()
    routes = [dict() for _ in devices]
    for rule in config["rules"]:
        routes[rule["source"]].setdefault(rule["channel"], []).append((senders[rule["target"]], rule["output"]))
    mailer = Mailer(config.get("mail"))
    opened = threading.Semaphore(0)
    readers = [Reader(i, d["port"], config["user"], config["password"], routes[i], senders, mailer, opened)
               for i, d in enumerate(devices)]
    for reader in readers:
        reader.start()
    for _ in readers:
        opened.acquire()
    with open(args.ready, "w") as f:
        f.write("ready\n")
    threading.Event().wait()


if __name__ == "__main__":
    main()
