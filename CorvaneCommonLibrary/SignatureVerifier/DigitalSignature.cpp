/*
 * Loads an RSA key and its certificate from a PKCS#12 file and uses them to sign a stream.
 * OpenPfxFile() must succeed first: it fills the members that getDerData() and createSignature()
 * read, and both return empty without them. The object owns both OpenSSL handles, and release()
 * frees them on reload, on a rejected file and on destruction. createSignature() only returns the
 * signature bytes; putting them into the placeholder is left to the caller.
 */
#include "SignatureVerifier/DigitalSignature.h"

#include "Log.h"
#include "SignatureVerifier/KvxLayout.h"
#include "SignatureVerifier/SignedContent.h"

#include <QFile>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <memory>

namespace Corvane {

namespace {

constexpr const char* kDigitalSignatureTag = "[SIGN] ";

void LogOpenSslErrors()
{
    unsigned long code = 0;
    // ERR_get_error() removes the entry it returns, so the loop ends with the queue empty and no
    // old error turns up in a later report.
    while ((code = ERR_get_error()) != 0) {
        char text[256] = {};
        ERR_error_string_n(code, text, sizeof(text));
        CLOG_ERROR(kDigitalSignatureTag, "DigitalSignature::OpenPfxFile openssl error: {}", text);
    }
}

} // namespace

DigitalSignature::~DigitalSignature()
{
    release();
}

// Resetting the pointers makes a repeated call harmless, such as the destructor running after a
// failed load.
void DigitalSignature::release()
{
    if (m_privateKey)
        EVP_PKEY_free(m_privateKey);
    if (m_certificate)
        X509_free(m_certificate);
    m_privateKey = nullptr;
    m_certificate = nullptr;
    m_valid = false;
    m_rsaSize = 0;
}

int DigitalSignature::OpenPfxFile(const QString& password, const QString& path)
{
    // Dropping the old key first means a failed load leaves the object invalid rather than still
    // signing with the previous certificate.
    release();
    CLOG_INFO(kDigitalSignatureTag, "DigitalSignature::OpenPfxFile pfx FilePath: {}", path.toStdString());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        CLOG_ERROR(kDigitalSignatureTag, "DigitalSignature::OpenPfxFile file pointer is null");
        return CannotOpenFile;
    }
    const QByteArray content = file.readAll();
    const auto* bytes = reinterpret_cast<const unsigned char*>(content.constData());
    // d2i_PKCS12() advances the pointer it is given, so it gets `bytes`, a separate variable, and
    // `content` is untouched.
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> pkcs12(d2i_PKCS12(nullptr, &bytes, content.size()),
                                                            &PKCS12_free);
    if (!pkcs12) {
        // Nothing is read from the error queue on this path, so it is emptied here to keep these
        // entries out of later reports.
        ERR_clear_error();
        CLOG_ERROR(kDigitalSignatureTag, "DigitalSignature::OpenPfxFile Error reading PKCS#12 file.");
        return NotRsaPkcs12;
    }
    const QByteArray secret = password.toUtf8();
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    STACK_OF(X509)* authorities = nullptr;
    // Any parse failure ends as WrongPassword; the logged OpenSSL errors tell the actual cause.
    if (PKCS12_parse(pkcs12.get(), secret.constData(), &key, &certificate, &authorities) != 1) {
        CLOG_ERROR(kDigitalSignatureTag, "DigitalSignature::OpenPfxFile Error parsing PKCS#12 file.");
        LogOpenSslErrors();
        return WrongPassword;
    }
    // Further certificates in the file are not used, but the parser hands over their ownership, so
    // they are freed here.
    if (authorities)
        sk_X509_pop_free(authorities, X509_free);
    // The members take ownership before any check, so each rejection below only needs release().
    m_privateKey = key;
    m_certificate = certificate;
    if (!m_certificate) {
        CLOG_ERROR(kDigitalSignatureTag, "DigitalSignature::OpenPfxFile Error cert is NULL");
        release();
        return WrongPassword;
    }
    if (!m_privateKey) {
        CLOG_ERROR(kDigitalSignatureTag, "DigitalSignature::OpenPfxFile Error EVP_KEY is NULL.");
        release();
        return NotRsaPkcs12;
    }
    // Keys restricted to RSA-PSS have an id of their own and are refused here as well.
    if (EVP_PKEY_get_base_id(m_privateKey) != EVP_PKEY_RSA) {
        CLOG_ERROR(kDigitalSignatureTag, "DigitalSignature::OpenPfxFile Error RSA is NULL.");
        release();
        return NotRsaPkcs12;
    }
    // The file keeps exactly 256 bytes for the signature: any other key size
    // would write past the placeholder, so only RSA 2048 keys sign.
    const int size = EVP_PKEY_get_size(m_privateKey);
    // 2048 bits are 256 bytes; a 4096 bit key would give 512 and is refused.
    if (size != Kvx::SignatureSize) {
        CLOG_ERROR(kDigitalSignatureTag, "DigitalSignature::OpenPfxFile RSA key of {} bytes; exports need {}.", size,
                   Kvx::SignatureSize);
        release();
        return NotRsaPkcs12;
    }
    m_rsaSize = size;
    // Set last, so isValid() is true only after every check has passed.
    m_valid = true;
    return Ok;
}

QByteArray DigitalSignature::getDerData() const
{
    if (!m_certificate || !m_privateKey)
        return {};
    if (X509_check_private_key(m_certificate, m_privateKey) != 1) {
        ERR_clear_error();
        CLOG_ERROR(kDigitalSignatureTag, "DigitalSignature::getDerData X509 check privateKey is false");
        return {};
    }
    CLOG_DEBUG(kDigitalSignatureTag, "DigitalSignature::getDerData X509 check privateKey is true.");
    unsigned char* der = nullptr;
    // With a null pointer OpenSSL allocates the buffer itself. The bytes are copied into `result`,
    // and the buffer must go back through OPENSSL_free().
    const int length = i2d_X509(m_certificate, &der);
    if (length <= 0 || !der)
        return {};
    QByteArray result(reinterpret_cast<const char*>(der), length);
    OPENSSL_free(der);
    CLOG_DEBUG(kDigitalSignatureTag, "DigitalSignature::getDerData derLength {}", length);
    return result;
}

QByteArray DigitalSignature::createSignature(QIODevice& file, int64_t placeholder) const
{
    if (!m_valid || !m_privateKey)
        return {};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // No padding is set on the context, so OpenSSL's default for RSA keys applies, which is PKCS#1
    // v1.5.
    if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, m_privateKey) != 1) {
        CLOG_ERROR(kDigitalSignatureTag, "DigitalSignature::createSignature -> EVP_DigestInit() Failed");
        return {};
    }
    CLOG_DEBUG(kDigitalSignatureTag, "DigitalSignature::createSignature curernt file position {}", file.pos());
    // Content is hashed piece by piece as it is fed, so the caller has to position `file`
    // beforehand. If feeding fails, no signature is made from the part already hashed.
    const bool fed = FeedSignedContent(
        file, placeholder,
        [&](const char* data, size_t length) {
            return EVP_DigestSignUpdate(context.get(), data, length) == 1;
        },
        [] { return true; });
    if (!fed)
        return {};
    size_t length = 0;
    // This first call, with no buffer, only asks for the largest possible length and leaves the
    // digest open. The second call writes the signature and sets `length` to the real size, to
    // which the array is then cut.
    if (EVP_DigestSignFinal(context.get(), nullptr, &length) != 1 || length == 0)
        return {};
    QByteArray signature(static_cast<int>(length), '\0');
    if (EVP_DigestSignFinal(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length) != 1)
        return {};
    signature.resize(static_cast<int>(length));
    return signature;
}

} // namespace Corvane
