/*
 * Makes and finds the key and certificate that exports are signed with. A Location names the three
 * files; ChooseLocation() picks the folder from what is writable and what already exists, and
 * Ensure() either reads the stored password or builds a new set in memory with MakeCertificate()
 * and writes it with WritePrivate(). The PKCS#12 file marks an existing set: while it is absent,
 * an Ensure() call makes a new key, and once it exists Ensure() overwrites nothing.
 */
#include "SignatureVerifier/SigningCertificate.h"

#include "Log.h"
#include "Utility/PathUtility.h"
#include "Utility/PrivateDataFiles.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <sys/stat.h>

#include <memory>

namespace Corvane {

namespace {

constexpr const char* kSigningCertificateTag = "[SIGN] ";

// Writes whole or not at all, owner-only.
bool WritePrivate(const QString& path, const QByteArray& content, bool ownerOnly)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // QSaveFile writes to a temporary file that commit() renames over the target, so the rights
    // are narrowed before any content is written, and an older file survives an error.
    if (ownerOnly)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(content) != content.size())
        return false;
    return file.commit();
}

// 24 random bytes give 32 base64 characters with no padding or line break, so the password fits
// its one-line file. An empty result tells Ensure() that no random bytes could be had.
QString RandomPassword()
{
    unsigned char random[24] = {};
    if (RAND_bytes(random, sizeof(random)) != 1)
        return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(random), sizeof(random)).toBase64());
}

struct Made
{
    QByteArray pfx;
    QByteArray cer;
};

// Works in memory only; made is complete only when this returns true. Signing comes after all
// certificate fields are set, since the signature covers them.
bool MakeCertificate(const QString& password, Made* made)
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(2048), &EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> certificate(X509_new(), &X509_free);
    if (!key || !certificate)
        return false;
    X509_set_version(certificate.get(), 2);
    unsigned char serial[16] = {};
    RAND_bytes(serial, sizeof(serial));
    // Clears the top bit, so 0xff becomes 0x7f and the number stays within 16 bytes. With the bit
    // set, DER would put a zero byte in front to keep it positive.
    serial[0] &= 0x7f;
    std::unique_ptr<BIGNUM, decltype(&BN_free)> number(BN_bin2bn(serial, sizeof(serial), nullptr), &BN_free);
    if (!number || !BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(certificate.get())))
        return false;
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), 0);
    // 60 * 60 * 24 * 365 * 30 is 946080000 seconds, which still fits a 32-bit long. Leap days are
    // not counted.
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 60L * 60 * 24 * 365 * 30);
    X509_set_pubkey(certificate.get(), key.get());
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Corvane Viewer export signing"), -1, -1, 0);
    // Issuer and subject are the same name, as a self-signed certificate requires.
    X509_set_issuer_name(certificate.get(), name);
    if (X509_sign(certificate.get(), key.get(), EVP_sha256()) <= 0)
        return false;
    const QByteArray secret = password.toUtf8();
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> pkcs12(
        PKCS12_create(secret.constData(), "Corvane Viewer export signing", key.get(), certificate.get(),
                      nullptr, 0, 0, 0, 0, 0),
        &PKCS12_free);
    if (!pkcs12)
        return false;
    unsigned char* der = nullptr;
    int length = i2d_PKCS12(pkcs12.get(), &der);
    if (length <= 0)
        return false;
    made->pfx = QByteArray(reinterpret_cast<const char*>(der), length);
    OPENSSL_free(der);
    // i2d_X509 allocates a buffer only when the pointer is null; otherwise it writes to where the
    // pointer leads, here memory just freed.
    der = nullptr;
    length = i2d_X509(certificate.get(), &der);
    if (length <= 0)
        return false;
    made->cer = QByteArray(reinterpret_cast<const char*>(der), length);
    OPENSSL_free(der);
    return true;
}

} // namespace

SigningCertificate::Location SigningCertificate::LocationIn(const QString& certificateFolderParent,
                                                            const QString& dataFolder)
{
    Location location;
    location.pfxPath = certificateFolderParent + QLatin1Char('/') + QLatin1String(PfxName);
    location.cerPath = certificateFolderParent + QLatin1Char('/') + QLatin1String(CerName);
    location.passwordPath = dataFolder + QLatin1Char('/') + QLatin1String(PasswordFileName);
    return location;
}

SigningCertificate::Location SigningCertificate::DefaultLocation()
{
    return ChooseLocation(QCoreApplication::applicationDirPath(), GetAppDocumentsPath());
}

SigningCertificate::Location SigningCertificate::ChooseLocation(const QString& programFolder, const QString& dataFolder)
{
    // Before the first certificate is made there is no Cert folder, so the rights of the folder it
    // would be created in count instead.
    const QFileInfo programCert(programFolder + QStringLiteral("/Cert"));
    const bool programWritable =
        programCert.exists() ? programCert.isWritable() : QFileInfo(programFolder).isWritable();
    const Location inProgram = LocationIn(programFolder, dataFolder);
    const Location inData = LocationIn(dataFolder, dataFolder);
    // A certificate in the program folder that another data folder made
    // (another account, or this one before a reset) has its password there,
    // not here: it could never sign for us, so this data folder keeps a
    // certificate of its own instead, and keeps using it once made.
    if (QFileInfo::exists(inData.pfxPath))
        return inData;
    // With no key in the program folder this is true and writability alone decides. With a key
    // there but no password file in this data folder it is false, and the data folder is chosen.
    const bool ours = !QFileInfo::exists(inProgram.pfxPath) || QFileInfo::exists(inProgram.passwordPath);
    return programWritable && ours ? inProgram : inData;
}

// Sets password only when it returns true. A failure between the first two writes leaves a
// password without a key; the next call then finds no PKCS#12 file, makes a new pair and replaces
// that password.
bool SigningCertificate::Ensure(const Location& location, QString* password)
{
    QFile passwordFile(location.passwordPath);
    if (QFileInfo::exists(location.pfxPath)) {
        if (!passwordFile.open(QIODevice::ReadOnly)) {
            CLOG_ERROR(kSigningCertificateTag, "SigningCertificate: the certificate password file cannot be read. path={}",
                       location.passwordPath.toStdString());
            return false;
        }
        *password = QString::fromUtf8(passwordFile.readLine()).trimmed();
        return true;
    }
    const QString made = RandomPassword();
    Made files;
    if (made.isEmpty() || !MakeCertificate(made, &files)) {
        CLOG_ERROR(kSigningCertificateTag, "SigningCertificate: making the export signing certificate failed.");
        return false;
    }
    const QString certFolder = QFileInfo(location.pfxPath).absolutePath();
    const QString dataFolder = QFileInfo(location.passwordPath).absolutePath();
    // The password first: a key whose password was lost would be useless.
    if (!PrivateDataFiles::MakeFolder(dataFolder) || !QDir().mkpath(certFolder)
        || !WritePrivate(location.passwordPath, made.toUtf8() + '\n', true)
        || !WritePrivate(location.pfxPath, files.pfx, true) || !WritePrivate(location.cerPath, files.cer, false)) {
        CLOG_ERROR(kSigningCertificateTag, "SigningCertificate: writing the export signing certificate failed. path={}",
                   location.pfxPath.toStdString());
        return false;
    }
    CLOG_INFO(kSigningCertificateTag, "SigningCertificate: made the export signing certificate. path={}",
              location.pfxPath.toStdString());
    *password = made;
    return true;
}

} // namespace Corvane
