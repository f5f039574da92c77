#pragma once

// The installation's export signing certificate. Every installation signs
// with a key of its own, made the first time an export needs it: an RSA 2048
// key and a self-signed certificate in "Cert/CorvaneViewerCert.pfx" (0600),
// its public certificate (DER) beside it as "Cert/CorvaneViewerCert.cer" for
// players that only verify, and the PKCS#12 password, random, in a file of
// its own in the owner-only data folder. No password is built in.

#include <QString>

namespace Corvane {

class SigningCertificate
{
public:
    struct Location
    {
        QString pfxPath;      // the PKCS#12 file (key and certificate)
        QString cerPath;      // the public certificate, DER
        QString passwordPath; // the PKCS#12 password, one line, 0600
    };

    static constexpr const char* PfxName = "Cert/CorvaneViewerCert.pfx";
    static constexpr const char* CerName = "Cert/CorvaneViewerCert.cer";
    static constexpr const char* PasswordFileName = "export_certificate.conf";

    // The program folder's "Cert" when the program folder is writable, else
    // the data folder's; the password always in the data folder.
    static Location DefaultLocation();
    // The same below explicit folders (tests, the stand-alone player).
    static Location LocationIn(const QString& certificateFolderParent, const QString& dataFolder);
    // DefaultLocation's choice for given folders: the data folder's once it
    // holds a certificate; else the program folder's when it is writable and
    // its certificate (if any) is this data folder's; else the data folder's.
    static Location ChooseLocation(const QString& programFolder, const QString& dataFolder);

    // Makes key, certificate and password when the PKCS#12 file is absent;
    // reads the password otherwise. False (logged) when neither works; the
    // password is never logged.
    static bool Ensure(const Location& location, QString* password);
};

} // namespace Corvane
