#pragma once

// AES-256-CBC for secrets kept at rest (stored device, cloud and e-mail
// passwords, the viewer's local settings, password-protected exports).
//
// Key and IV come from EVP_BytesToKey (SHA-1, 5 iterations, a salt fixed in
// the program), so one passphrase always gives the same key and the same IV,
// and equal plaintexts give equal cipher texts. Stored databases and export
// files depend on that derivation: never change the salt or the layout.
//
// An instance is not thread-safe; each owner keeps its own.

#include <QByteArray>
#include <QString>

struct evp_cipher_ctx_st;

namespace Corvane {

class AesCipher
{
public:
    // Name of the optional file, beside the service settings, that overrides
    // the built-in default passphrase (see LoadDefaultPassphrase).
    static constexpr const char* PassphraseFileName = "cipher_passphrase.conf";

    // Keys the instance with DefaultPassphrase(). A failure leaves it unkeyed.
    AesCipher();
    ~AesCipher();
    AesCipher(const AesCipher&) = delete;
    AesCipher& operator=(const AesCipher&) = delete;

    // Key material is the passphrase's UTF-8 form cut to as many bytes as the
    // passphrase has UTF-16 code units, the last of them a zero byte; so the
    // last character never takes part in the key. 0 on success, -1 on failure.
    int SetKey(const QString& passphrase);
    // Derives key and IV from exactly `length` bytes at `data`. 0 or -1.
    int SetKeyData(const char* data, int length);

    bool IsKeyed() const { return m_keyed; }

    // Cipher text of the UTF-8 bytes; empty when unkeyed or on failure.
    QByteArray Encrypt(const QString& text);
    // Plain text (UTF-8, exact length); empty when unkeyed, when the key is
    // wrong or the data is damaged (an error is logged).
    QString Decrypt(const QByteArray& data);

    // Encrypts *length bytes into a new[] array of *length + 128 bytes and
    // stores the cipher-text length in *length. The caller delete[]s the
    // array. On failure *length is 0 (the array is still returned, zeroed).
    char* EncryptBuffer(const char* data, int* length);
    // Decrypts *length bytes into a new[] zero-filled array of *length + 128
    // bytes and stores the plaintext length in *length; 0 on failure (wrong
    // key, damaged data, unkeyed). The caller delete[]s the array.
    char* DecryptBuffer(const char* data, int* length);

    // Process-wide passphrase used by the default constructor. Starts as the
    // build's default; thread-safe.
    static QString DefaultPassphrase();
    static void SetDefaultPassphrase(const QString& passphrase);
    // The value compiled into this build.
    static QString BuiltInPassphrase();
    // Reads PassphraseFileName in `folder` when it exists and makes its first
    // line the default passphrase; warns when the file is readable by group
    // or others. Returns true when a passphrase was taken from the file; when
    // the file is absent, unreadable or empty the current default stays.
    static bool LoadDefaultPassphrase(const QString& folder);

private:
    void FreeContexts();
    // Runs one whole message through `ctx`; returns the output length or -1.
    int Run(evp_cipher_ctx_st* ctx, bool encrypt, const unsigned char* in, int inLength,
            unsigned char* out);

    evp_cipher_ctx_st* m_encryptContext = nullptr;
    evp_cipher_ctx_st* m_decryptContext = nullptr;
    bool m_keyed = false;
};

} // namespace Corvane
