#include "Crypto/PasswordDigest.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <stdexcept>

namespace Corvane {

std::string Sha256Hex(const std::string& bytes)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1
        || size != SHA256_DIGEST_LENGTH)
        throw std::runtime_error("SHA-256 digest failed");
    static const char hex[] = "0123456789abcdef";
    std::string text(2 * SHA256_DIGEST_LENGTH, '0');
    for (unsigned int i = 0; i < SHA256_DIGEST_LENGTH; ++i) {
        text[2 * i] = hex[digest[i] >> 4];
        text[2 * i + 1] = hex[digest[i] & 0x0F];
    }
    return text;
}

std::string Base64Encode(const std::string& bytes)
{
    const std::size_t groups = bytes.size() / 3 + (bytes.size() % 3 != 0 ? 1 : 0);
    std::string text;
    if (groups > text.max_size() / 4)
        throw std::length_error("Converting too large a string to base64.");
    text.resize(groups * 4);

    // EVP_EncodeBlock takes an int length; feed it whole 3-byte groups. Its
    // terminating zero lands on the next chunk or on the string's own one.
    constexpr std::size_t kChunk = 3 * (1u << 20);
    std::size_t in = 0;
    std::size_t out = 0;
    while (in < bytes.size()) {
        const std::size_t n = std::min(kChunk, bytes.size() - in);
        const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&text[out]),
                                            reinterpret_cast<const unsigned char*>(bytes.data() + in),
                                            static_cast<int>(n));
        in += n;
        out += static_cast<std::size_t>(written);
    }
    return text;
}

std::string PasswordDigest(const std::string& userId, const std::string& password)
{
    const std::string b = Base64Encode(userId + password);
    const std::string h1 = Sha256Hex(b + b);
    const std::string h2 = Sha256Hex(h1 + b);
    return Sha256Hex(h2);
}

QString MakePasswordDigest(const QString& userId, const QString& password)
{
    return QString::fromStdString(PasswordDigest(userId.toStdString(), password.toStdString()));
}

} // namespace Corvane
