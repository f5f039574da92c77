"""The long device searches: recording.cgi eventsearch, smartsearch and
metadata (the text/POS search), and ai.cgi metaattributesearch and ocrsearch
(JSON replies; the text search's results are name=value lines), and the
best-shot JPEGs at the ImageURLs they hand out (Index=empty: an empty JPEG
body).

    control  Mode=Start   -> {"SearchToken": ..., "TotalCount": n}
    view     Type=Status  -> {"Status": "Running"|"Completed", "TotalCount": n}
    view     Type=Results -> the page from ResultFromIndex (1-based) of at
                             most MaxResults hits (AI/OCR: capped by the
                             declared limit), {"Status", "TotalCount",
                             "Results": [...]}
    control  Mode=Cancel  -> {"Response": "Success"} (event search only)

Hits come from a seeded fixture: --event-hits per overlapped id, --ai-hits
per AI or OCR search, --smart-hits per smart search (one every 10 s from
FromDate, types Motion, Enter, Exit, Pass in turn, spread over two channel
entries), --text-hits per text search (receipts of the asked till, one a
minute from FromDate, "Result.<n>.<attribute>" lines, PlayTime in seconds since the epoch; the receipt text in
--text-encoding, EUC-KR by default, and holding the keyword). Tokens contain "+" and "/", so a token sent back
un-encoded, or encoded twice, is not found (NG 600).

Knobs, read per request from the "search" object of the --fault-file:
"runningPolls" N (status "Running" N times first), "totalOffset" K
(TotalCount off by K from what is sent), "emptyPages" (pages without
hits), "failJson" "<view>" (that exchange, "start", "status" or
"results", answers JSON Fail 702), "oversized" (results padded past
8 MiB), "resolution" (the Resolution text of every AI/OCR hit), "badResolutions" [i, ...]
(hit numbers, from 0, whose Resolution cannot be read), "textSkip" [n, ...]
(hit numbers whose lines the text results leave out), "textTotal" (the
TotalResultsFound text the text results announce). Journal:
"search" = {"kind", "token", "open": tokens not released, "query": every
key of a start request}; "resultFromIndex" of each AI/OCR results page.

With --ai-seed the AI and OCR hits come from ai_fixture.py (mixed attributes,
each ImageURL a JPEG of its hit's Resolution). Best shots: journal
"bestshot" (its name) and "bestshotInFlight" (best-shot requests under way
at this device, this one included); knobs "snapshotDelayMs" (every best
shot late), "failSnapshots" / "emptySnapshots" [Index, ...] (HTTP 500, or an
empty JPEG body), "delayPages" / "failPages" [ResultFromIndex, ...] with
"pageDelayMs" (that AI/OCR results page late, or JSON Fail).
"""

import asyncio
import datetime
import json

import ai_fixture
from cgi_faults import read_faults
from cgi_system import ng_reply
from httpcore import Reply

EPOCH = datetime.datetime(1970, 1, 1, tzinfo=datetime.timezone.utc)
EVENT_TYPES = ["MotionDetection", "AlarmInput", "VideoAnalysis", "Tampering"]


def add_arguments(parser):
    parser.add_argument("--event-hits", type=int, default=250, help="event search hits per overlapped id")
    parser.add_argument("--ai-hits", type=int, default=250, help="hits of every AI or OCR search")
    parser.add_argument("--event-max-results", type=int, default=100)
    parser.add_argument("--ai-max-results", type=int, default=40)
    parser.add_argument("--ocr-max-results", type=int, default=40)
    parser.add_argument("--ai-search-types", default="",
                        help="AI searches every channel declares, as attributes.cgi lists them "
                             "(\"PersonSearch,FaceSearch,VehicleSearch,OCRSearch\"); none when empty")
    parser.add_argument("--ai-seed", default=None,
                        help="AI and OCR hits from the seeded fixture (ai_fixture.py): mixed attributes, "
                             "best shots as JPEGs of their Resolution")
    parser.add_argument("--smart-hits", type=int, default=12)
    parser.add_argument("--text-hits", type=int, default=3)
    parser.add_argument("--text-encoding", default="EUC-KR")


def iso(seconds, millis=0):
    text = (EPOCH + datetime.timedelta(seconds=seconds)).strftime("%Y-%m-%dT%H:%M:%S")
    return text + (".%03dZ" % millis if millis else "Z")


def parse_iso(text):
    """Seconds since 1970 of "yyyy-mm-ddThh:mm:ssZ"; None when unreadable."""
    try:
        moment = datetime.datetime.strptime(text or "", "%Y-%m-%dT%H:%M:%SZ")
    except ValueError:
        return None
    return int(moment.replace(tzinfo=datetime.timezone.utc).timestamp())


def json_reply(value):
    return Reply(200, json.dumps(value), content_type="application/json")


def fail_reply():
    return json_reply({"Response": "Fail", "Error": {"Code": 702, "Details": "search failed"}})


def tiny_jpeg(text):
    data = text.encode("utf-8")
    return b"\xff\xd8\xff\xfe" + bytes([(len(data) + 2) >> 8, (len(data) + 2) & 0xff]) + data + b"\xff\xd9"


class Searches:
    def __init__(self, options):
        self.options = options
        self.tokens = {}
        self.counter = 0

    def knobs(self):
        return read_faults(getattr(self.options, "fault_file", None)).get("search") or {}

    def start(self, kind, request, hits):
        self.counter += 1
        token = "%s+%d/%d" % (kind, self.counter, len(self.tokens))
        self.tokens[token] = {"kind": kind, "hits": hits, "polls": int(self.knobs().get("runningPolls", 0)),
                              "open": True}
        return token

    def journal(self, request, kind, token):
        request.journal["search"] = {"kind": kind, "token": token,
                                     "open": sorted(t for t, s in self.tokens.items() if s["open"])}

    def handle(self, request, kind, make_hits, limit, results=None):
        query = request.query
        action = query.get("action")
        knobs = self.knobs()
        fail = knobs.get("failJson")
        if action == "control" and query.get("Mode") == "Start":
            if fail == "start":
                return fail_reply()
            if not query.get("FromDate") or not query.get("ToDate"):
                return ng_reply(600, "Invalid FromDate or ToDate")
            hits = make_hits(query)
            token = self.start(kind, request, hits)
            self.journal(request, kind, token)
            request.journal["search"]["query"] = dict(query)
            return json_reply({"SearchToken": token, "TotalCount": len(hits) + int(knobs.get("totalOffset", 0))})
        token = query.get("SearchToken", "")
        search = self.tokens.get(token)
        self.journal(request, kind, token)
        if search is None or search["kind"] != kind:
            return ng_reply(600, "Invalid SearchToken")
        if action == "control" and query.get("Mode") == "Cancel":
            search["open"] = False
            self.journal(request, kind, token)
            return json_reply({"Response": "Success"})
        if action != "view":
            return ng_reply(600, "Invalid action")
        total = len(search["hits"]) + int(knobs.get("totalOffset", 0))
        view_type = query.get("Type")
        if view_type == "Status":
            if fail == "status":
                return fail_reply()
            if search["polls"] > 0:
                search["polls"] -= 1
                return json_reply({"Status": "Running", "TotalCount": total})
            return json_reply({"Status": "Completed", "TotalCount": total})
        if view_type != "Results":
            return ng_reply(600, "Invalid Type")
        if fail == "results":
            return fail_reply()
        if results is not None:
            return results(search, total, knobs)
        try:
            first = int(query.get("ResultFromIndex", "1"))
            count = int(query.get("MaxResults", "0") or "0")
        except ValueError:
            return ng_reply(600, "Invalid ResultFromIndex or MaxResults")
        if limit:
            count = min(count, limit)
        page = [] if knobs.get("emptyPages") else search["hits"][max(first - 1, 0):max(first - 1, 0) + max(count, 0)]
        body = {"Status": "Completed", "TotalCount": total, "Results": page}
        if knobs.get("oversized"):
            body["Padding"] = "x" * (9 << 20)
        return json_reply(body)


def register(router, options):
    searches = Searches(options)
    recording_path = "/vlk-cgi/recording.cgi"
    previous_recording = router.routes.get(recording_path)

    def event_hits(query):
        overlapped = query.get("OverlappedID", "-1")
        base = 1714521600  # 2024-05-01T00:00:00Z
        hits = []
        for i in range(options.event_hits):
            hits.append({"StartDateTime": iso(base + i * 60), "EndDateTime": iso(base + i * 60 + 30, 500),
                         "Channel": i % 4, "OverlapId": int(overlapped) if overlapped.lstrip("-").isdigit() else -1,
                         "EventType": EVENT_TYPES[i % len(EVENT_TYPES)], "BkID": "bk-%s-%d" % (overlapped, i)})
        return hits

    def smart_hits(query):
        base = parse_iso(query.get("FromDate")) or 1714521600
        kinds = ["Motion", "Enter", "Exit", "Pass"]
        return [{"Result": i, "EventTime": iso(base + i * 10, 250 if i % 2 else 0), "EventType": kinds[i % 4],
                 "Channel": i % 2} for i in range(options.smart_hits)]

    def smart_results(search, total, knobs):
        entries = {}
        for hit in search["hits"]:
            entries.setdefault(hit["Channel"], []).append(
                {"Result": hit["Result"], "EventTime": hit["EventTime"], "EventType": hit["EventType"]})
        body = {"Status": "Completed", "TotalCount": total,
                "SmartSearchResults": [{"Channel": c, "Results": r} for c, r in sorted(entries.items())]}
        return json_reply(body)

    def text_hits(query):
        base = parse_iso(query.get("FromDate")) or 1714521600
        till = query.get("DeviceIDList", "0")
        keyword = query.get("Keyword", "")
        hits = []
        for i in range(options.text_hits):
            receipt = "영수증 %d 김밥 3500원 %s" % (i + 1, keyword)
            hits.append({"DeviceID": till, "Date": iso(base + i * 60), "PlayTime": str(base + i * 60),
                         "ChannelIDList": "0", "KeywordsMatched": keyword, "TextData": receipt})
        return hits

    def text_results(search, total, knobs):
        hits = search["hits"]
        skip = set(knobs.get("textSkip") or [])
        lines = [b"SearchTokenExpirytime=60", b"TotalResultsFound=" + str(knobs.get("textTotal", len(hits))).encode(),
                 b"TotalCount=%d" % total, b"IntervalFrom=0", b"IntervalTo=0"]
        for n, hit in enumerate(hits, 1):
            if n in skip:
                continue
            for key in ("DeviceID", "Date", "PlayTime", "ChannelIDList", "KeywordsMatched", "TextData"):
                value = hit[key]
                data = value.encode(options.text_encoding) if key == "TextData" else value.encode("utf-8")
                lines.append(b"Result.%d.%s=" % (n, key.encode()) + data)
        return Reply(200, b"\r\n".join(lines) + b"\r\n")

    async def recording(request):
        submenu = request.query.get("msubmenu")
        if submenu == "eventsearch":
            return searches.handle(request, "event", event_hits, 0)
        if submenu == "smartsearch":
            return searches.handle(request, "smart", smart_hits, 0, smart_results)
        if submenu == "metadata":
            return searches.handle(request, "text", text_hits, 0, text_results)
        if previous_recording is not None:
            return await previous_recording(request)
        return ng_reply(608, "Unknown submenu")

    router.add(recording_path, recording)

    def ai_hits(kind):
        def make(query):
            base = 1714521600
            knobs = searches.knobs()
            if options.ai_seed is not None:
                return unreadable(ai_fixture.make_hits(options.ai_seed, kind, query.get("ClassType", "Person"),
                                                       options.ai_hits, iso, knobs.get("resolution")), knobs)
            resolution = knobs.get("resolution", "1920x1080")
            hits = []
            for i in range(options.ai_hits):
                hit = {"DateTime": iso(base + i * 10), "Channel": i % 4,
                       "ImageURL": "/vlk-cgi/ai.cgi?msubmenu=bestshot&action=view&Kind=%s&Index=%d" % (kind, i),
                       "Resolution": resolution, "ObjectID": 1000 + i, "BkID": "ai-%d" % i}
                if kind == "ocr":
                    hit["Text"] = "PLATE%03d" % i
                elif query.get("ClassType") == "Vehicle":
                    hit["Attributes"] = {"Vehicle": {"Type": ["Car"], "ColorString": ["Red", "Black"]}}
                elif query.get("ClassType") == "Face":
                    hit["Attributes"] = {"Face": {"Gender": ["Male"], "AgeType": ["Adult"], "Hat": ["No"],
                                                  "Opticals": ["Glasses"], "Mask": ["No"]}}
                else:
                    hit["Attributes"] = {"Person": {"Gender": ["Female"],
                                                    "Clothing": {"Tops": {"ColorString": ["Blue"]},
                                                                 "Bottoms": {"ColorString": ["Gray"]}},
                                                    "Belonging": {"Bag": ["Yes"]}}}
                hits.append(hit)
            return unreadable(hits, knobs)
        return make

    def unreadable(hits, knobs):
        for index in knobs.get("badResolutions", []):
            if 0 <= index < len(hits):
                hits[index]["Resolution"] = "1920xabc"
        return hits

    in_flight = [0]

    async def bestshot(request):
        knobs = searches.knobs()
        index = request.query.get("Index", "")
        name = "bestshot-%s-%s" % (request.query.get("Kind", ""), index)
        in_flight[0] += 1
        request.journal["bestshot"] = name
        request.journal["bestshotInFlight"] = in_flight[0]
        try:
            delay = int(knobs.get("snapshotDelayMs", 0))
            if delay > 0:
                await asyncio.sleep(delay / 1000.0)
        finally:
            in_flight[0] -= 1
        if index in [str(n) for n in knobs.get("failSnapshots") or []]:
            return Reply(500, b"snapshot failed")
        if index == "empty" or index in [str(n) for n in knobs.get("emptySnapshots") or []]:
            return Reply(200, b"", content_type="image/jpeg")
        if options.ai_seed is not None:
            picture = ai_fixture.bestshot_jpeg(name, request.query)
            if picture is not None:
                return Reply(200, picture, content_type="image/jpeg")
        return Reply(200, tiny_jpeg(name), content_type="image/jpeg")

    async def paged(request, kind, limit):
        # The fault file's "delayPages" / "failPages": ResultFromIndex values
        # whose results page is late by "pageDelayMs" or answers JSON Fail.
        knobs = searches.knobs()
        first = request.query.get("ResultFromIndex")
        if request.query.get("Type") == "Results" and first is not None:
            request.journal["resultFromIndex"] = first
            if first in [str(n) for n in knobs.get("delayPages") or []]:
                await asyncio.sleep(int(knobs.get("pageDelayMs", 1000)) / 1000.0)
            if first in [str(n) for n in knobs.get("failPages") or []]:
                searches.journal(request, kind, request.query.get("SearchToken", ""))
                return fail_reply()
        return searches.handle(request, kind, ai_hits(kind), limit)

    async def ai(request):
        submenu = request.query.get("msubmenu")
        if submenu == "metaattributesearch":
            return await paged(request, "ai", options.ai_max_results)
        if submenu == "ocrsearch":
            return await paged(request, "ocr", options.ocr_max_results)
        if submenu == "bestshot" and request.query.get("action") == "view":
            return await bestshot(request)
        return ng_reply(608, "Unknown submenu")

    router.add("/vlk-cgi/ai.cgi", ai)
