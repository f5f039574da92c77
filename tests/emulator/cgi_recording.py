"""recording.cgi views of what a recorder holds, from a generated fixture:
calendarsearch, overlapped, searchrecordingperiod and timeline (name=value
text). Other recording.cgi requests go to the module that served the path
before (the fixture's views).

The fixture (--rec-* options): channels 0..N-1 each record a period of
--rec-duration seconds every --rec-interval seconds for --rec-days days
from --rec-start. Overlapped id number p of --rec-ids (counted from 0)
holds every (p+1)-th of those periods. The type of period k of channel c
is TYPES[(k * 7 + c + seed) % len(TYPES)]. The test computes the same
fixture from the same numbers.

A timeline reply lists the periods that start inside [FromDate, ToDate] of
the asked overlapped id (the first id when none is asked), at most
--rec-page-limit (5000) per reply, as
    Channel.<n>.Result.<i>.StartTime / EndTime / Type
with i counted from 0 in each reply. Journal: "recording" = the submenu.

With --rec-file the recordings come from a JSON file instead:
    {"channels": {"<channel index>": {"ids": [<overlapped id>, ...],
                                      "periods": {"<id>": [[start, end, "Type"], ...]}}},
     "growRate": <recorded seconds per wall second, 0 = none>,
     "growChannels": [<channel index>, ...]}
(times in seconds since 1970, periods in time order). With a growRate the
recorder keeps recording on the growChannels (all when not given): each
id's last period there is followed by a Normal
period from its end that grows while the emulator runs, which the period,
calendar and timeline views include (the timeline lists it when it
overlaps the asked range).
"""

import datetime
import json
import re
import time

from cgi_system import ng_reply
from httpcore import Reply

TYPES = ["Normal", "MotionDetection", "AlarmInput", "Manual", "VideoAnalysis", "ObjectDetection.Person"]
EPOCH = datetime.datetime(1970, 1, 1, tzinfo=datetime.timezone.utc)


def add_arguments(parser):
    parser.add_argument("--rec-channels", type=int, default=4)
    parser.add_argument("--rec-start", default="2024-05-01T00:00:00Z")
    parser.add_argument("--rec-days", type=int, default=2)
    parser.add_argument("--rec-interval", type=int, default=300, help="seconds between period starts")
    parser.add_argument("--rec-duration", type=int, default=240, help="seconds each period lasts")
    parser.add_argument("--rec-ids", default="0", help="overlapped ids, comma-separated")
    parser.add_argument("--rec-seed", type=int, default=0)
    parser.add_argument("--rec-page-limit", type=int, default=5000)
    parser.add_argument("--rec-file", help="JSON file of the recordings (see the module's text)")
    parser.add_argument("--rec-search-period", action="store_true",
                        help="attributes.xml declares SearchPeriod and the recording search limits")


def parse_iso(text):
    """Seconds since 1970 of "yyyy-mm-ddThh:mm:ssZ"; None when unreadable."""
    match = re.fullmatch(r"(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.\d+)?Z", text or "")
    if not match:
        return None
    try:
        moment = datetime.datetime(*[int(g) for g in match.groups()], tzinfo=datetime.timezone.utc)
    except ValueError:
        return None
    return int((moment - EPOCH).total_seconds())


def iso(seconds):
    return (EPOCH + datetime.timedelta(seconds=seconds)).strftime("%Y-%m-%dT%H:%M:%SZ")


class Fixture:
    def __init__(self, options):
        self.channels = options.rec_channels
        self.start = parse_iso(options.rec_start)
        self.interval = options.rec_interval
        self.duration = options.rec_duration
        self.count = options.rec_days * 86400 // self.interval
        self.ids = [int(x) for x in options.rec_ids.split(",") if x.strip()]
        self.seed = options.rec_seed
        self.page_limit = options.rec_page_limit

    def step(self, position):
        return position + 1

    def periods(self, channel, position, first, last):
        """(k, start, end) of the id at `position` whose start lies in [first, last]."""
        step = self.step(position)
        if self.count <= 0 or last < first:
            return
        k_lo = max(0, -(-(first - self.start) // self.interval))
        k_hi = min(self.count - 1, (last - self.start) // self.interval)
        k = k_lo + (-k_lo) % step
        while k <= k_hi:
            begin = self.start + k * self.interval
            yield k, begin, begin + self.duration
            k += step

    def type_of(self, channel, k):
        return TYPES[(k * 7 + channel + self.seed) % len(TYPES)]

    def first_start(self):
        return self.start

    def last_end(self):
        return self.start + (self.count - 1) * self.interval + self.duration


class FileFixture:
    """The recordings of a --rec-file. Period k of position p is numbered
    p * SPAN + index, so that type_of finds it again."""

    SPAN = 10 ** 7

    def __init__(self, options):
        with open(options.rec_file, encoding="utf-8") as source:
            data = json.load(source)
        self.lists = {}
        self.ids = []
        for channel, entry in data.get("channels", {}).items():
            for overlapped in entry.get("ids", []):
                if overlapped not in self.ids:
                    self.ids.append(overlapped)
            for overlapped, periods in entry.get("periods", {}).items():
                self.lists[(int(channel), int(overlapped))] = [(int(a), int(b), str(t)) for a, b, t in periods]
        self.channels = max([c for c, _ in self.lists] + [options.rec_channels - 1]) + 1
        self.grow_rate = float(data.get("growRate", 0))
        self.grow_channels = data.get("growChannels")
        self.started = time.monotonic()
        self.duration = max([b - a for periods in self.lists.values() for a, b, _ in periods] + [0])
        self.count = sum(len(periods) for periods in self.lists.values())
        self.page_limit = options.rec_page_limit

    def grown(self):
        return int((time.monotonic() - self.started) * self.grow_rate)

    def grows(self, channel):
        return self.grow_channels is None or channel in self.grow_channels

    def all_periods(self, channel, position):
        if position >= len(self.ids):
            return []
        periods = list(self.lists.get((channel, self.ids[position]), []))
        grown = self.grown() if self.grows(channel) else 0
        if periods and grown > 0:
            end = periods[-1][1]
            periods.append((end, end + grown, "Normal"))
        return periods

    def periods(self, channel, position, first, last):
        periods = self.all_periods(channel, position)
        for index, (begin, end, _) in enumerate(periods):
            tail = index == len(periods) - 1 and self.grows(channel) and self.grown() > 0
            if first <= begin <= last or (tail and begin <= last and end >= first):
                yield position * self.SPAN + index, begin, end

    def type_of(self, channel, k):
        periods = self.all_periods(channel, k // self.SPAN)
        index = k % self.SPAN
        return periods[index][2] if index < len(periods) else "Normal"

    def _every(self):
        for channel in range(self.channels):
            for position in range(len(self.ids)):
                yield from self.all_periods(channel, position)

    def first_start(self):
        return min([a for a, _, _ in self._every()] or [0])

    def last_end(self):
        return max([b for _, b, _ in self._every()] or [0])


def channel_list(query, fixture):
    text = query.get("ChannelIDList")
    if text is None or text == "":
        return list(range(fixture.channels))
    out = []
    for piece in text.split(","):
        if not re.fullmatch(r"\d+", piece) or int(piece) >= fixture.channels:
            return None
        out.append(int(piece))
    return out


def calendar(query, fixture):
    month = query.get("Month", "")
    match = re.fullmatch(r"(\d{4})-(\d{2})", month)
    if not match or not 1 <= int(match.group(2)) <= 12:
        return ng_reply(600, "Invalid Month")
    year, mon = int(match.group(1)), int(match.group(2))
    first = datetime.datetime(year, mon, 1, tzinfo=datetime.timezone.utc)
    following = datetime.datetime(year + mon // 12, mon % 12 + 1, 1, tzinfo=datetime.timezone.utc)
    days = (following - first).days
    lo = int((first - EPOCH).total_seconds())
    channels = channel_list(query, fixture)
    if channels is None:
        return ng_reply(600, "Invalid ChannelIDList")
    union = [False] * days
    lines = []
    per_channel = []
    for channel in channels:
        marks = [False] * days
        for position in range(len(fixture.ids) if isinstance(fixture, FileFixture) else 1):
            for _, begin, _ in fixture.periods(channel, position, lo, lo + days * 86400 - 1):
                if begin >= lo:
                    marks[(begin - lo) // 86400] = True
        union = [a or b for a, b in zip(union, marks)]
        per_channel.append((channel, marks))
    lines.append("Result=" + "".join("1" if m else "0" for m in union))
    if query.get("IgnoreChannelBasedResults") != "True":
        for channel, marks in per_channel:
            lines.append("Channel.%d.Result=%s" % (channel, "".join("1" if m else "0" for m in marks)))
    return Reply(200, "\r\n".join(lines) + "\r\n")


def overlapped(query, fixture):
    lo, hi = parse_iso(query.get("FromDate")), parse_iso(query.get("ToDate"))
    if lo is None or hi is None:
        return ng_reply(600, "Invalid FromDate or ToDate")
    channels = channel_list(query, fixture)
    if channels is None:
        return ng_reply(600, "Invalid ChannelIDList")
    found = []
    lines = []
    for channel in channels:
        ids = [i for p, i in enumerate(fixture.ids)
               if next(fixture.periods(channel, p, lo - fixture.duration, hi), None) is not None]
        lines.append("Channel.%d.OverlappedIDList=%s" % (channel, ",".join(str(i) for i in ids)))
        found += [i for i in ids if i not in found]
    return Reply(200, "\r\n".join(["OverlappedIDList=" + ",".join(str(i) for i in found)] + lines) + "\r\n")


def recording_period(query, fixture):
    if query.get("ResultsInUTC") != "True":
        return ng_reply(600, "ResultsInUTC")
    if fixture.count <= 0:
        return Reply(200, "StartTime=\r\nEndTime=\r\n")
    return Reply(200, "StartTime=%s\r\nEndTime=%s\r\n" % (iso(fixture.first_start()), iso(fixture.last_end())))


def timeline(query, fixture):
    lo, hi = parse_iso(query.get("FromDate")), parse_iso(query.get("ToDate"))
    if lo is None or hi is None:
        return ng_reply(600, "Invalid FromDate or ToDate")
    if query.get("Type") != "All":
        return ng_reply(600, "Invalid Type")
    channels = channel_list(query, fixture)
    if channels is None:
        return ng_reply(600, "Invalid ChannelIDList")
    wanted = query.get("OverlappedID")
    if wanted is None:
        position = 0
    elif re.fullmatch(r"-?\d+", wanted) and int(wanted) in fixture.ids:
        position = fixture.ids.index(int(wanted))
    else:
        return Reply(200, "")
    lines = []
    left = fixture.page_limit
    for channel in channels:
        index = 0
        for k, begin, end in fixture.periods(channel, position, lo, hi):
            if left <= 0:
                break
            key = "Channel.%d.Result.%d." % (channel, index)
            lines.append(key + "StartTime=" + iso(begin))
            lines.append(key + "EndTime=" + iso(end))
            lines.append(key + "Type=" + fixture.type_of(channel, k))
            index += 1
            left -= 1
    return Reply(200, "\r\n".join(lines) + ("\r\n" if lines else ""))


VIEWS = {"calendarsearch": calendar, "overlapped": overlapped,
         "searchrecordingperiod": recording_period, "timeline": timeline}


def register(router, options):
    path = "/vlk-cgi/recording.cgi"
    previous = router.routes.get(path)
    fixture = FileFixture(options) if getattr(options, "rec_file", None) else Fixture(options)
    handlers = getattr(router, "recording_handlers", None)

    async def handle(request):
        submenu = request.query.get("msubmenu")
        view = VIEWS.get(submenu)
        if view is None and handlers:
            view = handlers.get(submenu)
        if view is None or request.query.get("action") not in ("view", "control", "add", "update", "remove"):
            if previous is not None:
                return await previous(request)
            return ng_reply(608, "Unknown submenu")
        request.journal["recording"] = submenu
        return view(request.query, fixture)

    router.add(path, handle)
