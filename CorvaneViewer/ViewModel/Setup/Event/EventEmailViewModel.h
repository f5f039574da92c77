#pragma once

// The e-mail page: the installation's SMTP settings as a working copy
// (read from the object cache, saved through the core) and a test mail
// sent straight from this computer. GUI thread only.
//
// The test mail blocks the thread that sends it, so connect, login and send
// are each bounded by a time-out; the page sends it off the GUI thread
// (startTestEmail), so the window stays responsive. The server's
// certificate and name are always verified, trusting beside the system's
// authorities only the computer's extra-trusted-CA-file setting. The
// password is never logged.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <chrono>

class QCoreServiceManager;

namespace Corvane::Viewer {

class EventEmailViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString serverAddress READ serverAddress WRITE setServerAddress NOTIFY serverAddressChanged)
    Q_PROPERTY(QString id READ id WRITE setId NOTIFY idChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString port READ port WRITE setPort NOTIFY portChanged)
    Q_PROPERTY(QString sender READ sender WRITE setSender NOTIFY senderChanged)
    Q_PROPERTY(QString receiver READ receiver WRITE setReceiver NOTIFY receiverChanged)
    Q_PROPERTY(bool authentication READ authentication WRITE setAuthentication NOTIFY authenticationChanged)
    Q_PROPERTY(int deliveryInterval READ deliveryInterval WRITE setDeliveryInterval NOTIFY deliveryIntervalChanged)
    // A test mail started by startTestEmail is on its way.
    Q_PROPERTY(bool testing READ testing NOTIFY testingChanged)
    // Why the last test mail failed, untranslated; empty after a success.
    Q_PROPERTY(QString testFailureReason READ testFailureReason NOTIFY testFailureReasonChanged)

public:
    // Results of sendTestEmail.
    enum TestResult { TestSent = 1, TestConnectFailed = -1, TestLoginFailed = -2, TestSendFailed = -3 };

    explicit EventEmailViewModel(QObject* parent = nullptr);
    explicit EventEmailViewModel(QCoreServiceManager* bridge, QObject* parent = nullptr);

    QString serverAddress() const { return m_serverAddress; }
    QString id() const { return m_id; }
    QString password() const { return m_password; }
    QString port() const { return m_port; }
    QString sender() const { return m_sender; }
    QString receiver() const { return m_receiver; }
    bool authentication() const { return m_authentication; }
    int deliveryInterval() const { return m_deliveryInterval; }
    bool testing() const { return m_testing; }
    QString testFailureReason() const { return m_testFailureReason; }
    void setServerAddress(const QString& value);
    void setId(const QString& value);
    void setPassword(const QString& value);
    void setPort(const QString& value);
    void setSender(const QString& value);
    void setReceiver(const QString& value);
    void setAuthentication(bool value);
    void setDeliveryInterval(int value);

    // Bounds of the test mail: the TCP connect, and each later exchange.
    void setTestTimeouts(std::chrono::milliseconds connectTimeout, std::chrono::milliseconds ioTimeout);

    Q_INVOKABLE void readEmail();
    Q_INVOKABLE bool saveEmail();
    Q_INVOKABLE int sendTestEmail(const QString& host, const QString& port, const QString& id, const QString& pwd,
                                  const QString& fromMail, const QString& toMail, const QString& subject,
                                  const QString& part, bool auth);
    // The same test mail on a worker thread: `testing` is true until
    // testEmailFinished(result) arrives on the GUI thread, and the
    // properties take the tested values on success as sendTestEmail does.
    // A test while one is on its way is refused (false). An answer for a
    // model that is gone meanwhile is dropped.
    Q_INVOKABLE bool startTestEmail(const QString& host, const QString& port, const QString& id, const QString& pwd,
                                    const QString& fromMail, const QString& toMail, const QString& subject,
                                    const QString& part, bool auth);
    // The first failed check of "Test" (untranslated), empty when both the
    // server's address and its port are as typed.
    Q_INVOKABLE QString checkTest(const QString& address, const QString& port) const;

    // The "Delivery interval" list: texts (number, blank, unit), the entry
    // that shows `seconds` (-1: none), and what "Apply" stores for a chosen
    // entry. With no entry chosen the interval stays as it is, so a stored
    // value the list cannot show is kept.
    Q_INVOKABLE QStringList deliveryIntervalTexts() const;
    Q_INVOKABLE int deliveryIntervalIndex(int seconds) const;
    Q_INVOKABLE int deliveryIntervalForApply(int index) const;
    // The first failed check of "Apply" (untranslated), empty when all pass.
    Q_INVOKABLE QString checkApply(const QString& address, bool auth, const QString& id, const QString& pwd,
                                   const QString& port, const QString& sender) const;
    Q_INVOKABLE QString translate(const QVariant& text) const;

signals:
    void serverAddressChanged();
    void idChanged();
    void passwordChanged();
    void portChanged();
    void senderChanged();
    void receiverChanged();
    void authenticationChanged();
    void deliveryIntervalChanged();
    void testingChanged();
    void testEmailFinished(int result);
    void testFailureReasonChanged();

private:
    struct TestMail
    {
        QString host;
        QString port;
        QString id;
        QString pwd;
        QString fromMail;
        QString toMail;
        QString subject;
        QString part;
        bool auth = false;
    };
    struct TestOutcome
    {
        int result = TestConnectFailed; // a TestResult
        QString failureReason;          // untranslated; empty on success
    };
    // Connect, login when asked, send. Any thread.
    static TestOutcome sendMail(const TestMail& mail, std::chrono::milliseconds connectTimeout,
                                std::chrono::milliseconds ioTimeout, const QString& caFile);
    // The outcome on the page: the reason, and after a success the tested
    // values as the working copy.
    void takeOutcome(const TestMail& mail, const TestOutcome& outcome);
    void setTestFailureReason(const QString& reason);
    QString caFile() const;

    QCoreServiceManager* m_bridge = nullptr;
    QString m_serverAddress;
    QString m_id;
    QString m_password;
    QString m_port;
    QString m_sender;
    QString m_receiver;
    bool m_authentication = false;
    int m_deliveryInterval = 5;
    QString m_testFailureReason;
    std::chrono::milliseconds m_connectTimeout{5000};
    std::chrono::milliseconds m_ioTimeout{10000};
    bool m_testing = false;
};

} // namespace Corvane::Viewer
