#pragma once

// Signs .kvx exports with the installation's signing certificate: an RSA
// 2048 key and its X.509 certificate in a PKCS#12 file. The signature is
// RSASSA-PKCS1-v1_5 over SHA-256 of the whole file except the 256 bytes of
// the signature placeholder, which the signature then fills.

#include <QByteArray>
#include <QString>

#include <cstdint>

class QIODevice;
struct evp_pkey_st;
struct x509_st;

namespace Corvane {

class DigitalSignature
{
public:
    // OpenPfxFile results.
    static constexpr int Ok = 0;
    static constexpr int CannotOpenFile = -3;
    static constexpr int WrongPassword = -4; // or no certificate in the file
    static constexpr int NotRsaPkcs12 = -5;  // unreadable, no key, or no RSA 2048 key

    DigitalSignature() = default;
    ~DigitalSignature();
    DigitalSignature(const DigitalSignature&) = delete;
    DigitalSignature& operator=(const DigitalSignature&) = delete;

    // Loads key and certificate; one of the codes above. The password is
    // never logged.
    int OpenPfxFile(const QString& password, const QString& path);
    bool isValid() const { return m_valid; }
    int32_t rsaSize() const { return m_rsaSize; }

    // The certificate in DER form when it belongs to the private key; empty
    // otherwise (the file then carries no certificate and reads as unsigned).
    QByteArray getDerData() const;

    // Signs the content of `file` from its current position to its end,
    // leaving out [placeholder, placeholder + 256). The signature on success,
    // empty on failure.
    QByteArray createSignature(QIODevice& file, int64_t placeholder) const;

    void release();

private:
    bool m_valid = false;
    int32_t m_rsaSize = 0;
    evp_pkey_st* m_privateKey = nullptr;
    x509_st* m_certificate = nullptr;
};

} // namespace Corvane
