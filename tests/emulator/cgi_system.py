"""system.cgi: device information, firmware upload, configuration backup
and restore."""

import base64
import hashlib
import re
import urllib.parse

from httpcore import Reply

DEVICE_INFO = [
    ("Model", "XNV-EMU1"),
    ("SerialNumber", "EMU0000001"),
    ("FirmwareVersion", "2.10.00_20240101"),
    ("BuildDate", "2024-01-01"),
    ("WebURL", ""),
    ("DeviceType", "NWC"),
    ("ConnectedMACAddress", "00:09:18:AA:BB:CC"),
    ("ISPVersion", "1.00"),
    ("FirmwareGroup", "EMU"),
    ("CGIVersion", "2.5.12"),
    ("OpenSDKVersion", "2.40"),
    ("PasswordStrength", "Strong"),
    ("DeviceName", "Emulated Camera"),
]


def ng_reply(code, details):
    # The devices' error reply: "NG", then the code, then the details.
    text = "NG\r\nError Code : %d\r\nError Details\r\n%s\r\n" % (code, details)
    return Reply(200, text)


def device_info(request):
    if request.query.get("action") != "view":
        return ng_reply(600, "Invalid action")
    if "application/json" in (request.header("Accept") or ""):
        import json
        return Reply(200, json.dumps(dict(DEVICE_INFO)), content_type="application/json")
    body = "".join("%s=%s\r\n" % (k, v) for k, v in DEVICE_INFO)
    return Reply(200, body)


def multipart_file(request):
    """Reads the one file of a multipart/form-data upload."""
    content_type = request.header("Content-Type") or ""
    match = re.search(r"boundary=(.+)$", content_type)
    if not match:
        return None
    boundary = b"--" + match.group(1).strip().encode("latin-1")
    body = request.body
    if not body.startswith(boundary + b"\r\n"):
        return None
    header_end = body.find(b"\r\n\r\n")
    closing = b"\r\n" + boundary + b"--\r\n"
    if header_end < 0 or not body.endswith(closing):
        return None
    part_header = body[len(boundary) + 2:header_end].decode("latin-1")
    content = body[header_end + 4:len(body) - len(closing)]
    name = re.search(r'filename="([^"]*)"', part_header)
    return {"fileName": name.group(1) if name else "", "fileLength": len(content),
            "fileSha256": hashlib.sha256(content).hexdigest()}


def firmware_update(request):
    if request.method != "POST":
        return ng_reply(600, "POST required")
    info = multipart_file(request)
    if info is None:
        return ng_reply(600, "Bad upload")
    request.journal["upload"] = info
    return Reply(200, "OK\r\n")


def form_value(request):
    """Percent-decodes a form body and reads it as Base64."""
    text = urllib.parse.unquote_to_bytes(request.body.decode("latin-1"))
    request.journal["formDecoded"] = text.decode("latin-1")
    return text


def config_backup(request):
    if request.method != "POST":
        return ng_reply(600, "POST required")
    key = base64.b64decode(form_value(request) or b"")
    request.journal["backupKey"] = key.decode("latin-1")
    data = b"CONFIG-BACKUP:" + key + bytes(range(256)) * 8
    return Reply(200, data, content_type="application/octet-stream")


def config_restore(request):
    if request.method != "POST":
        return ng_reply(600, "POST required")
    text = form_value(request).decode("latin-1")
    match = re.fullmatch(r"<DecryptionKey>(.*)<DecryptionKey><ConfigFile>(.*)</ConfigFile>", text, re.S)
    if not match:
        return ng_reply(600, "Bad restore body")
    request.journal["restoreKey"] = base64.b64decode(match.group(1)).decode("latin-1")
    request.journal["restoreFileSha256"] = hashlib.sha256(base64.b64decode(match.group(2))).hexdigest()
    return Reply(200, "OK\r\n")


SUBMENUS = {
    "deviceinfo": device_info,
    "firmwareupdate": firmware_update,
    "configbackup": config_backup,
    "configrestore": config_restore,
}


async def handle(request):
    handler = SUBMENUS.get(request.query.get("msubmenu", ""))
    if handler is None:
        return ng_reply(608, "Unknown submenu")
    return handler(request)


def register(router, options):
    router.add("/vlk-cgi/system.cgi", handle)
