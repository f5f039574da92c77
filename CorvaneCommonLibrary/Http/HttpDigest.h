#pragma once

// HTTP Digest access authentication state of one connection (device CGI
// sessions and RTSP sessions alike). On a 401 the owner hands the
// WWW-Authenticate value to parseAuthenticate; once it has accepted a
// challenge, the owner calls makeAuthorization before every request and sends
// `authorization` as the Authorization header.
//
// Supported: MD5 and SHA-256 (not the -sess variants), qop "auth" or none.
// Used on one strand only; no lock.

#include <cstdint>
#include <functional>
#include <string>

namespace Corvane {

struct HttpDigestAuth {
    std::string username;
    std::string password; // never logged
    std::string qop;       // "" or "auth"
    std::string algorithm; // upper case: "MD5" or "SHA-256"
    std::string realm;
    std::string nonce;
    std::string cnonce;
    std::string opaque;
    std::string authorization; // last Authorization value built; never logged
    bool isMD5 = false;
    bool isReady = false;
    uint32_t nonceCount = 0;   // nc of the last request sent with qop
    uint32_t requestCount = 0; // counted with nonceCount; the owner may reset it

    // Source of the client nonce made for every accepted challenge. Empty:
    // 8 to 32 random lower-case hexadecimal digits. Tests inject fixed values.
    std::function<std::string()> cnonceSource;

    // Longest WWW-Authenticate value that is looked at; longer ones are refused.
    static constexpr std::size_t MaxChallengeLength = 16 * 1024;

    // Accepts the first Digest challenge in `challenge` that it can serve.
    // The value may hold several challenges (several WWW-Authenticate fields
    // joined with ", " are read as one list, in order of preference). On
    // success every challenge field is replaced by that challenge's values,
    // the nonce count restarts, a new cnonce is made and isReady is set. On
    // refusal (no Digest challenge, another algorithm, a qop list without
    // "auth", garbage) nothing changes.
    bool parseAuthenticate(const std::string& challenge, const std::string& user,
                           const std::string& pass);

    // Builds `authorization` for one request; uri is the request target as
    // sent. Counts nonceCount and requestCount when qop is set.
    // Only meaningful after parseAuthenticate returned true.
    void makeAuthorization(const std::string& method, const std::string& uri);

    // Lower-case hex digest of text: MD5 when isMD5, else SHA-256.
    std::string hashHex(const std::string& text) const;

    // 8 to 32 random lower-case hexadecimal digits.
    static std::string MakeRandomCnonce();
};

// RFC 4648 Base64 (standard alphabet, "=" padding, no line breaks). Throws
// std::length_error("Converting too large a string to base64.") when the
// output length cannot be represented.
std::string ToBase64(const std::string& bytes);

} // namespace Corvane
