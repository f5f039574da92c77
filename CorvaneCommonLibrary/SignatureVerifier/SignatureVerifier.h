#pragma once

// Checks whether .kvx exports are signed by this installation and unchanged.
// Checks run one at a time, in the order asked, on a worker of the
// verifier's own pool; each ends in one verifyFinished. Results above 0
// (4 authenticated, 5 changed, damaged or foreign, 6 not signed) are kept in a map
// keyed by the file's URL text; 0 (no trusted key) and -1 (unreadable,
// stopped) are announced only.

#include "SignatureVerifier/SignatureVerifyEvent.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

struct evp_pkey_st;

namespace Corvane {

class ThreadPool;

class SignatureVerifier : public QObject
{
    Q_OBJECT
public:
    enum Result : int32_t {
        Failed = -1,
        NoTrustedKey = 0,
        Authentic = 4,
        Manipulated = 5,
        NotSigned = 6,
        Verifying = 7, // set by callers while a check is queued
    };

    // Gives the trusted certificate (DER). Asked at the first signed file,
    // and again at each later one while it gave none (signed files then
    // give 0); kept once it gave a usable certificate.
    using TrustedCertificateSource = std::function<QByteArray()>;

    explicit SignatureVerifier(QObject* parent = nullptr);
    // The installation's certificate: "Cert/CorvaneViewerCert.cer" where the
    // signer keeps it (see SigningCertificate).
    static QByteArray InstallationCertificate();
    ~SignatureVerifier() override;

    // Replaces where the trusted certificate comes from; call before the
    // first check.
    void setTrustedCertificateSource(TrustedCertificateSource source);

    void startVerify(const QString& localPath);
    void cancelVerify(const QString& fileUrl);
    void stop();
    QMap<QString, int32_t> results() const;

    // The check itself, on the calling thread (the worker uses it; tests and
    // the fuzz target may too).
    int32_t verifyFile(const QString& localPath);

signals:
    void verifyFinished(Corvane::SignatureVerifyEventPtr event);

private:
    struct SignedParts;
    // Unreadable: not a .kvx name or not openable. Damaged: opened, but the
    // offset index or the signature block does not hold together.
    enum class Parse { Unreadable, Damaged, Read };
    Parse readSignedParts(const QString& path, SignedParts* parts) const;
    evp_pkey_st* trustedKey();
    void verify(const QString& localPath);

    std::unique_ptr<ThreadPool> m_pool;
    struct Strand;
    std::unique_ptr<Strand> m_strand;
    std::atomic<bool> m_running{true};

    // Worker only (checks are serialised).
    TrustedCertificateSource m_source;
    QByteArray m_trustedDer;
    evp_pkey_st* m_trustedKey = nullptr;

    mutable std::mutex m_mutex;
    QMap<QString, int32_t> m_results;
};

} // namespace Corvane
