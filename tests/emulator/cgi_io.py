"""io.cgi alarm output control: "AlarmOutput.<n>.State=On|Off" switches
output n (1 to 4). The states live as long as the emulator process, so a
restarted emulator (a rebooted device) has every output off again.
Journal: "alarmOutput" = {"<n>": "On"|"Off"}. Other io.cgi requests go to
the module that served the path before (the fixture's views)."""

import re

from cgi_system import ng_reply
from httpcore import Reply

OUTPUTS = 4


def register(router, options):
    path = "/vlk-cgi/io.cgi"
    previous = router.routes.get(path)
    states = {}

    async def handle(request):
        if request.query.get("msubmenu") != "alarmoutput" or request.query.get("action") != "control":
            if previous is not None:
                return await previous(request)
            return ng_reply(608, "Unknown submenu")
        switched = {}
        for key, value in request.query.items():
            match = re.fullmatch(r"AlarmOutput\.(\d+)\.State", key)
            if key in ("msubmenu", "action"):
                continue
            if not match or not 1 <= int(match.group(1)) <= OUTPUTS or value not in ("On", "Off"):
                return ng_reply(600, "Invalid parameter")
            switched[match.group(1)] = value
        if not switched:
            return ng_reply(600, "No output named")
        states.update(switched)
        request.journal["alarmOutput"] = switched
        return Reply(200, "OK\r\n")

    router.add(path, handle)
