"""Loopback SMTP server for the client tests (aiosmtpd).

Every accepted message is stored as <out>/<n>.eml (the DATA as received,
after the server removed the dot-stuffing) with <out>/<n>.json holding the
envelope, whether the session was authenticated and encrypted, and
"arrivalMs", when the message was accepted on the machine's monotonic
clock (milliseconds, the clock of std::chrono::steady_clock). Every
AUTH attempt appends one line to <out>/auth.log.
"""
import argparse
import asyncio
import itertools
import json
import os
import time
import ssl

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

args = argparse.ArgumentParser()
args.add_argument("--port", type=int, required=True)
args.add_argument("--mode", choices=["plain", "tls", "starttls", "starttls-optional"], default="plain")
args.add_argument("--cert")
args.add_argument("--key")
args.add_argument("--user")
args.add_argument("--password")
args.add_argument("--only-login", action="store_true", help="offer AUTH LOGIN only")
args.add_argument("--auth-only-tls", action="store_true", help="offer no AUTH before TLS")
args.add_argument("--refuse-rcpt", help="answer 550 to RCPT TO of this address")
args.add_argument("--out", required=True)
opts = args.parse_args()

counter = itertools.count(1)


def tls_context():
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(opts.cert, opts.key)
    return ctx


def encrypted(server, session):
    # STARTTLS sets session.ssl; implicit TLS shows only on the transport.
    return session.ssl is not None or server.transport.get_extra_info("ssl_object") is not None


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = (isinstance(auth_data, LoginPassword)
          and auth_data.login.decode() == opts.user
          and auth_data.password.decode() == opts.password)
    with open(os.path.join(opts.out, "auth.log"), "a") as log:
        log.write("%s %s encrypted=%s\n" % (mechanism, "ok" if ok else "bad", encrypted(server, session)))
    return AuthResult(success=ok, handled=False)


class Store:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if opts.refuse_rcpt and address == opts.refuse_rcpt:
            return "550 5.1.1 mailbox unavailable"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        n = next(counter)
        with open(os.path.join(opts.out, "%d.eml.tmp" % n), "wb") as f:
            f.write(envelope.original_content)
        with open(os.path.join(opts.out, "%d.json" % n), "w") as f:
            json.dump({"mail_from": envelope.mail_from, "rcpt_tos": envelope.rcpt_tos,
                       "authenticated": bool(session.authenticated),
                       "encrypted": encrypted(server, session),
                       "arrivalMs": time.monotonic_ns() / 1e6}, f)
        os.rename(os.path.join(opts.out, "%d.eml.tmp" % n), os.path.join(opts.out, "%d.eml" % n))
        return "250 OK"


def factory():
    kwargs = {"hostname": "peer.test", "auth_require_tls": opts.auth_only_tls}
    if opts.user is not None:
        kwargs["authenticator"] = authenticator
        kwargs["auth_required"] = True
        if opts.only_login:
            kwargs["auth_exclude_mechanism"] = ["PLAIN"]
    if opts.mode == "starttls":
        kwargs["tls_context"] = tls_context()
        kwargs["require_starttls"] = True
    if opts.mode == "starttls-optional":
        kwargs["tls_context"] = tls_context()
    return SMTP(Store(), **kwargs)


async def main():
    loop = asyncio.get_running_loop()
    server = await loop.create_server(factory, "127.0.0.1", opts.port,
                                      ssl=tls_context() if opts.mode == "tls" else None)
    print("READY", flush=True)
    await server.serve_forever()


asyncio.run(main())
