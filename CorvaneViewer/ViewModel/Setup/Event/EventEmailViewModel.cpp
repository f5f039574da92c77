/*
 * Holds the e-mail server settings for a setup page, loads and saves them through the core bridge,
 * and sends a test mail straight from the viewer over SMTP. readEmail and a successful test both
 * write through the property setters, and saveEmail sends whatever the properties hold at that
 * time. The test runs either in the calling thread or on the global thread pool; both ways share
 * sendMail, which works on copied values only, and takeOutcome, which puts the result back into
 * the object.
 */
#include "EventEmailViewModel.h"

#include <Interfaces/ICoreService.h>
#include <Log.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Records/EventEmail.h>
#include <Requests/ServiceEventRequests.h>
#include <Settings/QLocalSettings.h>
#include <Smtp/EmailAddress.h>
#include <Smtp/MimeMessage.h>
#include <Smtp/MimeText.h>
#include <Smtp/SmtpClient.h>
#include <Utility/AddressInput.h>

#include <QCoreApplication>
#include <QtGlobal>
#include <QMetaObject>
#include <QPointer>
#include <QSysInfo>
#include <QThreadPool>

#include <iterator>
#include <memory>

namespace Corvane::Viewer {

namespace {

// The number counts seconds or minutes as the flag says, so that the list can show "5 minutes"
// where the setting stores 300.
struct IntervalEntry
{
    int number;
    bool minutes;
};

// The "Delivery interval" entries, in list order.
constexpr IntervalEntry kIntervals[] = {{5, false},  {10, false}, {30, false}, {45, false}, {5, true},  {10, true},
                                        {15, true},  {20, true},  {25, true},  {30, true},  {60, true}};

// Gives the stored form of an entry: {45, false} becomes 45 and {60, true} becomes 3600. The
// entries all differ in seconds, so the way back in deliveryIntervalIndex is unambiguous.
int SecondsOf(const IntervalEntry& entry)
{
    return entry.minutes ? entry.number * 60 : entry.number;
}

// USER is the usual variable on Unix systems and USERNAME the one on Windows. If neither is set
// the result is empty, and the sender's display name then has nothing after the slash.
QString UserName()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    return user;
}

} // namespace

EventEmailViewModel::EventEmailViewModel(QObject* parent)
    : EventEmailViewModel(QCoreServiceManager::Instance(), parent)
{
}

EventEmailViewModel::EventEmailViewModel(QCoreServiceManager* bridge, QObject* parent)
    : QObject(parent)
    , m_bridge(bridge)
{
}

// Generates a setter that signals only on a change, with the member already holding the new value
// when the signal fires. The macro is undefined again after its last use, so it does not reach the
// code below.
#define CORVANE_EMAIL_SETTER(Setter, member, Type, signal)                                                            \
    void EventEmailViewModel::Setter(Type value)                                                                       \
    {                                                                                                                  \
        if (member == value)                                                                                           \
            return;                                                                                                    \
        member = value;                                                                                                \
        emit signal();                                                                                                 \
    }
CORVANE_EMAIL_SETTER(setServerAddress, m_serverAddress, const QString&, serverAddressChanged)
CORVANE_EMAIL_SETTER(setId, m_id, const QString&, idChanged)
CORVANE_EMAIL_SETTER(setPassword, m_password, const QString&, passwordChanged)
CORVANE_EMAIL_SETTER(setPort, m_port, const QString&, portChanged)
CORVANE_EMAIL_SETTER(setSender, m_sender, const QString&, senderChanged)
CORVANE_EMAIL_SETTER(setReceiver, m_receiver, const QString&, receiverChanged)
CORVANE_EMAIL_SETTER(setAuthentication, m_authentication, bool, authenticationChanged)
CORVANE_EMAIL_SETTER(setDeliveryInterval, m_deliveryInterval, int, deliveryIntervalChanged)
#undef CORVANE_EMAIL_SETTER

void EventEmailViewModel::setTestTimeouts(std::chrono::milliseconds connectTimeout, std::chrono::milliseconds ioTimeout)
{
    // Affects tests started from now on; one already running on the pool works with the copies it
    // was given.
    m_connectTimeout = connectTimeout;
    m_ioTimeout = ioTimeout;
}

// Loads the stored settings, or defaults when there is no bridge, no database or no stored record.
// Going through the setters means that only the fields that differ send a signal. Edits not yet
// saved are overwritten.
void EventEmailViewModel::readEmail()
{
    std::shared_ptr<Core::EventEmail> stored;
    if (m_bridge && m_bridge->DB())
        stored = m_bridge->DB()->GetEventEmail();
    const Core::EventEmail settings = stored ? *stored : Core::EventEmail();
    setId(QString::fromStdString(settings.id));
    setPassword(QString::fromStdString(settings.password));
    setServerAddress(QString::fromStdString(settings.serverAddress));
    setPort(QString::fromStdString(settings.port));
    setSender(QString::fromStdString(settings.sender));
    setReceiver(QString::fromStdString(settings.receiver));
    // The two fallbacks are spelled out here, so they do not depend on the defaults of the record:
    // no authentication, and 5 seconds, the first entry of the interval list.
    setAuthentication(stored ? settings.authentication : false);
    setDeliveryInterval(stored ? settings.interval : 5);
}

// Sends the current properties without any check; checkApply has to be called beforehand. No reply
// handler is given, so the return value says nothing about whether the core stored the settings.
bool EventEmailViewModel::saveEmail()
{
    auto settings = std::make_shared<Core::EventEmail>();
    settings->sender = m_sender.toStdString();
    settings->receiver = m_receiver.toStdString();
    settings->serverAddress = m_serverAddress.toStdString();
    settings->id = m_id.toStdString();
    settings->password = m_password.toStdString();
    settings->port = m_port.toStdString();
    settings->authentication = m_authentication;
    settings->interval = m_deliveryInterval;
    auto request = std::make_shared<Core::SaveEventEmailRequest>();
    request->eventEmail = settings;
    CLOG_INFO(LogTag::None, "EventEmailViewModel::saveEmail server {} port {} auth {} interval {}",
              settings->serverAddress, settings->port, settings->authentication, settings->interval);
    if (m_bridge)
        m_bridge->RequestToCoreService(&Core::ICoreService::SaveEventEmail, this, request);
    return true;
}

// Reads the settings through the bridge, so startTestEmail calls it before it hands over to the
// worker. An empty result means that sendMail sets no additional certificate file.
QString EventEmailViewModel::caFile() const
{
    if (m_bridge && m_bridge->Settings())
        return m_bridge->Settings()->extraTrustedCaFile();
    return {};
}

// Runs one complete SMTP session and blocks until it ends or fails. It uses no member of the
// object, which lets startTestEmail run it on a pool thread even if the page is closed meanwhile.
// The steps build on each other: connect, log in if asked, send, quit; the first failure ends the
// session and decides the result code.
EventEmailViewModel::TestOutcome EventEmailViewModel::sendMail(const TestMail& mail,
                                                              std::chrono::milliseconds connectTimeout,
                                                              std::chrono::milliseconds ioTimeout,
                                                              const QString& caFile)
{
    // The port arrives as typed text: "465" becomes 465, and text that is not a decimal number
    // becomes 0.
    bool isNumber = false;
    int portNumber = mail.port.toInt(&isNumber, 10);
    if (!isNumber)
        portNumber = 0;
    SmtpClient client(mail.host, portNumber, SmtpClient::SslConnection);
    client.setUser(mail.id);
    client.setPassword(mail.pwd);
    client.setTimeouts(connectTimeout, ioTimeout);
    if (!caFile.isEmpty())
        client.setCaCertificatesFile(caFile);

    MimeMessage message(true);
    MimeText text;
    // Names the machine and the user, so the recipient of a test mail can tell which viewer sent
    // it.
    const QString displayName =
        QStringLiteral("Corvane Viewer[") + QSysInfo::machineHostName() + QLatin1Char('/') + UserName() + QLatin1Char(']');
    message.setSender(EmailAddress(mail.fromMail, displayName));
    message.addRecipient(EmailAddress(mail.toMail, mail.toMail), MimeMessage::To);
    message.setSubject(mail.subject);
    text.setText(mail.part);
    message.addPart(text);

    // The page says why a test failed, in the operator's words.
    const auto failed = [&](TestResult result) {
        // Reads the failure from the client at the moment of the call, so it has to be used right
        // after the step that failed. The log gets the client's detailed error text instead.
        return TestOutcome{result, QString::fromLatin1(SmtpClient::failureText(client.failure()))};
    };
    if (!client.connectToHost()) {
        CLOG_WARN(LogTag::None, "EventEmailViewModel::sendTestEmail connect to {}:{} failed: {}", mail.host.toStdString(),
                  portNumber, client.lastError().toStdString());
        return failed(TestConnectFailed);
    }
    // The user and password were given to the client above in any case, but they are used for a
    // login here only when authentication is switched on.
    if (mail.auth && !client.login()) {
        CLOG_WARN(LogTag::None, "EventEmailViewModel::sendTestEmail login as {} failed: {}", mail.id.toStdString(),
                  client.lastError().toStdString());
        return failed(TestLoginFailed);
    }
    if (!client.sendMail(message)) {
        CLOG_WARN(LogTag::None, "EventEmailViewModel::sendTestEmail send failed: {}", client.lastError().toStdString());
        return failed(TestSendFailed);
    }
    // The message has been handed over by now, so how the closing step goes has no influence on
    // the result.
    client.quit();
    CLOG_INFO(LogTag::None, "EventEmailViewModel::sendTestEmail sent through {}:{}", mail.host.toStdString(), portNumber);
    return {TestSent, QString()};
}

void EventEmailViewModel::setTestFailureReason(const QString& reason)
{
    if (m_testFailureReason == reason)
        return;
    m_testFailureReason = reason;
    emit testFailureReasonChanged();
}

// Takes over the tried values only after a successful test; after a failure just the reason
// changes. A success carries an empty reason, which clears the one from an earlier attempt. The
// values go into the properties alone, so saveEmail is still needed to store them, and the
// delivery interval is not touched.
void EventEmailViewModel::takeOutcome(const TestMail& mail, const TestOutcome& outcome)
{
    setTestFailureReason(outcome.failureReason);
    if (outcome.result != TestSent)
        return;
    setServerAddress(mail.host);
    setPort(mail.port);
    setId(mail.id);
    setPassword(mail.pwd);
    setSender(mail.fromMail);
    setReceiver(mail.toMail);
    setAuthentication(mail.auth);
}

// Blocks the calling thread for the whole session, up to the timeouts. It neither checks nor sets
// the testing flag; startTestEmail is the form that keeps the page responsive.
int EventEmailViewModel::sendTestEmail(const QString& host, const QString& port, const QString& id, const QString& pwd,
                                       const QString& fromMail, const QString& toMail, const QString& subject,
                                       const QString& part, bool auth)
{
    const TestMail mail{host, port, id, pwd, fromMail, toMail, subject, part, auth};
    const TestOutcome outcome = sendMail(mail, m_connectTimeout, m_ioTimeout, caFile());
    takeOutcome(mail, outcome);
    return outcome.result;
}

// Returns true once the test is queued and false while another is running; the result itself comes
// with testEmailFinished.
bool EventEmailViewModel::startTestEmail(const QString& host, const QString& port, const QString& id,
                                         const QString& pwd, const QString& fromMail, const QString& toMail,
                                         const QString& subject, const QString& part, bool auth)
{
    if (m_testing)
        return false;
    // Set before the work is queued and cleared only in the queued call at the end, so there is no
    // gap in which a second test could start.
    m_testing = true;
    emit testingChanged();
    const TestMail mail{host, port, id, pwd, fromMail, toMail, subject, part, auth};
    // The object may be destroyed while the mail is under way. The pointer turns null then, and
    // the worker just passes it on without using it.
    const QPointer<EventEmailViewModel> self(this);
    const auto connectTimeout = m_connectTimeout;
    const auto ioTimeout = m_ioTimeout;
    const QString ca = caFile();
    QThreadPool::globalInstance()->start([self, mail, connectTimeout, ioTimeout, ca] {
        const TestOutcome outcome = sendMail(mail, connectTimeout, ioTimeout, ca);
        // The queued call is addressed to the application object, which lets it run in the main
        // thread without touching this object from the worker. There the null check and the use of
        // the object cannot be interrupted by its deletion in the same thread.
        QMetaObject::invokeMethod(
            qApp,
            [self, mail, outcome] {
                if (!self)
                    return;
                self->takeOutcome(mail, outcome);
                // Cleared before the signals go out, so a slot of testEmailFinished may start the
                // next test at once. The failure reason has been set by then too.
                self->m_testing = false;
                emit self->testingChanged();
                emit self->testEmailFinished(outcome.result);
            },
            Qt::QueuedConnection);
    });
    return true;
}

// Returns the first problem as an untranslated catalogue key, or an empty string when the test may
// start. The address is tested before the port, so with both wrong only the address is reported.
QString EventEmailViewModel::checkTest(const QString& address, const QString& port) const
{
    if (!AddressInput::IsHost(address))
        return QStringLiteral(QT_TRANSLATE_NOOP("CorvaneLinguist", "Please check address."));
    if (!AddressInput::IsPort(port))
        return QStringLiteral(QT_TRANSLATE_NOOP("CorvaneLinguist", "Please check port."));
    return {};
}

// The position in this list is the index that deliveryIntervalIndex returns and
// deliveryIntervalForApply expects, as all three go through kIntervals in order.
QStringList EventEmailViewModel::deliveryIntervalTexts() const
{
    QStringList texts;
    for (const IntervalEntry& entry : kIntervals)
        texts << QString::number(entry.number) + QLatin1Char(' ') +
                     QString::fromLatin1(entry.minutes ? QT_TRANSLATE_NOOP("CorvaneLinguist", "minutes")
                                                       : QT_TRANSLATE_NOOP("CorvaneLinguist", "Seconds"));
    return texts;
}

// A stored 300 gives index 4, "5 minutes". A value that is not offered, such as 60, gives -1, so
// that no entry is shown as selected.
int EventEmailViewModel::deliveryIntervalIndex(int seconds) const
{
    for (int i = 0; i < static_cast<int>(std::size(kIntervals)); ++i)
        if (SecondsOf(kIntervals[i]) == seconds)
            return i;
    return -1;
}

// With no valid selection the present interval is kept, so a stored value outside the list, such
// as 60, survives an apply in which the user did not touch the box. Index 6 gives 15 * 60 = 900.
int EventEmailViewModel::deliveryIntervalForApply(int index) const
{
    if (index < 0 || index >= static_cast<int>(std::size(kIntervals)))
        return m_deliveryInterval;
    return SecondsOf(kIntervals[index]);
}

// Checks the values as typed in the page, before they are put into the properties, and reports the
// first problem in the order address, login, port, sender. The id and password matter only with
// authentication on. The sender just has to be non-empty; its form is not examined, and the
// receiver is not looked at.
QString EventEmailViewModel::checkApply(const QString& address, bool auth, const QString& id, const QString& pwd,
                                        const QString& port, const QString& sender) const
{
    // The address and the port are saved as typed or not at all.
    if (!AddressInput::IsHost(address))
        return QStringLiteral(QT_TRANSLATE_NOOP("CorvaneLinguist", "Please check address."));
    if (auth && (id.isEmpty() || pwd.isEmpty()))
        return QStringLiteral("Please check Id and Password.");
    if (!AddressInput::IsPort(port))
        return QStringLiteral(QT_TRANSLATE_NOOP("CorvaneLinguist", "Please check port."));
    if (sender.isEmpty())
        return QStringLiteral(QT_TRANSLATE_NOOP("CorvaneLinguist", "Please check the sender E-mail address."));
    return {};
}

// Turns the keys returned by the check methods into display text; a key without a translation
// comes back as it is.
QString EventEmailViewModel::translate(const QVariant& text) const
{
    return QCoreApplication::translate("CorvaneLinguist", text.toString().toUtf8().constData());
}

} // namespace Corvane::Viewer
