#include "SecurityManager.h"

#include "Log.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

namespace Corvane {

namespace {

struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};
struct PemFree {
    void operator()(char* text) const { OPENSSL_free(text); }
    void operator()(unsigned char* data) const { OPENSSL_free(data); }
};

// Reads exactly the PKCS#1 form ("BEGIN RSA PUBLIC KEY"); a key in the
// SubjectPublicKeyInfo form ("BEGIN PUBLIC KEY") is refused, as the devices
// never send one and accepting it would hide a wrong key source.
std::unique_ptr<EVP_PKEY, KeyFree> ReadPkcs1PublicKey(BIO* bio)
{
    char* rawName = nullptr;
    char* rawHeader = nullptr;
    unsigned char* rawData = nullptr;
    long length = 0;
    const int read = PEM_read_bio(bio, &rawName, &rawHeader, &rawData, &length);
    std::unique_ptr<char, PemFree> name(rawName);
    std::unique_ptr<char, PemFree> header(rawHeader);
    std::unique_ptr<unsigned char, PemFree> data(rawData);
    if (read != 1 || std::strcmp(name.get(), PEM_STRING_RSA_PUBLIC) != 0)
        return nullptr;
    const unsigned char* cursor = data.get();
    std::unique_ptr<EVP_PKEY, KeyFree> key(d2i_PublicKey(EVP_PKEY_RSA, nullptr, &cursor, length));
    // Trailing bytes after the key mean it is not what it claims to be.
    if (!key || cursor != data.get() + length)
        return nullptr;
    return key;
}

} // namespace

std::string SecurityManager::EncryptPassword(std::string publicKey, std::string password)
{
    CLOG_INFO(LogTag::None, "{}", publicKey);
    // A failure leaves entries on this thread's OpenSSL error queue; TLS
    // code running later on the same thread must not read them as its own.
    struct ClearErrors {
        ~ClearErrors() { ERR_clear_error(); }
    } clearErrors;
    std::unique_ptr<BIO, BioFree> bio;
    if (publicKey.size() <= static_cast<std::size_t>(INT_MAX))
        bio.reset(BIO_new_mem_buf(publicKey.data(), static_cast<int>(publicKey.size())));
    if (!bio) {
        CLOG_ERROR(LogTag::None, "BIO is null...");
        return {};
    }
    auto key = ReadPkcs1PublicKey(bio.get());
    bio.reset();
    if (!key) {
        CLOG_ERROR(LogTag::None, "RSA is null...");
        return {};
    }

    std::unique_ptr<EVP_PKEY_CTX, ContextFree> context(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
    std::vector<unsigned char> cipher(static_cast<std::size_t>(EVP_PKEY_get_size(key.get())));
    std::size_t length = cipher.size();
    if (!context || EVP_PKEY_encrypt_init(context.get()) <= 0
        || EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) <= 0
        || EVP_PKEY_encrypt(context.get(), cipher.data(), &length,
                            reinterpret_cast<const unsigned char*>(password.data()), password.size())
            <= 0) {
        CLOG_ERROR(LogTag::None, "Failed to encrypt a password.");
        return {};
    }
    return std::string(reinterpret_cast<const char*>(cipher.data()), length);
}

} // namespace Corvane
