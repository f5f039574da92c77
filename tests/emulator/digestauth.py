"""HTTP Digest access authentication as the devices speak it (RFC 7616 and
RFC 2069): MD5 or SHA-256, qop "auth" or none, stale nonces, and the
checking of the client's response and nonce count."""

import hashlib
import os
import re

from httpcore import Reply

PARAM = re.compile(r'\s*([A-Za-z0-9_-]+)\s*=\s*("([^"]*)"|[^,]*)\s*,?')


def parse_authorization(value):
    if not value or not value.startswith("Digest "):
        return None
    params = {}
    for match in PARAM.finditer(value[7:]):
        name = match.group(1).lower()
        params[name] = match.group(3) if match.group(3) is not None else match.group(2).strip()
    return params


def hash_hex(algorithm, text):
    if algorithm.upper() == "SHA-256":
        return hashlib.sha256(text.encode("utf-8")).hexdigest()
    return hashlib.md5(text.encode("utf-8")).hexdigest()


class DigestAuth:
    def __init__(self, user, password, algorithm="MD5", qop="auth", realm="Morvax",
                 nonce_uses=0, two_challenges=False, opaque=""):
        self.user = user
        self.password = password
        self.algorithm = algorithm      # "MD5", "SHA-256" or "" (parameter omitted)
        self.qop = qop                  # "auth", "" (RFC 2069) or "auth,auth-int"
        self.realm = realm
        self.nonce_uses = nonce_uses    # 0: a nonce never goes stale
        self.two_challenges = two_challenges
        self.opaque = opaque
        self.nonces = {}                # nonce -> {"uses": n, "nc": last nc}

    def new_nonce(self):
        nonce = os.urandom(16).hex()
        self.nonces[nonce] = {"uses": 0, "nc": 0}
        return nonce

    def challenge(self, algorithm, stale=False):
        parts = ['realm="%s"' % self.realm, 'nonce="%s"' % self.new_nonce()]
        if self.qop:
            parts.append('qop="%s"' % self.qop)
        if algorithm:
            parts.append("algorithm=%s" % algorithm)
        if self.opaque:
            parts.append('opaque="%s"' % self.opaque)
        if stale:
            parts.append("stale=TRUE")
        return "Digest " + ", ".join(parts)

    def unauthorized(self, request, stale=False):
        headers = []
        if self.two_challenges:
            # Two offers in one reply: the stronger first, as devices do.
            headers.append(("WWW-Authenticate", self.challenge("SHA-256", stale)))
            headers.append(("WWW-Authenticate", self.challenge("MD5", stale)))
        else:
            headers.append(("WWW-Authenticate", self.challenge(self.algorithm, stale)))
        request.journal["authFailure"] = "stale" if stale else request.journal.get("authFailure", "missing")
        return Reply(401, "Unauthorized\r\n", headers=headers)

    def check(self, request):
        params = parse_authorization(request.header("Authorization"))
        if params is None:
            return False, self.unauthorized(request)

        def refuse(reason):
            request.journal["authFailure"] = reason
            return False, self.unauthorized(request)

        nonce = params.get("nonce", "")
        state = self.nonces.get(nonce)
        if state is None:
            return refuse("unknown nonce")
        if params.get("username") != self.user or params.get("realm") != self.realm:
            return refuse("user or realm")
        if params.get("uri") != request.target:
            return refuse("uri")
        algorithm = params.get("algorithm", "MD5") or "MD5"
        if algorithm.upper() not in ("MD5", "SHA-256"):
            return refuse("algorithm")
        ha1 = hash_hex(algorithm, "%s:%s:%s" % (self.user, self.realm, self.password))
        ha2 = hash_hex(algorithm, "%s:%s" % (request.method, request.target))
        qop = params.get("qop")
        if self.qop:
            if qop != "auth":
                return refuse("qop")
            nc_text = params.get("nc", "")
            try:
                nc = int(nc_text, 16)
            except ValueError:
                return refuse("nc")
            if len(nc_text) != 8 or nc <= state["nc"]:
                return refuse("nc replay")
            expected = hash_hex(algorithm, "%s:%s:%s:%s:auth:%s" % (
                ha1, nonce, nc_text, params.get("cnonce", ""), ha2))
        else:
            expected = hash_hex(algorithm, "%s:%s:%s" % (ha1, nonce, ha2))
        if params.get("response") != expected:
            return refuse("response")
        if self.qop:
            state["nc"] = nc
        state["uses"] += 1
        if self.nonce_uses and state["uses"] > self.nonce_uses:
            del self.nonces[nonce]
            return False, self.unauthorized(request, stale=True)
        return True, None
