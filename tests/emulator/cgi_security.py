"""security.cgi: the device's RSA public key, its user list, the password
update of one user and the password expiry.

RSA key: --rsa-key FILE names a PEM private key the test made with the
openssl tool; the public half (PKCS#1 "RSA PUBLIC KEY") is derived from it
with the same tool at start. --rsa-mode shapes the key view:
    key     {"PublicKey": "<PEM>"}                     (default)
    none    {} (a device that hands out no key)
    fail    {"Response": "Fail", ...}
    spki    the key in the SubjectPublicKeyInfo form, which clients refuse

Users: index 0 is the emulator's --user, index 3 "operator". The update
takes an encrypted password from the POST body (form-encoded Base64, as
every form body) when the target says IsPasswordEncrypted=True, and
RSA-decrypts it with the private key; otherwise the password is the
target's Password value, sent with GET. An update with neither (a plain
password in a body, say) is refused with NG 600. Journal: "passwordUpdate"
= {"index", "userId", "encrypted", "password", "method"} with the password
recovered (the device's side of the exchange), or "decryptFailed".

With --adopt-password-update, an update of the emulator's own --user makes
the new password the one its Digest authentication asks for from then on.

Password expiry: view answers PasswordExpired=False and 3 months; set
records "passwordExpirySet" = the ExpiryDurationSettingInMonths value."""

import base64
import json
import subprocess
import urllib.parse

from cgi_system import ng_reply
from httpcore import Reply


def add_arguments(parser):
    parser.add_argument("--rsa-key", help="PEM private key of the device (made by openssl)")
    parser.add_argument("--rsa-mode", choices=["key", "none", "fail", "spki"], default="key")
    parser.add_argument("--adopt-password-update", action="store_true",
                        help="a password update of --user becomes the Digest password")


def public_key(options, form):
    if not options.rsa_key:
        return None
    flag = "-RSAPublicKey_out" if form == "pkcs1" else "-pubout"
    result = subprocess.run(["openssl", "rsa", "-in", options.rsa_key, flag], capture_output=True, check=True)
    return result.stdout.decode("ascii")


def form_bytes(request):
    """The bytes of a form-encoded Base64 body."""
    return base64.b64decode(urllib.parse.unquote_to_bytes(request.body.decode("latin-1")))


def rsa_decrypt(options, cipher):
    """The plain text of cipher bytes, or None when they do not decrypt."""
    if not options.rsa_key:
        return None
    result = subprocess.run(["openssl", "pkeyutl", "-decrypt", "-inkey", options.rsa_key,
                             "-pkeyopt", "rsa_padding_mode:pkcs1"], input=cipher, capture_output=True)
    return result.stdout if result.returncode == 0 else None


def register(router, options):
    keys = {"pkcs1": public_key(options, "pkcs1"), "spki": public_key(options, "spki")}
    users = {options.user: "0", "operator": "3"}

    def rsa(request):
        mode = options.rsa_mode
        if mode == "fail" or (mode in ("key", "spki") and keys["pkcs1"] is None):
            return Reply(200, json.dumps({"Response": "Fail", "Error": {"Code": 608, "Details": "No key"}}),
                         content_type="application/json")
        body = {} if mode == "none" else {"PublicKey": keys["spki" if mode == "spki" else "pkcs1"]}
        return Reply(200, json.dumps(body), content_type="application/json")

    def users_view(request):
        lines = ["Users.%s=%s/%s/True" % (index, user, "Administrator" if index == "0" else "Operator")
                 for user, index in users.items()]
        return Reply(200, "".join(line + "\r\n" for line in lines))

    def users_update(request):
        user = request.query.get("UserID", "")
        index = request.query.get("Index", "")
        if users.get(user) != index:
            return ng_reply(600, "No such user at that index")
        encrypted = request.query.get("IsPasswordEncrypted") == "True"
        if encrypted:
            if request.method != "POST":
                return ng_reply(600, "POST required")
            data = rsa_decrypt(options, form_bytes(request))
            if data is None:
                request.journal["decryptFailed"] = True
                return ng_reply(600, "Password does not decrypt")
            password = data.decode("latin-1")
        elif "Password" in request.query and request.method == "GET":
            password = request.query["Password"]
        else:
            return ng_reply(600, "No password")
        request.journal["passwordUpdate"] = {"index": index, "userId": user, "encrypted": encrypted,
                                             "password": password, "method": request.method}
        auth = getattr(options, "digest_auth", None)
        if options.adopt_password_update and user == options.user and auth is not None:
            auth.password = password
        return Reply(200, "OK\r\n")

    def password_expiry(request):
        if request.query.get("action") == "set":
            request.journal["passwordExpirySet"] = request.query.get("ExpiryDurationSettingInMonths")
            return Reply(200, "OK\r\n")
        return Reply(200, "PasswordExpired=False\r\nDefaultExpiryDurationSettingInMonths=3\r\n")

    async def handle(request):
        submenu = request.query.get("msubmenu", "")
        action = request.query.get("action", "")
        if submenu == "rsa" and action == "view":
            return rsa(request)
        if submenu == "users" and action == "view":
            return users_view(request)
        if submenu == "users" and action == "update":
            return users_update(request)
        if submenu == "passwordexpiry" and action in ("view", "set"):
            return password_expiry(request)
        return ng_reply(608, "Unknown submenu")

    router.add("/vlk-cgi/security.cgi", handle)
