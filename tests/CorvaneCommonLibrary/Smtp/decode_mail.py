"""Oracle for the client tests: prints a stored message as JSON with the
headers decoded and the text body, using Python's own e-mail parser."""
import json
import sys
from email import policy
from email.parser import BytesParser

with open(sys.argv[1], "rb") as f:
    raw = f.read()
msg = BytesParser(policy=policy.default).parsebytes(raw)
body = msg.get_body(preferencelist=("plain",))
print(json.dumps({
    "from": str(msg["from"]),
    "from_address": msg["from"].addresses[0].addr_spec,
    "from_name": msg["from"].addresses[0].display_name,
    "to": [a.addr_spec for a in msg["to"].addresses],
    "subject": str(msg["subject"]),
    "body": body.get_content().replace("\r\n", "\n") if body is not None else None,
    "bare_lf": b"\n" in raw.replace(b"\r\n", b""),
    "max_line": max(len(line) for line in raw.split(b"\r\n")),
}))
