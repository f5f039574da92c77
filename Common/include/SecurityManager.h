#pragma once

// RSA protection of device passwords: a device hands out its public key
// (PEM, PKCS#1 "RSA PUBLIC KEY") and accepts new or current passwords only
// encrypted with it. Stateless; safe on any thread.

#include <string>

namespace Corvane {

class SecurityManager
{
public:
    // The password's bytes encrypted with RSA and PKCS#1 v1.5 padding: raw
    // cipher bytes, exactly the key's modulus size long, not text-encoded
    // (callers encode them). Empty on any failure (unreadable key, a key in
    // another PEM form, a password longer than the modulus size minus 11
    // bytes), after one error line. The password is never logged.
    static std::string EncryptPassword(std::string publicKey, std::string password);
};

} // namespace Corvane
