"""Maintenance capabilities a device declares in attributes.cgi, one switch
each, and the answer of an expired password.

    --cap-backup-key     system.cgi configbackup control takes
                         IsEncryptionKeyEncrypted (backup with an encrypted key)
    --cap-restore-key    system.cgi configrestore control takes
                         IsDecryptionKeyEncrypted (restore with an encrypted key)
    --cap-password-expiry  security.cgi offers the passwordexpiry submenu
    --password-expired   the passwordexpiry view answers PasswordExpired=True

The switches add their <cgi>/<submenu>/<action>/<parameter> entries to
whatever document answers attributes.cgi (the built-in one or a
--device-fixture's attributes.xml), merged into a <cgi> of that name when
the document has one. Without a switch the document is passed on untouched.
"""

import xml.etree.ElementTree as ET

from httpcore import Reply

# switch -> (cgi, submenu, action or None, parameter or None)
ENTRIES = [
    ("cap_backup_key", ("system", "configbackup", "control", "IsEncryptionKeyEncrypted")),
    ("cap_restore_key", ("system", "configrestore", "control", "IsDecryptionKeyEncrypted")),
    ("cap_password_expiry", ("security", "passwordexpiry", "view", None)),
]


def add_arguments(parser):
    parser.add_argument("--cap-backup-key", action="store_true",
                        help="declare configuration backup with an encrypted key")
    parser.add_argument("--cap-restore-key", action="store_true",
                        help="declare configuration restore with an encrypted key")
    parser.add_argument("--cap-password-expiry", action="store_true",
                        help="declare the password expiry submenu of security.cgi")
    parser.add_argument("--password-expired", action="store_true",
                        help="the password expiry view says the password has expired")


def child(parent, tag, name):
    for node in parent.findall(tag):
        if node.get("name") == name:
            return node
    return ET.SubElement(parent, tag, {"name": name})


def declare(document, entries):
    root = ET.fromstring(document)
    cgis = root.find("cgis")
    if cgis is None:
        cgis = ET.SubElement(root, "cgis")
    for cgi, submenu, action, parameter in entries:
        node = child(child(cgis, "cgi", cgi), "submenu", submenu)
        if action:
            node = child(node, "action", action)
        if parameter:
            child(node, "parameter", parameter)
    ET.indent(root)
    return ET.tostring(root, encoding="UTF-8", xml_declaration=True)


def register(router, options):
    entries = [entry for switch, entry in ENTRIES if getattr(options, switch, False)]
    path = "/vlk-cgi/attributes.cgi"
    previous = router.routes.get(path)
    if entries and previous is not None:
        async def attributes(request):
            reply = await previous(request)
            if reply.status != 200:
                return reply
            return Reply(200, declare(reply.body, entries), content_type="text/xml")
        router.add(path, attributes)

    if getattr(options, "password_expired", False):
        security = "/vlk-cgi/security.cgi"
        previous_security = router.routes.get(security)

        async def expiry(request):
            if (request.query.get("msubmenu") == "passwordexpiry" and request.query.get("action") == "view"):
                request.journal["passwordExpiryView"] = "expired"
                return Reply(200, "PasswordExpired=True\r\nDefaultExpiryDurationSettingInMonths=3\r\n")
            return await previous_security(request)
        router.add(security, expiry)
