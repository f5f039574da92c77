"""recording.cgi bookmark: bookmarks kept on the device (JSON replies).

    action=add     FromDate, ToDate, Name, Category, [SubCategory],
                   OverlappedID, ObjectID, [ChannelIDList] -> {"BkID": "..."}
    action=update  BkID, Name   -> {"Response": "Success"}
    action=remove  BkID         -> {"Response": "Success"}
    action=view    [ChannelIDList] -> {"BookmarkResults": [...]}

An unknown BkID or a missing value answers the device's JSON Fail (600).
The bookmarks live as long as the emulator process. Journal: "bookmark" =
the decoded parameters of a change.
"""

import json
import re

from httpcore import Reply


def json_reply(value):
    return Reply(200, json.dumps(value), content_type="application/json")


def fail(details):
    return json_reply({"Response": "Fail", "Error": {"Code": 600, "Details": details}})


def register(router, options):
    path = "/vlk-cgi/recording.cgi"
    previous = router.routes.get(path)
    bookmarks = []
    counter = [0]

    def channels(text):
        if not text:
            return []
        pieces = text.split(",")
        if not all(re.fullmatch(r"\d+", p) for p in pieces):
            return None
        return pieces

    def handle_bookmark(request):
        query = request.query
        action = query.get("action")
        if action == "add":
            needed = ["FromDate", "ToDate", "Name", "Category", "OverlappedID", "ObjectID"]
            if any(k not in query for k in needed):
                return fail("missing value")
            chans = channels(query.get("ChannelIDList", ""))
            if chans is None:
                return fail("Invalid ChannelIDList")
            counter[0] += 1
            entry = {"BkID": "bk%04d" % counter[0], "FromDate": query["FromDate"], "ToDate": query["ToDate"],
                     "Name": query["Name"], "Category": query["Category"],
                     "SubCategory": query.get("SubCategory", ""), "OverlappedID": int(query["OverlappedID"]),
                     "ObjectID": int(query["ObjectID"]), "ChannelIDList": chans}
            bookmarks.append(entry)
            request.journal["bookmark"] = entry
            return json_reply({"BkID": entry["BkID"]})
        if action in ("update", "remove"):
            found = [b for b in bookmarks if b["BkID"] == query.get("BkID")]
            if not found:
                return fail("Unknown BkID")
            if action == "update":
                if "Name" not in query:
                    return fail("missing Name")
                found[0]["Name"] = query["Name"]
            else:
                bookmarks.remove(found[0])
            request.journal["bookmark"] = {"action": action, "BkID": query.get("BkID"), "Name": query.get("Name")}
            return json_reply({"Response": "Success"})
        if action == "view":
            chans = channels(query.get("ChannelIDList", ""))
            if chans is None:
                return fail("Invalid ChannelIDList")
            shown = [b for b in bookmarks if not chans or set(chans) & set(b["ChannelIDList"])]
            return json_reply({"BookmarkResults": shown})
        return fail("Invalid action")

    async def handle(request):
        if request.query.get("msubmenu") == "bookmark":
            return handle_bookmark(request)
        if previous is not None:
            return await previous(request)
        return Reply(404, "Not Found\r\n")

    router.add(path, handle)
