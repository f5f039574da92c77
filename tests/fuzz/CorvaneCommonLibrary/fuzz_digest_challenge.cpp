// WWW-Authenticate values come from the device: any bytes must be refused or
// accepted cleanly, and an accepted challenge must give a one-line header.
#include "Http/HttpDigest.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string challenge(reinterpret_cast<const char*>(data), size);
    Corvane::HttpDigestAuth auth;
    auth.cnonceSource = [] { return std::string("0a4f113b"); };
    if (!auth.parseAuthenticate(challenge, "admin", "secret"))
        return 0;
    if (auth.algorithm != "MD5" && auth.algorithm != "SHA-256")
        std::abort();
    if (!auth.qop.empty() && auth.qop != "auth")
        std::abort();
    auth.makeAuthorization("GET", "/vlk-cgi/system.cgi?msubmenu=deviceinfo&action=view");
    if (auth.authorization.find_first_of("\r\n") != std::string::npos)
        std::abort();
    if (auth.authorization.compare(0, 7, "Digest ") != 0)
        std::abort();
    // A second challenge on the same state (stale nonce) restarts the count.
    if (auth.parseAuthenticate(challenge, "admin", "secret") && auth.nonceCount != 0)
        std::abort();
    return 0;
}
