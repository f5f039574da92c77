// A .kvx export can come from anywhere: whatever its bytes, checking its
// signature must give one of the verifier's results without crashing or
// reading outside the file, and a signed export changed in any byte must
// never read as authentic. Inputs whose first byte is odd patch a freshly
// signed export (two bytes of offset, one of value, repeated); the others
// are the file itself.
#include "SignatureVerifier/DigitalSignature.h"
#include "SignatureVerifier/KvxLayout.h"
#include "SignatureVerifier/SignatureVerifier.h"
#include "SignatureVerifier/SigningCertificate.h"

#include <spdlog/spdlog.h>

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QString>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Corvane;

namespace {

// Makes a signing certificate and one signed export on the first call, and proves that the
// verifier accepts that export as authentic. Each call then builds a candidate file, either a
// patched copy of the export or the raw input, writes it to one path and verifies it there. The
// verifier and the export are kept between calls, so the costly signing happens once per process.
// ReadAll feeds the certificate to the verifier and gives an empty array when the file can't be
// opened.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Index, info, signature block, frames, signed by `signer`.
QByteArray SignedExport(DigitalSignature& signer)
{
    // Reserves the index and info areas as zeros; the index can be filled in only once the section
    // offsets are known.
    QByteArray file(static_cast<int>(Kvx::IndexSize + Kvx::InfoSize), '\0');
    const qint64 signatureStart = file.size();
    const QByteArray der = signer.getDerData();
    {
        QDataStream block(&file, QIODevice::Append);
        block.setByteOrder(QDataStream::BigEndian);
        block << qint32(Kvx::SignatureSize);
        // Holds the place of the signature, so that writing the real one later moves nothing
        // behind it.
        block.writeRawData(QByteArray(Kvx::SignatureSize, '\0').constData(), Kvx::SignatureSize);
        block << qint32(der.size());
        block.writeRawData(der.constData(), der.size());
    }
    const qint64 framesStart = file.size();
    file.append(QByteArray(600, 'v'));
    QByteArray index;
    QDataStream out(&index, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    // The index is a count of three, then type, start and end for each section: 4 + 3 * (4 + 8 +
    // 8) = 64 bytes, laid over the zeros at the front of the file.
    out << qint32(3) << qint32(Kvx::SectionInfo) << qint64(Kvx::IndexSize) << qint64(Kvx::IndexSize + Kvx::InfoSize);
    out << qint32(Kvx::SectionFrames) << qint64(framesStart) << qint64(file.size());
    out << qint32(Kvx::SectionSignature) << qint64(signatureStart) << qint64(framesStart);
    file.replace(0, index.size(), index);
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    // Signing comes last, when all but the signature bytes is final. The 4 skips the length field
    // in front of them.
    const QByteArray signature = signer.createSignature(buffer, signatureStart + 4);
    // Another size would not fill the reserved place exactly, and the offsets in the index rest on
    // that size.
    if (signature.size() != Kvx::SignatureSize)
        std::abort();
    file.replace(static_cast<int>(signatureStart + 4), signature.size(), signature);
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The process id keeps fuzzers running side by side out of each other's files.
    static const QString folder = QStringLiteral("/tmp/fuzz_kvx_signature.%1").arg(::getpid());
    static const QString path = folder + QStringLiteral("/Export.kvx");
    static SignatureVerifier* verifier = nullptr;
    static QByteArray signedExport;
    if (!verifier) {
        spdlog::set_level(spdlog::level::off);
        QDir().mkpath(folder);
        const auto location = SigningCertificate::LocationIn(folder, folder + QStringLiteral("/data"));
        QString password;
        DigitalSignature signer;
        if (!SigningCertificate::Ensure(location, &password) || signer.OpenPfxFile(password, location.pfxPath) != 0)
            std::abort();
        signedExport = SignedExport(signer);
        verifier = new SignatureVerifier;
        const QString cer = location.cerPath;
        // Captures the path by value, because the verifier outlives this block.
        verifier->setTrustedCertificateSource([cer] { return ReadAll(cer); });
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(signedExport) != signedExport.size())
            std::abort();
        // Closing flushes the export to disk before the verifier opens it by path.
        file.close();
        // Without this baseline, a verifier that rejected everything would pass the check at the
        // end unnoticed.
        if (verifier->verifyFile(path) != SignatureVerifier::Authentic)
            std::abort();
    }

    QByteArray content;
    if (size > 0 && (data[0] & 1)) {
        content = signedExport;
        // A trailing group of fewer than three bytes is ignored: a 9-byte input gives two patches.
        for (size_t i = 1; i + 3 <= size; i += 3) {
            // Bytes 1 and 2 give offset 258; the modulo keeps larger values inside the export.
            const int offset = ((data[i] << 8) | data[i + 1]) % content.size();
            content[offset] = static_cast<char>(data[i + 2]);
        }
    } else {
        content = QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size));
    }
    {
        // Truncating matters because the path is reused: a shorter input must not keep the tail of
        // the last one.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
            std::abort();
    }
    const int32_t result = verifier->verifyFile(path);
    switch (result) {
    case SignatureVerifier::Failed:
    case SignatureVerifier::NoTrustedKey:
    case SignatureVerifier::Authentic:
    case SignatureVerifier::Manipulated:
    case SignatureVerifier::NotSigned:
        break;
    default:
        std::abort();
    }
    // A patch may write the value that was already there; the content then equals the export and
    // Authentic is right.
    if (result == SignatureVerifier::Authentic && content != signedExport)
        std::abort(); // a changed export read as authentic
    return 0;
}
