#include "Crypto/AesCipher.h"

#include "Log.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>

#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

// The installation's default passphrase. A build may override it, and a file
// beside the service settings may replace it at run time; every part of one
// installation must agree on it or stored passwords cannot be read back.
#ifndef CORVANE_DEFAULT_CIPHER_PASSPHRASE
#define CORVANE_DEFAULT_CIPHER_PASSPHRASE "*%Korvatel-Build~9.8.6%*"
#endif

namespace Corvane {

namespace {

constexpr const char* kAesCipherTag = "[CRYPTO] ";

// The salt of the key derivation: two 32-bit values written little-endian.
// Data at rest was encrypted under them; they must never change.
constexpr std::uint32_t kSaltWord0 = 0x6B1C93E5u;
constexpr std::uint32_t kSaltWord1 = 0x2D07A4F8u;

// Room the buffer operations add to their output (more than one block of
// padding, so a whole message always fits).
constexpr int kExtraBytes = 128;
// Largest input whose output size still fits an int.
constexpr int kMaxInput = INT_MAX - kExtraBytes;

void WriteSalt(unsigned char salt[8])
{
    for (int i = 0; i < 4; ++i) {
        salt[i] = static_cast<unsigned char>(kSaltWord0 >> (8 * i));
        salt[4 + i] = static_cast<unsigned char>(kSaltWord1 >> (8 * i));
    }
}

std::mutex& DefaultMutex()
{
    static std::mutex mutex;
    return mutex;
}

QString& DefaultStorage()
{
    static QString passphrase = QString::fromUtf8(CORVANE_DEFAULT_CIPHER_PASSPHRASE);
    return passphrase;
}

} // namespace

AesCipher::AesCipher()
{
    // Failure is logged inside and leaves the instance unkeyed, which makes
    // every later operation return an empty result.
    SetKey(DefaultPassphrase());
}

AesCipher::~AesCipher()
{
    FreeContexts();
}

void AesCipher::FreeContexts()
{
    EVP_CIPHER_CTX_free(m_encryptContext);
    EVP_CIPHER_CTX_free(m_decryptContext);
    m_encryptContext = nullptr;
    m_decryptContext = nullptr;
    m_keyed = false;
}

int AesCipher::SetKey(const QString& passphrase)
{
    // The key material has as many bytes as the passphrase has UTF-16 code
    // units and ends in a zero byte, so the passphrase's last character never
    // reaches the key. Stored data was keyed this way; keep it.
    const int count = passphrase.size();
    const QByteArray utf8 = passphrase.toUtf8();
    std::vector<char> material(static_cast<std::size_t>(count), '\0');
    if (count > 0)
        std::memcpy(material.data(), utf8.constData(), static_cast<std::size_t>(count - 1));
    return SetKeyData(material.data(), count);
}

int AesCipher::SetKeyData(const char* data, int length)
{
    if (m_keyed)
        FreeContexts();
    if (length < 0 || (data == nullptr && length > 0)) {
        qDebug() << "Couldn't initialize AES cipher";
        return -1;
    }

    unsigned char salt[8];
    WriteSalt(salt);
    unsigned char key[32] = {};
    unsigned char iv[32] = {};
    static const unsigned char empty = 0;
    const auto* bytes = length > 0 ? reinterpret_cast<const unsigned char*>(data) : &empty;
    const int keySize = EVP_BytesToKey(EVP_aes_256_cbc(), EVP_sha1(), salt, bytes, length, 5, key, iv);
    if (keySize != 32) {
        qDebug() << "Key size is {} bits - should be 256 bits" << keySize;
        qDebug() << "Couldn't initialize AES cipher";
        OPENSSL_cleanse(key, sizeof key);
        OPENSSL_cleanse(iv, sizeof iv);
        return -1;
    }

    EVP_CIPHER_CTX* encrypt = EVP_CIPHER_CTX_new();
    EVP_CIPHER_CTX* decrypt = EVP_CIPHER_CTX_new();
    if (encrypt == nullptr || decrypt == nullptr) {
        qDebug() << "EVP_CIPHER_CTX_new() failed";
        qDebug() << "Couldn't initialize AES cipher";
        EVP_CIPHER_CTX_free(encrypt);
        EVP_CIPHER_CTX_free(decrypt);
        OPENSSL_cleanse(key, sizeof key);
        OPENSSL_cleanse(iv, sizeof iv);
        return -1;
    }
    const bool ready = EVP_EncryptInit_ex(encrypt, EVP_aes_256_cbc(), nullptr, key, iv) == 1
                       && EVP_DecryptInit_ex(decrypt, EVP_aes_256_cbc(), nullptr, key, iv) == 1;
    OPENSSL_cleanse(key, sizeof key);
    OPENSSL_cleanse(iv, sizeof iv);
    if (!ready) {
        qDebug() << "Couldn't initialize AES cipher";
        EVP_CIPHER_CTX_free(encrypt);
        EVP_CIPHER_CTX_free(decrypt);
        return -1;
    }
    m_encryptContext = encrypt;
    m_decryptContext = decrypt;
    m_keyed = true;
    return 0;
}

int AesCipher::Run(evp_cipher_ctx_st* ctx, bool encrypt, const unsigned char* in, int inLength,
                   unsigned char* out)
{
    // Re-initialising without cipher, key or IV restarts CBC from the IV of
    // the key, so every message is encrypted on its own.
    int updateLength = 0;
    int finalLength = 0;
    static const unsigned char empty = 0;
    if (in == nullptr)
        in = &empty;
    if (encrypt) {
        if (EVP_EncryptInit_ex(ctx, nullptr, nullptr, nullptr, nullptr) != 1
            || EVP_EncryptUpdate(ctx, out, &updateLength, in, inLength) != 1
            || EVP_EncryptFinal_ex(ctx, out + updateLength, &finalLength) != 1) {
            CLOG_ERROR(kAesCipherTag, "AES encryption of {} bytes failed", inLength);
            return -1;
        }
    } else {
        if (EVP_DecryptInit_ex(ctx, nullptr, nullptr, nullptr, nullptr) != 1
            || EVP_DecryptUpdate(ctx, out, &updateLength, in, inLength) != 1
            || EVP_DecryptFinal_ex(ctx, out + updateLength, &finalLength) != 1) {
            // A wrong key, damaged data or a length that is no multiple of the
            // block size all end here; the partial output must not be used.
            CLOG_ERROR(kAesCipherTag, "AES decryption of {} bytes failed: wrong key or damaged data", inLength);
            return -1;
        }
    }
    return updateLength + finalLength;
}

QByteArray AesCipher::Encrypt(const QString& text)
{
    if (!m_keyed) {
        CLOG_ERROR(kAesCipherTag, "AES cipher used without a key");
        return {};
    }
    const QByteArray plain = text.toUtf8();
    if (plain.size() > kMaxInput)
        return {};
    std::vector<unsigned char> out(static_cast<std::size_t>(plain.size()) + kExtraBytes);
    const int length = Run(m_encryptContext, true, reinterpret_cast<const unsigned char*>(plain.constData()),
                           plain.size(), out.data());
    if (length < 0)
        return {};
    return QByteArray(reinterpret_cast<const char*>(out.data()), length);
}

QString AesCipher::Decrypt(const QByteArray& data)
{
    if (!m_keyed) {
        CLOG_ERROR(kAesCipherTag, "AES cipher used without a key");
        return {};
    }
    if (data.isEmpty())
        return {};
    if (data.size() > kMaxInput)
        return {};
    std::vector<unsigned char> out(static_cast<std::size_t>(data.size()) + kExtraBytes, 0);
    const int length = Run(m_decryptContext, false, reinterpret_cast<const unsigned char*>(data.constData()),
                           data.size(), out.data());
    QString text;
    if (length > 0) {
        const char* plain = reinterpret_cast<const char*>(out.data());
        text = QString::fromUtf8(plain, length);
        // A wrong key still passes the padding check about once in 256
        // tries; what it gives is then almost never UTF-8. Only text that
        // comes back byte for byte is the stored one.
        QByteArray again = text.toUtf8();
        if (again.size() != length || std::memcmp(again.constData(), plain, static_cast<std::size_t>(length)) != 0) {
            CLOG_ERROR(kAesCipherTag, "AES decryption gave no text: wrong key or damaged data");
            text.fill(QChar(0));
            text.clear();
        }
        OPENSSL_cleanse(again.data(), static_cast<std::size_t>(again.size()));
    }
    OPENSSL_cleanse(out.data(), out.size());
    return text;
}

char* AesCipher::EncryptBuffer(const char* data, int* length)
{
    if (length == nullptr)
        return nullptr;
    if (*length < 0 || *length > kMaxInput || (data == nullptr && *length > 0)) {
        *length = 0;
        return new char[kExtraBytes]();
    }
    char* out = new char[static_cast<std::size_t>(*length) + kExtraBytes]();
    if (!m_keyed) {
        CLOG_ERROR(kAesCipherTag, "AES cipher used without a key");
        *length = 0;
        return out;
    }
    const int written = Run(m_encryptContext, true, reinterpret_cast<const unsigned char*>(data), *length,
                            reinterpret_cast<unsigned char*>(out));
    *length = written < 0 ? 0 : written;
    return out;
}

char* AesCipher::DecryptBuffer(const char* data, int* length)
{
    if (length == nullptr)
        return nullptr;
    if (*length < 0 || *length > kMaxInput || (data == nullptr && *length > 0)) {
        *length = 0;
        return new char[kExtraBytes]();
    }
    const std::size_t size = static_cast<std::size_t>(*length) + kExtraBytes;
    char* out = new char[size]();
    if (!m_keyed) {
        CLOG_ERROR(kAesCipherTag, "AES cipher used without a key");
        *length = 0;
        return out;
    }
    if (*length == 0)
        return out;
    const int written = Run(m_decryptContext, false, reinterpret_cast<const unsigned char*>(data), *length,
                            reinterpret_cast<unsigned char*>(out));
    if (written < 0) {
        // Leave no partial plaintext behind in the caller's array.
        OPENSSL_cleanse(out, size);
        *length = 0;
        return out;
    }
    *length = written;
    return out;
}

QString AesCipher::DefaultPassphrase()
{
    std::lock_guard<std::mutex> lock(DefaultMutex());
    return DefaultStorage();
}

void AesCipher::SetDefaultPassphrase(const QString& passphrase)
{
    std::lock_guard<std::mutex> lock(DefaultMutex());
    DefaultStorage() = passphrase;
}

QString AesCipher::BuiltInPassphrase()
{
    return QString::fromUtf8(CORVANE_DEFAULT_CIPHER_PASSPHRASE);
}

bool AesCipher::LoadDefaultPassphrase(const QString& folder)
{
    const QString path = QDir(folder).filePath(QString::fromLatin1(PassphraseFileName));
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    const std::string pathText = path.toStdString();
    if (info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther))
        CLOG_WARN(kAesCipherTag, "{} is readable by other users; restrict it to the service account", pathText);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        CLOG_ERROR(kAesCipherTag, "Cannot read {}; the built-in passphrase stays in use", pathText);
        return false;
    }
    QByteArray line = file.readLine(4096);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty()) {
        CLOG_WARN(kAesCipherTag, "{} holds no passphrase; the built-in passphrase stays in use", pathText);
        return false;
    }
    SetDefaultPassphrase(QString::fromUtf8(line));
    CLOG_INFO(kAesCipherTag, "Cipher passphrase taken from {}", pathText);
    return true;
}

} // namespace Corvane
