#pragma once

// Uploads the anonymous usage summary once per run, at exit: signs in to the
// cloud identity service with the statistics account, then writes the JSON
// under the pseudonymous machine id into the realtime JSON database
// (<database>/<version>/<machine id>.json). webRequest blocks its caller in
// a nested event loop until the upload has ended, so the GUI keeps
// processing events meanwhile.
//
// Every exchange is bounded in time and every reply in size, so the exit
// never hangs on a slow or hostile peer. TLS is always verified, against
// the system's trust store, or the file SSL_CERT_FILE names when it is set
// (as OpenSSL's own default does). Without addresses, keys and account in
// the installation's settings nothing is sent.

#include <Statistics/StatisticsSettings.h>

#include <QByteArray>
#include <QEventLoop>
#include <QObject>
#include <QString>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace Corvane {

class StatisticsClient : public QObject
{
    Q_OBJECT

public:
    using LogHook = std::function<void(const QString&)>;

    static constexpr int DefaultTimeoutMs = 10000; // per exchange
    static constexpr qint64 ReplyCap = 1024 * 1024;

    explicit StatisticsClient(QObject* parent = nullptr);
    ~StatisticsClient() override;

    void setStatistics(const QString& machineId, const QString& versionPath, bool test);
    // Uploads `json`; returns when the upload has ended (done or failed).
    void webRequest(const QByteArray& json);

    void setLogHook(LogHook hook) { m_logHook = std::move(hook); }
    // Settings of the upload; without a call the installation's current
    // settings (StatisticsSettings::Current) are read at each upload.
    void setSettings(const StatisticsSettings& settings);
    void setTimeoutMs(int milliseconds) { m_timeoutMs = milliseconds; }

    // What an answer of the identity or database service says: an error
    // (an "error" member), a sign-in with its token (a "kind" member), or
    // anything else (the end of the upload).
    struct Answer
    {
        enum class Kind { Error, SignedIn, Other } kind = Kind::Other;
        QString idToken;
    };
    static Answer ReadAnswer(const QByteArray& bytes);
    // Where the summary goes: <database>/<version>/<machine id>.json?auth=<token>,
    // every part taken from outside percent-encoded.
    static QString DatabaseCallUrl(QString database, const QString& versionPath, const QString& machineId,
                                   const QString& idToken);

    QString machineId() const { return m_machineId; }
    QString versionPath() const { return m_versionPath; }

public slots:
    void networkReplyReadyRead();
    void performAuthenticatedDatabaseCall();

private:
    void report(const QString& text) const;
    // Sends one request of the upload and watches its time and size.
    void send(const QByteArray& verb, const QString& url, const QByteArray& body);
    void onReplyBytes();
    void onTimeout();
    void finishUpload();
    StatisticsSettings settings() const;

    QString m_machineId;
    QString m_versionPath = QStringLiteral("10400");
    QString m_idToken;
    QNetworkAccessManager* m_networkManager = nullptr;
    QNetworkReply* m_currentReply = nullptr;
    QEventLoop m_eventLoop;
    QByteArray m_data;
    LogHook m_logHook;
    bool m_test = false;

    StatisticsSettings m_settings;
    bool m_hasSettings = false;
    StatisticsSettings m_uploadSettings; // of the upload in progress
    int m_timeoutMs = DefaultTimeoutMs;
    QTimer* m_timer = nullptr;
    QByteArray m_received;
    bool m_overflow = false;
    bool m_timedOut = false;
    bool m_running = false;
};

} // namespace Corvane
