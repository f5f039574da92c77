#pragma once

// Settings of one .kvx output, passed by value to KvxFileOutContext.

#include <QString>

#include <cstdint>

namespace Corvane::Media {

struct KvxFileParam
{
    // Section 1 as stored; the system writes the channel name and leaves the
    // rest empty or 0.
    QString infoText1;
    QString channelName;
    QString infoText3;
    QString infoText4;
    int32_t infoNumber1 = 0;
    int32_t infoNumber2 = 0;
    int64_t infoNumber3 = 0;
    int64_t infoNumber4 = 0;
    int32_t infoNumber5 = 0;
    int32_t infoNumber6 = 0;

    // Encrypts every payload; only the first 32 bytes of the password count.
    bool usePassword = false;
    QString password;

    bool useDigitalSignature = true;
    // Empty: the installation's own certificate (SigningCertificate), made
    // at first need, whose password never leaves the signer's side.
    QString certificatePath;
    QString certificatePassword;
};

} // namespace Corvane::Media
