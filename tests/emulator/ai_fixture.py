"""The seeded AI search fixture (--ai-seed): N results per search whose
attributes mix the values the attribute filters offer, each with a
Resolution of its own and an ImageURL that names it, and the best-shot JPEG
of that resolution served at the URL.

Some values never occur, so a client that offers only the values present
can be told from one that offers all: no Green, Yellow, Orange or Purple
tops, no "Middle" age, no motorcycles or bicycles. OCR results read plates
such as "AB123"; results 0 and 1 are always "AB123" and "12CD34" (a
contains-"12" filter keeps both, a "12*" wildcard only the second).
Results are one every 7 to 13 seconds from 2024-05-01 00:00:00, oldest
first."""

import random

import flat_jpeg

BASE = 1714521600  # 2024-05-01T00:00:00Z
RESOLUTIONS = ["640x360", "480x360", "320x240"]
TOP_COLOURS = ["Red", "Blue", "Black", "White"]
BOTTOM_COLOURS = ["Gray", "Black", "Blue"]
VEHICLE_TYPES = ["Car", "Bus", "Truck"]
VEHICLE_COLOURS = ["Red", "White", "Black", "Gray"]
AGES = ["Young", "Adult", "Senior"]
FIXED_PLATES = ["AB123", "12CD34"]


def _attributes(rng, class_type):
    if class_type == "Vehicle":
        return {"Vehicle": {"Type": [rng.choice(VEHICLE_TYPES)], "ColorString": [rng.choice(VEHICLE_COLOURS)]}}
    if class_type == "Face":
        return {"Face": {"Gender": [rng.choice(["Male", "Female"])], "AgeType": [rng.choice(AGES)], "Hat": ["No"],
                         "Opticals": [rng.choice(["Wear", "No"])], "Mask": [rng.choice(["Wear", "No"])]}}
    return {"Person": {"Gender": [rng.choice(["Male", "Female"])],
                       "Clothing": {"Tops": {"ColorString": [rng.choice(TOP_COLOURS)]},
                                    "Bottoms": {"ColorString": [rng.choice(BOTTOM_COLOURS)]}},
                       "Belonging": {"Bag": [rng.choice(["Wear", "No"])]}}}


def _plate(rng, index):
    if index < len(FIXED_PLATES):
        return FIXED_PLATES[index]
    letters = "".join(rng.choice("CDEFGHJKLMNPRSTVWXYZ") for _ in range(2))
    return letters + "".join(rng.choice("3456789") for _ in range(3))


def make_hits(seed, kind, class_type, count, iso, resolution=None):
    """`count` results of an AI ("ai") or OCR ("ocr") search; `iso` formats
    seconds since 1970; `resolution` (a text) replaces every result's own."""
    rng = random.Random("%s/%s/%s" % (seed, kind, class_type))
    hits = []
    moment = BASE
    for i in range(count):
        moment += rng.randint(7, 13)
        own = rng.choice(RESOLUTIONS)
        width, height = own.split("x")
        hit = {"DateTime": iso(moment), "Channel": i % 4,
               "ImageURL": "/vlk-cgi/ai.cgi?msubmenu=bestshot&action=view&Kind=%s&Index=%d&Width=%s&Height=%s"
                           % (kind, i, width, height),
               "Resolution": resolution or own, "ObjectID": 1000 + i, "BkID": "ai-%d" % i}
        if kind == "ocr":
            hit["Text"] = _plate(rng, i)
        else:
            hit["Attributes"] = _attributes(rng, class_type)
        hits.append(hit)
    return hits


def _side(text):
    return int(text) if text and text.isdigit() and len(text) <= 4 else 0


def bestshot_jpeg(name, query):
    """The JPEG of the Width x Height the URL names (None when it names
    none), a grey pattern of its own per result."""
    width, height = _side(query.get("Width")), _side(query.get("Height"))
    if not width or not height:
        return None
    shade = sum(name.encode()) % 120
    return flat_jpeg.encode(width, height, name, lambda bx, by: 40 + (shade + bx * 3 + by * 5) % 180)
