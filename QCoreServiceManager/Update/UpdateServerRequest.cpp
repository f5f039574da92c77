/*
 * Builds the requests to the update server and checks the addresses and file names that go into
 * them.
 */
#include "UpdateServerRequest.h"

#include <QList>
#include <QSsl>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>

bool UpdateServerRequest::IsAllowed(const QUrl& url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

QNetworkRequest UpdateServerRequest::Make(const QUrl& url, const QString& caFile, std::chrono::milliseconds timeout)
{
    QNetworkRequest request(url);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!caFile.isEmpty()) {
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(caFile, QSsl::Pem);
        // Added to the system's authorities, not put in their place. A file that yields no
        // certificate leaves the defaults as they are.
        if (!extra.isEmpty())
            tls.addCaCertificates(extra);
    }
    request.setSslConfiguration(tls);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Counts time without any data moving, so a slow but steady transfer is not cut off.
    request.setTransferTimeout(static_cast<int>(timeout.count()));
    return request;
}

bool UpdateServerRequest::IsPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        // Both separators are refused on every platform, since "\\" also separates folders on
        // Windows.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}
