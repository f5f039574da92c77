#pragma once

// Digest under which the system's own user passwords are stored and checked.
// The user id salts it, so equal passwords of two users differ.

#include <QString>
#include <string>

namespace Corvane {

// SHA-256 of the bytes as 64 lower-case hexadecimal characters.
std::string Sha256Hex(const std::string& bytes);

// RFC 4648 base64, standard alphabet, "=" padding, no line breaks. Throws
// std::length_error("Converting too large a string to base64.") when the
// output length cannot be represented.
std::string Base64Encode(const std::string& bytes);

// B = base64(userId + password); H1 = Sha256Hex(B + B);
// H2 = Sha256Hex(H1 + B); result = Sha256Hex(H2): 64 lower-case hex chars.
// Both arguments are UTF-8 byte strings.
std::string PasswordDigest(const std::string& userId, const std::string& password);

// The same digest for Qt callers (texts taken as UTF-8).
QString MakePasswordDigest(const QString& userId, const QString& password);

} // namespace Corvane
