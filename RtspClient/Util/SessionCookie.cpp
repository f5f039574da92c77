/*
 * Makes a random cookie by hashing the text of a fresh UUID with MD5 and writing the digest in
 * hexadecimal.
 */
#include "Util/SessionCookie.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace Corvane::Rtsp {

std::string MakeSessionCookie()
{
    // boost::uuids::random_generator draws from the operating system's
    // cryptographic source and throws entropy_error when it fails.
    boost::uuids::random_generator generator;
    std::string text = boost::uuids::to_string(generator());
    // Without its four dashes the UUID text is 32 characters, and these characters, not the raw
    // UUID bytes, are hashed.
    text.erase(std::remove(text.begin(), text.end(), '-'), text.end());

    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &digestLength, EVP_md5(), nullptr) != 1)
        throw std::runtime_error("MD5 digest failed");
    std::string cookie;
    cookie.reserve(digestLength * 2);
    // Two digits and the terminating null; MD5's 16 bytes give 32 digits.
    char hex[3];
    for (unsigned int i = 0; i < digestLength; ++i) {
        std::snprintf(hex, sizeof(hex), "%02x", digest[i]);
        cookie += hex;
    }
    return cookie;
}

} // namespace Corvane::Rtsp
