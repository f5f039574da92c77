"""The device's own web page, as a browser opens it: "/" a small HTML page
and "/uwa/" the recorder's web application page, or a 404 with
--webpage-uwa missing (a recorder without the application, whose browser
falls back to the plain page). Both sit behind the same Digest check as the
CGIs, on every listener; with --https-port and no --https-cert the
emulator makes itself a self-signed certificate (see self_signed()).

The pages carry their path in an element with id "emu-page", so a test can
tell which one a browser shows. Journal: "webpage" ("root", "uwa" or
"uwa-missing")."""

import os
import subprocess
import tempfile

from httpcore import Reply

PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>%(title)s</title></head>
<body style="background:#f4f4f4;font-family:sans-serif">
<h1 id="emu-page">%(title)s</h1>
<p>Device web page served at %(path)s</p>
</body></html>
"""


def add_arguments(parser):
    parser.add_argument("--webpage-uwa", choices=["page", "missing"], default="page",
                        help="/uwa/ answers the web application page, or 404 (missing)")


def self_signed(folder):
    """Makes a throw-away self-signed certificate for 127.0.0.1 and
    localhost in `folder`; returns (certificate, key) paths. A P-256 key:
    made in a moment, where an RSA key takes a good part of a second."""
    cert = os.path.join(folder, "webpage-cert.pem")
    key = os.path.join(folder, "webpage-key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                    "-nodes", "-days", "2",
                    "-subj", "/CN=emulator", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost",
                    "-keyout", key, "-out", cert], check=True, capture_output=True)
    return cert, key


def ensure_https_certificate(options):
    """--https-port without --https-cert: a self-signed certificate made at
    start, in a folder removed when the process ends."""
    if options.https_port and not options.https_cert:
        options._webpage_tmp = tempfile.TemporaryDirectory(prefix="emu-webpage-")
        options.https_cert, options.https_key = self_signed(options._webpage_tmp.name)


def register(router, options):
    def page(title, path):
        return Reply(200, PAGE % {"title": title, "path": path}, content_type="text/html; charset=utf-8")

    async def root(request):
        request.journal["webpage"] = "root"
        return page("Emulator device", "/")

    async def uwa(request):
        if options.webpage_uwa == "missing":
            request.journal["webpage"] = "uwa-missing"
            return Reply(404, "Not Found\r\n")
        request.journal["webpage"] = "uwa"
        return page("Emulator web application", request.path)

    router.add("/", root)
    router.add("/index.html", root)
    router.add_prefix("/uwa/", uwa)
