"""system.cgi configuration backup and restore and the storage summary, in
front of the module that served system.cgi before.

Backup: GET (no password) or POST with the password as the form body and
IsEncryptionKeyEncrypted=True (a POST without that key goes to the module
before); the key is RSA-decrypted with --rsa-key when it decrypts, else
taken as sent. The reply is the configuration file (application/octet-stream),
which never holds the key in clear: with --config-file the bytes of that
file, whatever the key; otherwise made from the key's digest. Journal:
"backupKey", "backupKeyEncrypted", "servedSha256".

Restore: POST whose form body is the file alone (no password) or the
"<DecryptionKey>...<DecryptionKey><ConfigFile>...</ConfigFile>" form.
Journal: "restoreKey", "restoreKeyEncrypted", "restoreFileSha256".

Storage: two storages, the second failed."""

import base64
import hashlib
import re
import urllib.parse

from cgi_security import form_bytes, rsa_decrypt
from cgi_system import ng_reply
from httpcore import Reply

STORAGE = ("Storage.0.UsedSpace=100\r\nStorage.0.TotalSpace=1000\r\nStorage.0.Status=Normal\r\n"
           "Storage.1.UsedSpace=50\r\nStorage.1.TotalSpace=500\r\nStorage.1.Status=Fail\r\n")


def form_text(request):
    return urllib.parse.unquote_to_bytes(request.body.decode("latin-1")).decode("latin-1")


def add_arguments(parser):
    parser.add_argument("--config-file", help="the configuration a backup serves (default: made from the key)")


def register(router, options):
    path = "/vlk-cgi/system.cgi"
    previous = router.routes.get(path)

    def key_of(cipher_or_plain, encrypted_flag):
        plain = rsa_decrypt(options, cipher_or_plain) if encrypted_flag else None
        if plain is not None:
            return plain.decode("latin-1"), True
        return cipher_or_plain.decode("latin-1"), False

    def backup(request):
        key = ""
        if request.method == "POST":
            key, encrypted = key_of(form_bytes(request), request.query.get("IsEncryptionKeyEncrypted") == "True")
            request.journal["backupKeyEncrypted"] = encrypted
        request.journal["backupKey"] = key
        # The file never holds the key in clear (clients log reply prefixes).
        if getattr(options, "config_file", None):
            with open(options.config_file, "rb") as f:
                data = f.read()
        else:
            data = b"CONFIG-BACKUP:" + hashlib.sha256(key.encode("latin-1")).digest() + bytes(range(256)) * 8
        request.journal["servedSha256"] = hashlib.sha256(data).hexdigest()
        return Reply(200, data, content_type="application/octet-stream")

    def restore(request):
        if request.method != "POST":
            return ng_reply(600, "POST required")
        text = form_text(request)
        match = re.fullmatch(r"<DecryptionKey>(.*)<DecryptionKey><ConfigFile>(.*)</ConfigFile>", text, re.S)
        if match:
            key, encrypted = key_of(base64.b64decode(match.group(1)),
                                    request.query.get("IsDecryptionKeyEncrypted") == "True")
            request.journal["restoreKey"] = key
            request.journal["restoreKeyEncrypted"] = encrypted
            data = base64.b64decode(match.group(2))
        else:
            data = base64.b64decode(text)
        request.journal["restoreFileSha256"] = hashlib.sha256(data).hexdigest()
        return Reply(200, "OK\r\n")

    async def handle(request):
        submenu = request.query.get("msubmenu", "")
        action = request.query.get("action", "")
        if submenu == "configbackup" and action == "control" and (
                request.method == "GET" or "IsEncryptionKeyEncrypted" in request.query):
            return backup(request)
        if submenu == "configrestore" and action == "control":
            return restore(request)
        if submenu == "storageinfo" and action == "view":
            return Reply(200, STORAGE)
        if previous is not None:
            return await previous(request)
        return ng_reply(608, "Unknown submenu")

    router.add(path, handle)
