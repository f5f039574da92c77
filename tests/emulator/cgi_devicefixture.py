"""Connect-time views of one device model, served from a fixture folder.

With --device-fixture DIR (for example tests/data/devices/recorder16) every
GET of /vlk-cgi/<cgi>.cgi?msubmenu=<submenu>&action=view is answered with the
file DIR/<cgi>.<submenu>.txt as name=value text, and /vlk-cgi/attributes.cgi
with DIR/attributes.xml. A view the folder has no file for gets the device's
"NG" reply (not supported); other actions (the event stream, uploads ...) go
to the module that served the path before. The profile add of media.cgi
(msubmenu=videoprofile&action=add) answers "OK" and records its parameters in
the journal under "profileAdd"; DIR/fail-<cgi>.<submenu> makes that view
answer 500 instead.
"""

import os

from httpcore import Reply

# Paths this module answers; emulator.py registers it after the others so
# that it can fall back to their handlers.
CGIS = ["attributes", "eventsources", "eventstatus", "io", "media", "network", "recording", "system"]


def add_arguments(parser):
    parser.add_argument("--device-fixture", help="folder of connect-time view replies")


def ng_reply(code, details):
    return Reply(200, "NG\r\nError Code : %d\r\nError Details\r\n%s\r\n" % (code, details))


def read(folder, name):
    path = os.path.join(folder, name)
    if not os.path.isfile(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def make_handler(folder, cgi, previous):
    async def handle(request):
        if cgi == "attributes":
            body = read(folder, "attributes.xml")
            if body is not None:
                return Reply(200, body, content_type="text/xml")
        else:
            submenu = request.query.get("msubmenu", "")
            action = request.query.get("action", "")
            if os.path.exists(os.path.join(folder, "fail-%s.%s" % (cgi, submenu))):
                return Reply(500, "failure requested by the fixture\r\n")
            if cgi == "media" and submenu == "videoprofile" and action == "add":
                request.journal["profileAdd"] = request.query
                return Reply(200, "OK\r\n")
            if action == "view":
                body = read(folder, "%s.%s.txt" % (cgi, submenu))
                if body is not None:
                    return Reply(200, body)
                # A view the model lacks: the device's "not supported" reply.
                return ng_reply(608, "Not supported by the fixture")
        if previous is not None:
            return await previous(request)
        return ng_reply(608, "Not supported by the fixture")
    return handle


def register(router, options):
    folder = getattr(options, "device_fixture", None)
    if not folder:
        return
    for cgi in CGIS:
        path = "/vlk-cgi/%s.cgi" % cgi
        router.add(path, make_handler(folder, cgi, router.routes.get(path)))
