/*
 * Decides whether an export still matches the signature made with the trusted certificate.
 * startVerify() queues a path on the strand, where verify() runs verifyFile(): the signature block
 * is parsed, its certificate is compared with the trusted one, and only then is the content
 * hashed. Results above 0 are stored in the map, then every result is announced by signal. The map
 * is guarded by m_mutex; the trusted key and its DER have no lock and rely on checks not
 * overlapping, so verifyFile() must not be called directly while queued checks run.
 */
#include "SignatureVerifier/SignatureVerifier.h"

#include "Log.h"
#include "SignatureVerifier/DigitalSignature.h"
#include "SignatureVerifier/KvxLayout.h"
#include "SignatureVerifier/SignedContent.h"
#include "SignatureVerifier/SigningCertificate.h"
#include "ThreadPool.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <map>
#include <utility>

namespace Corvane {

namespace {

constexpr const char* kSignatureVerifierTag = "[VERIFY] ";
// A signer's certificate is a few hundred bytes; anything far larger is not
// one and is not read into memory.
constexpr int32_t kMaxCertificateSize = 64 * 1024;

} // namespace

// Keeps the asio type out of the header. The pool has two threads, but handlers posted through one
// strand do not overlap, which is what lets the trusted key go without a lock.
struct SignatureVerifier::Strand
{
    explicit Strand(boost::asio::io_context& context)
        : strand(boost::asio::make_strand(context))
    {
    }
    boost::asio::strand<boost::asio::io_context::executor_type> strand;
};

// Both arrays stay empty for an export without a signature, which verifyFile() reads as not
// signed. placeholder is an absolute file offset, -1 until a signature length was accepted.
struct SignatureVerifier::SignedParts
{
    int64_t placeholder = -1;
    QByteArray signature;
    QByteArray certificate;
};

SignatureVerifier::SignatureVerifier(QObject* parent)
    : QObject(parent)
    , m_pool(std::make_unique<ThreadPool>(2))
    , m_strand(std::make_unique<Strand>(m_pool->ioContext()))
    , m_source(&SignatureVerifier::InstallationCertificate)
{
    // The signal is emitted on a pool thread; a queued connection to a receiver in another thread
    // needs the type registered under this name.
    qRegisterMetaType<SignatureVerifyEventPtr>("Corvane::SignatureVerifyEventPtr");
    m_pool->start();
    CLOG_INFO(kSignatureVerifierTag, "SignatureVerifier is created.");
}

SignatureVerifier::~SignatureVerifier()
{
    // The flag drops first so that a check in the middle of hashing gives up at its next block of
    // at most 1 MiB. The key is freed only after the pool was stopped, because checks use it.
    m_running = false;
    m_pool->stop();
    if (m_trustedKey) {
        EVP_PKEY_free(m_trustedKey);
        CLOG_DEBUG(kSignatureVerifierTag, "~SignatureVerifier freed public key.");
    }
    if (!m_trustedDer.isEmpty())
        CLOG_DEBUG(kSignatureVerifierTag, "~SignatureVerifier freed certificate.");
}

QByteArray SignatureVerifier::InstallationCertificate()
{
    const SigningCertificate::Location location = SigningCertificate::DefaultLocation();
    QFile cer(location.cerPath);
    if (cer.open(QIODevice::ReadOnly))
        return cer.read(kMaxCertificateSize);
    // An installation that has the key but lost the public file.
    QFile passwordFile(location.passwordPath);
    // The certificate can be taken out of the PKCS#12 file only with its password, so both files
    // are needed; the empty result makes trustedKey() report that there is no key.
    if (!QFileInfo::exists(location.pfxPath) || !passwordFile.open(QIODevice::ReadOnly))
        return {};
    DigitalSignature signer;
    if (signer.OpenPfxFile(QString::fromUtf8(passwordFile.readLine()).trimmed(), location.pfxPath) != 0)
        return {};
    return signer.getDerData();
}

void SignatureVerifier::setTrustedCertificateSource(TrustedCertificateSource source)
{
    m_source = std::move(source);
}

void SignatureVerifier::startVerify(const QString& localPath)
{
    boost::asio::post(m_strand->strand, [this, localPath] { verify(localPath); });
}

void SignatureVerifier::cancelVerify(const QString& fileUrl)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_results.remove(fileUrl);
}

// The flag is not raised again, so later checks that reach the hashing end as Failed too. A file
// without a signature is never hashed and still gets its normal result.
void SignatureVerifier::stop()
{
    CLOG_INFO(kSignatureVerifierTag, "Stop SignatureVerifier instance.");
    m_running = false;
}

QMap<QString, int32_t> SignatureVerifier::results() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_results;
}

// Read means only that the structure holds together, with parts left empty when the index lists no
// signature section. Lengths are tested before the bytes are read, so a damaged length field
// cannot cause a huge allocation.
SignatureVerifier::Parse SignatureVerifier::readSignedParts(const QString& path, SignedParts* parts) const
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // A name without a dot, or ending in one, passes; x.KVX passes and x.avi does not.
    if (dot >= 0 && dot != name.size() - 1 && name.mid(dot + 1).compare(QLatin1String("kvx"), Qt::CaseInsensitive) != 0) {
        CLOG_ERROR(kSignatureVerifierTag, "SignatureVerifier::openKvx() File extension error. fileName={}", path.toStdString());
        return Parse::Unreadable;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        CLOG_ERROR(kSignatureVerifierTag, "SignatureVerifier::openKvx() File open error. fileName={}", path.toStdString());
        return Parse::Unreadable;
    }
    const int64_t size = file.size();
    QDataStream in(&file);
    in.setByteOrder(QDataStream::BigEndian);
    int32_t count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok || count < 0 || count > Kvx::MaxIndexEntries) {
        CLOG_ERROR(kSignatureVerifierTag, "SignatureVerifier::openKvx() Damaged offset index. fileName={} count={}", path.toStdString(),
                   count);
        return Parse::Damaged;
    }
    std::map<int32_t, std::pair<int64_t, int64_t>> sections;
    for (int32_t i = 0; i < count; ++i) {
        int32_t id = 0;
        qint64 start = 0;
        qint64 end = 0;
        in >> id >> start >> end;
        if (in.status() != QDataStream::Ok) {
            CLOG_ERROR(kSignatureVerifierTag, "SignatureVerifier::openKvx() Offset index cut short. fileName={}",
                       path.toStdString());
            return Parse::Damaged;
        }
        // When an id is repeated, the last entry counts.
        sections[id] = {start, end};
    }
    const auto signature = sections.find(Kvx::SectionSignature);
    if (signature == sections.end())
        return Parse::Read;
    const int64_t start = signature->second.first;
    const int64_t end = signature->second.second;
    // The block must lie inside the file, after the index, and hold at
    // least its two length fields.
    if (start < Kvx::IndexSize || end > size || end < start || end - start < 8) {
        CLOG_ERROR(kSignatureVerifierTag, "SignatureVerifier::openKvx() Signature block outside the file. fileName={}",
                   path.toStdString());
        return Parse::Damaged;
    }
    if (!file.seek(start))
        return Parse::Damaged;
    int32_t signatureLength = 0;
    in >> signatureLength;
    // Without a password block, the signature block starts at 324 + 584 = 908: the placeholder is
    // at 912, the certificate length at 912 + 256 = 1168 and the DER at 1172. A block ending
    // before 1172 fails the length test below.
    int64_t position = start + 4;
    if (signatureLength > 0) {
        if (signatureLength != Kvx::SignatureSize || position + signatureLength + 4 > end) {
            CLOG_ERROR(kSignatureVerifierTag, "SignatureVerifier::openKvx() Bad signature length {}. fileName={}", signatureLength,
                       path.toStdString());
            return Parse::Damaged;
        }
        parts->placeholder = position;
        parts->signature = file.read(signatureLength);
        position += signatureLength;
    } else {
        // A block whose certificate failed to open: 256 zero bytes, D = 0.
        position = start + 4;
    }
    // After a zero signature length this reads the first four placeholder bytes as the certificate
    // length. They are zero, so both arrays stay empty and the file counts as not signed.
    if (!file.seek(position))
        return Parse::Damaged;
    int32_t certificateLength = 0;
    in >> certificateLength;
    position += 4;
    // The stream keeps its first error, so this test also covers the signature length read above.
    if (in.status() != QDataStream::Ok || certificateLength < 0 || certificateLength > kMaxCertificateSize
        || position + certificateLength > end) {
        CLOG_ERROR(kSignatureVerifierTag, "SignatureVerifier::openKvx() Bad certificate length {}. fileName={}", certificateLength,
                   path.toStdString());
        return Parse::Damaged;
    }
    if (certificateLength > 0)
        parts->certificate = file.read(certificateLength);
    // A short read leaves fewer bytes than the length field promised. A negative signature length
    // fails here at the latest, as no array has a negative size.
    const bool whole = parts->signature.size() == signatureLength && parts->certificate.size() == certificateLength;
    return whole ? Parse::Read : Parse::Damaged;
}

evp_pkey_st* SignatureVerifier::trustedKey()
{
    // Asked again at every check until a key is there: the installation's
    // certificate is made by its first export, which can come after the
    // first check.
    if (!m_trustedKey) {
        m_trustedDer = m_source ? m_source() : QByteArray();
        const auto* bytes = reinterpret_cast<const unsigned char*>(m_trustedDer.constData());
        X509* certificate = m_trustedDer.isEmpty() ? nullptr : d2i_X509(nullptr, &bytes, m_trustedDer.size());
        if (!certificate) {
            ERR_clear_error();
            CLOG_ERROR(kSignatureVerifierTag, "SignatureVerifier::getPublicKey - Failed to load der certificate.");
            return nullptr;
        }
        // The key comes with a reference of its own, so it outlives the certificate freed next;
        // the destructor releases it.
        m_trustedKey = X509_get_pubkey(certificate);
        X509_free(certificate);
        if (!m_trustedKey) {
            CLOG_ERROR(kSignatureVerifierTag, "SignatureVerifier::getPublicKey - Failed to load public Key from X509 cert.");
            return nullptr;
        }
        CLOG_INFO(kSignatureVerifierTag, "SignatureVerifier::getPublicKey Success.");
    }
    return m_trustedKey;
}

int32_t SignatureVerifier::verifyFile(const QString& localPath)
{
    SignedParts parts;
    switch (readSignedParts(localPath, &parts)) {
    case Parse::Unreadable: return Failed;
    case Parse::Damaged:
        // An export whose index or signature block no longer holds together
        // was changed after it was written (a flipped byte, a copy cut
        // short): it cannot be this system's signed file as written.
        CLOG_INFO(kSignatureVerifierTag, "SignatureVerifier::verify() Damaged file fileName={}", localPath.toStdString());
        return Manipulated;
    case Parse::Read: break;
    }
    if (parts.signature.isEmpty() || parts.certificate.isEmpty()) {
        CLOG_INFO(kSignatureVerifierTag, "SignatureVerifier::verify() Not signed file fileName={}", localPath.toStdString());
        return NotSigned;
    }
    EVP_PKEY* key = trustedKey();
    if (!key) {
        CLOG_ERROR(kSignatureVerifierTag, "SignatureVerifier::verify() - Failed to get public key from der Data.");
        return NoTrustedKey;
    }
    // The certificate from the file is only compared, byte for byte, and its key is never used: a
    // file signed with some other key would match its own certificate. A foreign one gives
    // Manipulated without any hashing.
    if (parts.certificate != m_trustedDer)
        return Manipulated;
    CLOG_DEBUG(kSignatureVerifierTag, "SignatureVerifier::verify() - Success to get public key from der data.");
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly))
        return Failed;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key) != 1)
        return Failed;
    // The file was opened anew, so feeding starts at offset 0 and leaves out the placeholder,
    // since a signature cannot cover itself: in the example above, bytes 0 to 911 and then from
    // 1168 on. False means a read error, a digest error or a stop, not a mismatch.
    const bool fed = FeedSignedContent(
        file, parts.placeholder,
        [&](const char* data, size_t length) {
            return EVP_DigestVerifyUpdate(context.get(), data, length) == 1;
        },
        [this] { return m_running.load(); });
    if (!fed)
        return Failed;
    const int outcome = EVP_DigestVerifyFinal(
        context.get(), reinterpret_cast<const unsigned char*>(parts.signature.constData()),
        static_cast<size_t>(parts.signature.size()));
    if (outcome == 1) {
        CLOG_INFO(kSignatureVerifierTag, "SignatureVerifier::verifySignature -> This signature is authentic.");
        return Authentic;
    }
    if (outcome == 0) {
        char text[256] = {};
        ERR_error_string_n(ERR_get_error(), text, sizeof(text));
        ERR_clear_error();
        CLOG_INFO(kSignatureVerifierTag, "SignatureVerifier::verifySignature -> Verification Failed. - 1 {}", text);
        return Manipulated;
    }
    ERR_clear_error();
    CLOG_ERROR(kSignatureVerifierTag, "SignatureVerifier::verifySignature -> Verification Failed. - 2");
    return NoTrustedKey;
}

void SignatureVerifier::verify(const QString& localPath)
{
    const int32_t result = verifyFile(localPath);
    const QString url = QUrl::fromLocalFile(localPath).toString();
    if (result > 0) {
        // Stored before the signal, so a receiver finds the result in results(). The lock ends
        // with this block: a directly connected slot calling results() would otherwise wait for a
        // mutex its own thread holds.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_results.insert(url, result);
    }
    auto event = std::make_shared<Core::UpdateVerifyResultEvent>();
    event->filePath = url.toStdString();
    event->result = result;
    emit verifyFinished(SignatureVerifyEventPtr::create(std::move(event)));
}

} // namespace Corvane
