#!/usr/bin/env python3
"""Device emulator: speaks a network device's HTTP CGI interface on loopback
for tests, or by hand:

    python3 tests/emulator/emulator.py --port 8080 --journal /tmp/journal.jsonl

Each CGI lives in its own cgi_*.py module with a register(router, options)
function; adding a device feature means adding one module to CGI_MODULES.
Prints nothing unless --verbose; stops on SIGTERM or SIGINT.
"""

import argparse
import asyncio
import os
import signal
import ssl
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import cgi_attributes   # noqa: E402
import cgi_devicefixture  # noqa: E402
import cgi_emulator     # noqa: E402
import cgi_eventstatus  # noqa: E402
import cgi_faults       # noqa: E402
import cgi_sessionkey   # noqa: E402
import cgi_system       # noqa: E402
from digestauth import DigestAuth  # noqa: E402
from httpcore import Router, Server  # noqa: E402

CGI_MODULES = [cgi_system, cgi_attributes, cgi_eventstatus, cgi_emulator, cgi_faults,
               cgi_devicefixture,  # falls back to the handlers above
               cgi_sessionkey]     # in front of the fixture's session-key view
CGI_MODULES.append(__import__("cgi_firmware"))  # firmware upload, camera upgrade: in front of both
CGI_MODULES.append(__import__("cgi_ptz"))  # PTZ and image CGIs; wraps the fixture's eventsources.cgi
CGI_MODULES += [__import__(m) for m in ("cgi_snapshot", "cgi_io", "cgi_security", "cgi_config")]  # maintenance CGIs: in front of the fixture
CGI_MODULES.append(__import__("cgi_recording"))  # recording queries: in front of the fixture
CGI_MODULES.append(__import__("cgi_search"))  # long searches and best shots: in front of the queries
CGI_MODULES.append(__import__("cgi_bookmark"))  # bookmarks kept on the device
CGI_MODULES.append(__import__("cgi_webpage"))  # the device web page a browser opens
CGI_MODULES.append(__import__("cgi_capabilities"))  # maintenance capability switches: wrap attributes and expiry


def parse_args(argv):
    parser = argparse.ArgumentParser(description="device emulator")
    parser.add_argument("--host", action="append", help="address to listen on (repeatable)")
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--journal", help="append one JSON line per request to this file")
    parser.add_argument("--tls-cert", help="PEM certificate chain: serve HTTPS")
    parser.add_argument("--tls-key", help="PEM private key")
    parser.add_argument("--https-port", type=int, default=0,
                        help="also serve HTTPS on this port (same handlers and journal), "
                             "with --https-cert and --https-key (without them: a self-signed certificate)")
    parser.add_argument("--https-cert", help="PEM certificate chain of the --https-port listener")
    parser.add_argument("--https-key", help="PEM private key of the --https-port listener")
    parser.add_argument("--auth", choices=["digest", "none"], default="digest")
    parser.add_argument("--user", default="admin")
    parser.add_argument("--password-file", help="file holding the password (default: 'emulator')")
    parser.add_argument("--algorithm", choices=["MD5", "SHA-256", "none"], default="MD5",
                        help="'none' leaves the algorithm parameter out of the challenge")
    parser.add_argument("--qop", choices=["auth", "none", "list"], default="auth")
    parser.add_argument("--opaque", default="")
    parser.add_argument("--nonce-uses", type=int, default=0,
                        help="a nonce goes stale after this many requests (0: never)")
    parser.add_argument("--two-challenges", action="store_true")
    parser.add_argument("--close-after", type=int, default=0,
                        help="close each connection silently after this many requests")
    parser.add_argument("--slow-ms", type=int, default=0, help="delay every reply")
    parser.add_argument("--no-close-notify", action="store_true",
                        help="drop TLS connections without close_notify")
    parser.add_argument("--journal-closes", action="store_true",
                        help="also journal each connection's end (connClosed, tls, closedMs), so a test sees "
                             "when a client let go of its sessions")
    parser.add_argument("--verbose", action="store_true")
    for module in CGI_MODULES:
        if hasattr(module, "add_arguments"):
            module.add_arguments(parser)
    return parser.parse_args(argv)


async def main(argv):
    options = parse_args(argv)
    router = Router()
    for module in CGI_MODULES:
        module.register(router, options)
    auth = None
    if options.auth == "digest":
        password = "emulator"
        if options.password_file:
            with open(options.password_file, encoding="utf-8") as f:
                password = f.read().strip()
        qop = {"auth": "auth", "none": "", "list": "auth,auth-int"}[options.qop]
        algorithm = "" if options.algorithm == "none" else options.algorithm
        auth = DigestAuth(options.user, password, algorithm=algorithm, qop=qop,
                          nonce_uses=options.nonce_uses, two_challenges=options.two_challenges,
                          opaque=options.opaque)
    # The password update of security.cgi may change what it asks for.
    options.digest_auth = auth
    tls = None
    if options.tls_cert:
        tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        tls.load_cert_chain(options.tls_cert, options.tls_key)
    router, auth = cgi_faults.wrap(router, auth, options)
    server = Server(options, router, auth, options.journal)
    hosts = options.host or ["127.0.0.1"]
    servers = []
    for host in hosts:
        servers.append(await asyncio.start_server(server.handle, host, options.port, ssl=tls,
                                                  limit=1 << 16, reuse_address=True))
    if options.https_port:
        sys.modules["cgi_webpage"].ensure_https_certificate(options)
        extra_tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        extra_tls.load_cert_chain(options.https_cert, options.https_key)
        for host in hosts:
            servers.append(await asyncio.start_server(server.handle, host, options.https_port, ssl=extra_tls,
                                                      limit=1 << 16, reuse_address=True))
    if options.verbose:
        print("emulator listening on %s port %d" % (", ".join(hosts), options.port), flush=True)
    stop = asyncio.get_running_loop().create_future()
    for sig in (signal.SIGTERM, signal.SIGINT):
        asyncio.get_running_loop().add_signal_handler(sig, lambda: stop.done() or stop.set_result(None))
    await stop
    for s in servers:
        s.close()


if __name__ == "__main__":
    try:
        asyncio.run(main(sys.argv[1:]))
    except KeyboardInterrupt:
        pass
