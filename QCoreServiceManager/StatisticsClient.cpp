/*
 * Uploads a JSON summary in two exchanges: a POST that signs in and a PUT that writes the data
 * with the token received. webRequest starts the first and waits in m_eventLoop; send issues both
 * requests, and networkReplyReadyRead handles the end of both, going on to
 * performAuthenticatedDatabaseCall after a sign-in. One exchange is in flight at a time, tracked
 * by m_currentReply, with its bytes and failure flags in members that send resets. The upload ends
 * through finishUpload, which lets webRequest return.
 */
#include "StatisticsClient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>
#include <QtGlobal>

#include <utility>

namespace Corvane {

namespace {

// The trust store of the upload: the system's, or the file SSL_CERT_FILE
// names when it is set, as OpenSSL decides for every other TLS client of
// the program. Verification itself is never turned off.
QSslConfiguration TrustConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    const QByteArray file = qgetenv("SSL_CERT_FILE");
    if (!file.isEmpty()) {
        const QList<QSslCertificate> certificates = QSslCertificate::fromPath(QString::fromLocal8Bit(file));
        // Certificates from the file replace the default set rather than extend it. A file that
        // yields none leaves the default set in force.
        if (!certificates.isEmpty())
            configuration.setCaCertificates(certificates);
    }
    return configuration;
}

// Strict parsing rejects malformed text instead of repairing it, and an address without a host is
// refused even when its scheme is https.
bool IsHttpsUrl(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

// The sign-in path appended to the result starts with a slash, so "a//" has to become "a" to avoid
// a doubled one.
QString WithoutTrailingSlash(QString text)
{
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

} // namespace

// The machine id defaults to the one the system reports until setStatistics replaces it. The timer
// is single-shot because send starts it afresh for both exchanges.
StatisticsClient::StatisticsClient(QObject* parent)
    : QObject(parent)
    , m_machineId(QString::fromUtf8(QSysInfo::machineUniqueId()))
    , m_networkManager(new QNetworkAccessManager(this))
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &StatisticsClient::onTimeout);
}

StatisticsClient::~StatisticsClient()
{
    if (m_currentReply) {
        // Disconnect before abort: abort emits finished at once, which would otherwise run
        // networkReplyReadyRead on an object being destroyed.
        m_currentReply->disconnect(this);
        m_currentReply->abort();
        m_currentReply->deleteLater();
        m_currentReply = nullptr;
    }
    m_networkManager->deleteLater();
}

void StatisticsClient::setStatistics(const QString& machineId, const QString& versionPath, bool test)
{
    m_machineId = machineId;
    m_versionPath = versionPath;
    m_test = test;
}

// From here on these settings take precedence over the installation's; there is no way back to the
// latter.
void StatisticsClient::setSettings(const StatisticsSettings& settings)
{
    m_settings = settings;
    m_hasSettings = true;
}

StatisticsSettings StatisticsClient::settings() const
{
    return m_hasSettings ? m_settings : StatisticsSettings::Current();
}

void StatisticsClient::report(const QString& text) const
{
    if (m_logHook)
        m_logHook(text);
}

void StatisticsClient::webRequest(const QByteArray& json)
{
    // The nested event loop keeps delivering events, so a second call can arrive during an upload.
    // It is dropped, not queued.
    if (m_running) {
        report(QStringLiteral("StatisticsClient::webRequest an upload is already running"));
        return;
    }
    m_data = json;
    // Both exchanges work from this one copy, so settings changed while the loop runs cannot split
    // an upload between two configurations.
    m_uploadSettings = settings();
    QString apiKey = m_uploadSettings.apiKey;
    QString database = m_uploadSettings.databaseUrl;
    if (m_test) {
        report(QStringLiteral("StatisticsClient::webRequest request to test URL"));
        apiKey = m_uploadSettings.testApiKey;
        database = m_uploadSettings.testDatabaseUrl;
    }
    // The installation decides where the summary goes; without a complete
    // HTTPS configuration nothing leaves the machine.
    if (apiKey.isEmpty() || m_uploadSettings.email.isEmpty() || m_uploadSettings.password.isEmpty()
        || !IsHttpsUrl(m_uploadSettings.identityUrl) || !IsHttpsUrl(database)) {
        report(QStringLiteral("StatisticsClient::webRequest statistics addresses, keys or account not configured: "
                              "nothing is sent"));
        return;
    }

    const QString url = WithoutTrailingSlash(m_uploadSettings.identityUrl)
        + QStringLiteral("/v1/accounts:signInWithPassword?key=") + QString::fromLatin1(QUrl::toPercentEncoding(apiKey));
    report(QStringLiteral("StatisticsClient::webRequest uniqueid: ") + m_machineId);

    QJsonObject signIn;
    signIn.insert(QStringLiteral("email"), m_uploadSettings.email);
    signIn.insert(QStringLiteral("password"), m_uploadSettings.password);
    signIn.insert(QStringLiteral("returnSecureToken"), true);
    m_idToken.clear();
    m_running = true;
    send("POST", url, QJsonDocument(signIn).toJson(QJsonDocument::Indented));
    report(QStringLiteral("StatisticsClient::webRequest end 1"));
    report(QStringLiteral("StatisticsClient::webRequest end 2"));
    // If the upload has already ended, its quit came before the loop ran and had no effect;
    // entering the loop then would wait for an end that is past.
    if (m_running)
        m_eventLoop.exec();
    m_data.clear();
}

void StatisticsClient::send(const QByteArray& verb, const QString& url, const QByteArray& body)
{
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setSslConfiguration(TrustConfiguration());
    // A redirect is not followed, so the password and the token go to the configured hosts alone.
    // The redirect's own reply is handled like another answer.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    m_received.clear();
    m_overflow = false;
    m_timedOut = false;
    m_currentReply = m_networkManager->sendCustomRequest(request, verb, body);
    connect(m_currentReply, &QNetworkReply::readyRead, this, &StatisticsClient::onReplyBytes);
    connect(m_currentReply, &QNetworkReply::finished, this, &StatisticsClient::networkReplyReadyRead);
    // The limit restarts with this request: at the default 10000 ms, sign-in and write together
    // may take up to about 20 seconds.
    m_timer->start(m_timeoutMs);
}

void StatisticsClient::onReplyBytes()
{
    QNetworkReply* reply = m_currentReply;
    if (!reply || m_overflow)
        return;
    // Reads at most one byte past the cap, enough to notice an overflow without storing the
    // excess: with 1048000 bytes held and a cap of 1048576, at most 577 more are taken.
    m_received += reply->read(ReplyCap + 1 - m_received.size());
    if (m_received.size() > ReplyCap) {
        // Set before abort, which emits finished synchronously: networkReplyReadyRead then runs
        // inside that call and must already see the flag.
        m_overflow = true;
        reply->abort();
    }
}

void StatisticsClient::onTimeout()
{
    if (!m_currentReply)
        return;
    // The flag must precede abort here too, so that the finished handler reports a timeout rather
    // than reading a partial answer.
    m_timedOut = true;
    m_currentReply->abort();
}

void StatisticsClient::finishUpload()
{
    m_timer->stop();
    m_running = false;
    m_idToken.clear();
    m_eventLoop.quit();
}

// Runs when a reply has finished, not when bytes arrive. As a public slot it may also be called
// with no exchange in flight, and then does nothing.
void StatisticsClient::networkReplyReadyRead()
{
    QNetworkReply* reply = m_currentReply;
    if (!reply)
        return;
    m_timer->stop();
    report(QStringLiteral("StatisticsClient::networkReplyReadyRead 1"));
    // Collects bytes not yet signalled. This must come before m_currentReply is cleared, because
    // onReplyBytes reads through that pointer.
    onReplyBytes();
    m_currentReply = nullptr;
    reply->disconnect(this);
    // The reply is still emitting its signal, so deletion waits for the event loop.
    reply->deleteLater();
    report(QStringLiteral("StatisticsClient::networkReplyReadyRead 2"));
    // The reason is the upload's last report.
    if (m_overflow) {
        report(QStringLiteral("StatisticsClient::networkReplyReadyRead - reply larger than %1 bytes: dropped")
                   .arg(ReplyCap));
        finishUpload();
        return;
    }
    if (m_timedOut) {
        report(QStringLiteral("StatisticsClient::webRequest no answer within %1 ms: the upload ends").arg(m_timeoutMs));
        finishUpload();
        return;
    }

    const QByteArray bytes = std::exchange(m_received, QByteArray());
    // The verdict rests on the body alone. An empty body, as after a failed connection, is of kind
    // Other and ends the upload.
    const Answer answer = ReadAnswer(bytes);
    if (answer.kind == Answer::Kind::Error) {
        report(QStringLiteral("StatisticsClient::networkReplyReadyRead - Error occured! ") + QString::fromUtf8(bytes));
        finishUpload();
    } else if (answer.kind == Answer::Kind::SignedIn) {
        m_idToken = answer.idToken;
        report(QStringLiteral("StatisticsClient::networkReplyReadyRead - User signed in successfully"));
        performAuthenticatedDatabaseCall();
    } else {
        report(QStringLiteral("StatisticsClient::networkReplyReadyRead - Response : ") + QString::fromUtf8(bytes));
        finishUpload();
    }
}

void StatisticsClient::performAuthenticatedDatabaseCall()
{
    QString database = m_uploadSettings.databaseUrl;
    if (m_test) {
        report(QStringLiteral("StatisticsClient::performAuthenticatedDatabaseCall request to test URL"));
        database = m_uploadSettings.testDatabaseUrl;
    }
    // Checked again because this slot is public, and because a sign-in answer may lack a usable
    // token. Ending here releases the waiting webRequest.
    if (!m_running || m_idToken.isEmpty() || !IsHttpsUrl(database)) {
        finishUpload();
        return;
    }
    send("PUT", DatabaseCallUrl(database, m_versionPath, m_machineId, m_idToken), m_data);
}

// Bytes that are not a JSON object give an empty object and so Other. "error" wins over "kind"
// when both are present, and an idToken that is missing or not a string becomes an empty token.
StatisticsClient::Answer StatisticsClient::ReadAnswer(const QByteArray& bytes)
{
    Answer answer;
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    if (object.contains(QStringLiteral("error"))) {
        answer.kind = Answer::Kind::Error;
    } else if (object.contains(QStringLiteral("kind"))) {
        answer.kind = Answer::Kind::SignedIn;
        answer.idToken = object.value(QStringLiteral("idToken")).toString();
    }
    return answer;
}

// Database "D", version "10400", machine id "a/b" and token "t" give "D/10400/a%2Fb.json?auth=t":
// the encoded slash keeps the id a single path segment.
QString StatisticsClient::DatabaseCallUrl(QString database, const QString& versionPath, const QString& machineId,
                                          const QString& idToken)
{
    if (!database.endsWith(QLatin1Char('/')))
        database += QLatin1Char('/');
    return database + QString::fromLatin1(QUrl::toPercentEncoding(versionPath)) + QLatin1Char('/')
        + QString::fromLatin1(QUrl::toPercentEncoding(machineId)) + QStringLiteral(".json?auth=")
        + QString::fromLatin1(QUrl::toPercentEncoding(idToken));
}

} // namespace Corvane
