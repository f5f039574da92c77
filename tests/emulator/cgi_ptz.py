"""PTZ cameras: ptzcontrol.cgi (pan/tilt/zoom and focus movement, stop,
auxiliary commands, preset moves, swing, group, tour and trace start and
stop, area zoom, digital auto tracking), ptzconfig.cgi (presets kept per
channel: view, add, remove; the swing, group, tour and trace views in JSON),
image.cgi (focus mode; the defog part of the image enhancements, kept per
channel) and the auto tracking of eventsources.cgi (kept per channel; the
other eventsources submenus go to the module that served the path before).

Controls answer "OK"; a missing key or a value the device does not know
answers the device's "NG" reply with code 600. What a handler understood is
added to the journal under "ptz" (the exact target is there anyway)."""

import json

from httpcore import Reply

SWING_VIEW = {"PTZSwing": [{"Channel": 0, "SwingSequence": [
    {"Mode": "Pan", "FromPreset": 1, "ToPreset": 2},
    {"Mode": "Tilt", "FromPreset": 3, "ToPreset": 4},
    {"Mode": "PanTilt", "FromPreset": 5, "ToPreset": 6}]}]}
GROUP_VIEW = {"PTZGroups": [{"Channel": 0, "Groups": [
    {"Group": 2, "PresetSequences": [{"Preset": 3, "Speed": 10}, {"Preset": 1, "Speed": 10}]},
    {"Group": 1, "PresetSequences": [{"Preset": 2, "Speed": 5}]}]}]}
TOUR_VIEW = {"PTZTours": [{"Channel": 0, "Tours": [
    {"Tour": 1, "GroupSequences": [{"Group": 2}, {"Group": 1}, {"Group": 2}]}]}]}
TRACE_VIEW = {"PTZTraces": [{"Channel": 0, "Traces": [{"Trace": 1}, {"Trace": 3}]}]}

CONTINUOUS_KEYS = {"Pan": 6, "Tilt": 6, "Zoom": 4}


class State:
    def __init__(self):
        self.presets = {}      # channel -> {number: name}
        self.defog = {}        # channel -> (mode, level)
        self.tracking = {}     # channel -> bool


def ng_reply(code, details):
    return Reply(200, "NG\r\nError Code : %d\r\nError Details\r\n%s\r\n" % (code, details))


def bad(details):
    return ng_reply(600, details)


def ok():
    return Reply(200, "OK\r\n")


def as_int(text, low=None, high=None):
    try:
        value = int(text)
    except (TypeError, ValueError):
        return None
    if (low is not None and value < low) or (high is not None and value > high):
        return None
    return value


def channel_of(request):
    return as_int(request.query.get("Channel"), 0, 255)


def journal(request, **what):
    request.journal["ptz"] = what


# ---- ptzcontrol.cgi --------------------------------------------------------------------------

def continuous(request, q, channel):
    if "Focus" in q:
        if q["Focus"] not in ("Near", "Far", "Stop"):
            return bad("Focus")
        journal(request, channel=channel, focus=q["Focus"])
        return ok()
    normalized = q.get("NormalizedSpeed") == "True"
    moves = {}
    for key, steps in CONTINUOUS_KEYS.items():
        if key in q:
            limit = 100 if normalized else steps
            value = as_int(q[key], -limit, limit)
            if value is None or value == 0:
                return bad(key)
            moves[key] = value
    journal(request, channel=channel, normalized=normalized, moves=moves,
            viewMode=q.get("ViewModeType", ""), subView=q.get("SubViewIndex", ""))
    return ok()


def preset_move(request, q, channel, state):
    number = as_int(q.get("Preset"), 1, 255)
    if number is None:
        return bad("Preset")
    journal(request, channel=channel, preset=number)
    return ok()


def start_stop(request, q, channel, key):
    number = as_int(q.get(key), 1)
    if number is None or q.get("Mode") not in ("Start", "Stop"):
        return bad(key)
    journal(request, channel=channel, number=number, mode=q["Mode"])
    return ok()


def control(request, state):
    q = request.query
    channel = channel_of(request)
    if channel is None:
        return bad("Channel")
    if q.get("action") != "control":
        return bad("action")
    submenu = q.get("msubmenu")
    if submenu == "continuous":
        return continuous(request, q, channel)
    if submenu == "stop":
        if q.get("OperationType") not in ("All", "PanTilt", "Zoom"):
            return bad("OperationType")
        journal(request, channel=channel, stop=q["OperationType"])
        return ok()
    if submenu == "aux":
        if not q.get("Command"):
            return bad("Command")
        journal(request, channel=channel, command=q["Command"])
        return ok()
    if submenu == "preset":
        return preset_move(request, q, channel, state)
    if submenu == "swing":
        if q.get("Mode") not in ("Pan", "Tilt", "PanTilt", "Stop"):
            return bad("Mode")
        journal(request, channel=channel, mode=q["Mode"])
        return ok()
    if submenu in ("group", "tour", "trace"):
        return start_stop(request, q, channel, submenu.capitalize())
    if submenu == "areazoom":
        keys = ["X1", "Y1", "X2", "Y2", "TileWidth", "TileHeight"]
        values = {k: as_int(q.get(k)) for k in keys}
        if q.get("Type") != "ZoomIn" or any(v is None for v in values.values()):
            return bad("areazoom")
        journal(request, channel=channel, profile=q.get("Profile", ""), **values)
        return ok()
    if submenu == "digitalautotracking":
        if q.get("Mode") not in ("Start", "Stop"):
            return bad("Mode")
        journal(request, channel=channel, mode=q["Mode"], profile=q.get("Profile", ""))
        return ok()
    return ng_reply(608, "Unknown submenu")


# ---- ptzconfig.cgi ---------------------------------------------------------------------------

def json_reply(document):
    return Reply(200, json.dumps(document), content_type="application/json")


def config(request, state):
    q = request.query
    channel = channel_of(request)
    if channel is None:
        return bad("Channel")
    submenu, action = q.get("msubmenu"), q.get("action")
    if submenu == "preset":
        presets = state.presets.setdefault(channel, {})
        if action == "view":
            lines = ["Channel.%d.Preset.%d.Name=%s\r\n" % (channel, n, presets[n]) for n in sorted(presets)]
            return Reply(200, "".join(lines))
        number = as_int(q.get("Preset"), 1, 255)
        if number is None:
            return bad("Preset")
        if action == "add":
            if "Name" not in q:
                return bad("Name")
            presets[number] = q["Name"]
            journal(request, channel=channel, preset=number, name=q["Name"])
            return ok()
        if action == "remove":
            if number not in presets:
                return bad("No such preset")
            del presets[number]
            journal(request, channel=channel, preset=number)
            return ok()
        return bad("action")
    views = {"swing": SWING_VIEW, "group": GROUP_VIEW, "tour": TOUR_VIEW, "trace": TRACE_VIEW}
    if submenu in views and action == "view":
        return json_reply(views[submenu])
    return ng_reply(608, "Unknown submenu")


# ---- image.cgi -------------------------------------------------------------------------------

DEFOG_MODES = ("Off", "Auto", "Manual")


def image(request, state):
    q = request.query
    channel = channel_of(request)
    if channel is None:
        return bad("Channel")
    submenu, action = q.get("msubmenu"), q.get("action")
    if submenu == "focus" and action == "control":
        if q.get("Mode") not in ("SimpleFocus", "Reset", "AutoFocus"):
            return bad("Mode")
        journal(request, channel=channel, focusMode=q["Mode"])
        return ok()
    if submenu == "imageenhancements":
        mode, level = state.defog.get(channel, ("Off", 5))
        if action == "view":
            return Reply(200, "Channel.%d.Brightness=50\r\nChannel.%d.DefogMode=%s\r\nChannel.%d.DefogLevel=%d\r\n"
                         % (channel, channel, mode, channel, level))
        if action == "set":
            if q.get("DefogMode") not in DEFOG_MODES:
                return bad("DefogMode")
            if "DefogLevel" in q:
                level = as_int(q["DefogLevel"], 1, 10)
                if level is None:
                    return bad("DefogLevel")
            state.defog[channel] = (q["DefogMode"], level)
            journal(request, channel=channel, defogMode=q["DefogMode"], defogLevel=level)
            return ok()
    return ng_reply(608, "Unknown submenu")


# ---- eventsources.cgi auto tracking ----------------------------------------------------------

def auto_tracking(request, state):
    q = request.query
    channel = channel_of(request)
    if channel is None:
        return bad("Channel")
    action = q.get("action")
    if action == "view":
        return Reply(200, "Channel.%d.Enable=%s\r\n" % (channel, state.tracking.get(channel, False)))
    if action == "set":
        if q.get("Enable") not in ("True", "False"):
            return bad("Enable")
        state.tracking[channel] = q["Enable"] == "True"
        journal(request, channel=channel, enable=state.tracking[channel])
        return ok()
    if action == "control":
        point = (q.get("TargetLockCoordinate") or "").split(",")
        if len(point) != 2 or any(as_int(p, 0) is None for p in point):
            return bad("TargetLockCoordinate")
        journal(request, channel=channel, target=[int(p) for p in point])
        return ok()
    return bad("action")


def register(router, options):
    state = State()

    def bind(function):
        async def handle(request):
            return function(request, state)
        return handle

    router.add("/vlk-cgi/ptzcontrol.cgi", bind(control))
    router.add("/vlk-cgi/ptzconfig.cgi", bind(config))
    router.add("/vlk-cgi/image.cgi", bind(image))

    path = "/vlk-cgi/eventsources.cgi"
    previous = router.routes.get(path)

    async def eventsources(request):
        if request.query.get("msubmenu") == "autotracking":
            return auto_tracking(request, state)
        if previous is not None:
            return await previous(request)
        return ng_reply(608, "Unknown submenu")

    router.add(path, eventsources)
