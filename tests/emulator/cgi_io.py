"""io.cgi alarm output control: "AlarmOutput.<n>.State=On|Off" switches
output n (1 to 4, or to --alarm-outputs). The states live as long as the
emulator process, so a restarted emulator (a rebooted device) has every
output off again.
Journal: "alarmOutput" = {"<n>": "On"|"Off"}. Other io.cgi requests go to
the module that served the path before (the fixture's views)."""

import re

from cgi_system import ng_reply
from httpcore import Reply

OUTPUTS = 4


def add_arguments(parser):
    parser.add_argument("--alarm-outputs", type=int, default=OUTPUTS,
                        help="alarm outputs io.cgi switches (default %d)" % OUTPUTS)


def register(router, options):
    outputs = getattr(options, "alarm_outputs", OUTPUTS)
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
            if not match or not 1 <= int(match.group(1)) <= outputs or value not in ("On", "Off"):
                return ng_reply(600, "Invalid parameter")
            switched[match.group(1)] = value
        if not switched:
            return ng_reply(600, "No output named")
        states.update(switched)
        request.journal["alarmOutput"] = switched
        return Reply(200, "OK\r\n")

    router.add(path, handle)
