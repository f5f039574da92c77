"""Device faults a test switches on and off while the emulator runs.

With --fault-file FILE the emulator reads FILE (JSON, may be missing or
empty) before every request and applies what it names:

    {"password": "new"}     the device's password changed: Digest fails (401)
    {"status": 490}         every /vlk-cgi/ request answers this status
                            (301/302 carry a Location to https on
                            "redirectPort", or "location" verbatim)
    {"delayMs": 1500}       every /vlk-cgi/ reply comes this much later
    {"drop": true}          every connection is closed before a reply
    {"views": {"recording.storage": {"status": 404}}}
                            the same faults for one view only, named
                            "<cgi>.<submenu>" ("attributes" for
                            attributes.cgi); a view fault replaces the
                            device-wide ones for that view
    {"body": "Port=abc\r\n"}  every /vlk-cgi/ request answers 200 with this text
    {"redirectPlainTo": 8443}
                            every plain-HTTP /vlk-cgi/ request is redirected
                            (302) to the same target over HTTPS on that port

A test writes the file (atomically: write a temporary, rename) to start a
fault and removes it to end it. Outages of the whole device are made by
stopping the emulator process and starting it again on the same port."""

import asyncio
import json


from httpcore import Reply


def add_arguments(parser):
    parser.add_argument("--fault-file", help="JSON file naming the faults in force (read per request)")


def register(router, options):
    pass


def read_faults(path):
    if not path:
        return {}
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read().strip()
        return json.loads(text) if text else {}
    except (OSError, ValueError):
        return {}


class FaultAuth:
    """Digest check with the password the fault file names, if any."""

    def __init__(self, auth, options):
        self.auth = auth
        self.options = options
        self.password = auth.password

    def check(self, request):
        faults = read_faults(self.options.fault_file)
        self.auth.password = faults.get("password", self.password)
        return self.auth.check(request)


class FaultRouter:
    """Router whose /vlk-cgi/ handlers honour the faults in force."""

    def __init__(self, router, options):
        self.router = router
        self.options = options

    def add(self, path, handler):
        self.router.add(path, handler)

    def add_prefix(self, prefix, handler):
        self.router.add_prefix(prefix, handler)

    def find(self, path):
        handler = self.router.find(path)
        if not path.startswith("/vlk-cgi/"):
            return handler
        faults = read_faults(self.options.fault_file)
        if not faults:
            return handler
        return lambda request: faulty(request, handler, faults_for(request, faults))


def view_name(request):
    cgi = request.path[len("/vlk-cgi/"):]
    if cgi.endswith(".cgi"):
        cgi = cgi[:-4]
    submenu = request.query.get("msubmenu")
    return "%s.%s" % (cgi, submenu) if submenu else cgi


def faults_for(request, faults):
    """The faults that apply to this request: the redirect of plain HTTP,
    then a view's own faults, else the device-wide ones."""
    port = faults.get("redirectPlainTo")
    if port and not request.tls:
        return {"status": 302, "redirectPort": int(port)}
    views = faults.get("views") or {}
    if view_name(request) in views:
        return views[view_name(request)] or {}
    return {k: v for k, v in faults.items() if k not in ("views", "redirectPlainTo")}


async def faulty(request, handler, faults):
    if faults.get("drop"):
        reply = Reply(200)

        async def stream(request, conn):
            conn.reset()
            return False
        reply.stream = stream
        return reply
    delay = int(faults.get("delayMs", 0))
    if delay:
        await asyncio.sleep(delay / 1000.0)
    if "body" in faults:
        return Reply(200, faults["body"])
    status = int(faults.get("status", 0))
    if status:
        headers = []
        if status in (301, 302):
            host = request.header("Host", "127.0.0.1")
            host = host[:host.index("]") + 1] if host.startswith("[") else host.rsplit(":", 1)[0]
            port = faults.get("redirectPort")
            location = "https://%s%s%s" % (host, ":%d" % port if port else "", request.target)
            headers.append(("Location", faults.get("location", location)))
        return Reply(status, "Status %d\r\n" % status, headers=headers)
    if handler is None:
        return Reply(404, "Not Found\r\n")
    return await handler(request)


def wrap(router, auth, options):
    if not options.fault_file:
        return router, auth
    return FaultRouter(router, options), (FaultAuth(auth, options) if auth else None)
