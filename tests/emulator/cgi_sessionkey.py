"""media.cgi session keys handed out per request, instead of the fixture's
one fixed key.

    --session-keys unique    every request gets a new key ("EMUKEY-<n>")
    --session-keys repeat    every request gets the same key ("EMUKEY-SAME")
    --session-keys fixture   (default) the module serving the path before

The key handed out is recorded in the journal under "sessionKey". Registered
after cgi_devicefixture so that it sees the session-key view first."""

from httpcore import Reply


def add_arguments(parser):
    parser.add_argument("--session-keys", choices=["fixture", "unique", "repeat"], default="fixture",
                        help="how media.cgi?msubmenu=sessionkey answers")


def register(router, options):
    mode = getattr(options, "session_keys", "fixture")
    if mode == "fixture":
        return
    path = "/vlk-cgi/media.cgi"
    previous = router.routes.get(path)
    counter = [0]

    async def handle(request):
        if request.query.get("msubmenu") != "sessionkey" or request.query.get("action") != "view":
            if previous is not None:
                return await previous(request)
            return Reply(404, "Not Found\r\n")
        counter[0] += 1
        key = "EMUKEY-%d" % counter[0] if mode == "unique" else "EMUKEY-SAME"
        request.journal["sessionKey"] = key
        return Reply(200, "SessionKey=%s\r\n" % key)

    router.add(path, handle)
