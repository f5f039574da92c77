/*
 * Collects event mails per recipient address and sends them in batches over SMTP from one worker
 * thread. UpdateEmailMessage turns a fired rule into text and queues it in m_pendingMails;
 * WorkerPass takes the whole map once the configured interval has passed, and SendEventEmails
 * hands each recipient's texts to SendOne as a single mail. The data source supplies users,
 * devices and mail settings, so nothing is queued or sent before SetDataSource. Separate mutexes
 * guard the queue, the wake-up, the source and the active client, so queuing goes on during a
 * send.
 */
#include "EmailManager.h"

#include "LogRecordID.h"

#include <Log.h>
#include <Smtp/EmailAddress.h>
#include <Smtp/MimeMessage.h>
#include <Smtp/MimeText.h>

#include <QCoreApplication>
#include <QSysInfo>
#include <QtGlobal>

#include <cstdlib>
#include <utility>

namespace Corvane::Core {

namespace {

constexpr std::int64_t kOneDayNs = 86400000000000LL;

std::int64_t ToNs(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

QString EnvironmentText(const char* name)
{
    const char* value = std::getenv(name);
    return value ? QString::fromLocal8Bit(value) : QString();
}

// The mail's words in the program's language: the interface catalogue's
// ("CorvaneLinguist"), the text itself where the catalogue has none.
QString Words(const char* text)
{
    // Qt hands back the source text when it finds no translation, so the fallback matters for an
    // entry translated to nothing.
    const QString words = QCoreApplication::translate("CorvaneLinguist", text);
    return words.isEmpty() ? QString::fromUtf8(text) : words;
}

// What fired, as the mail names it: the trigger type's words, with the
// device's input number for an alarm input ("Alarm input (2)").
QString EventText(const EventLog& record, const std::string& triggerType)
{
    if (record.type == "AlarmInput") {
        const auto input = record.sourceParameters.find("SystemID");
        // An alarm input without a SystemID falls through to the trigger type's own words.
        if (input != record.sourceParameters.end())
            return Words(QT_TRANSLATE_NOOP("CorvaneLinguist", "Alarm input %1"))
                .arg(QString::fromStdString(input->second));
    }
    return Words(triggerType.c_str());
}

} // namespace

EmailManager* EmailManager::Instance()
{
    static std::mutex instanceMutex;
    static std::unique_ptr<EmailManager> instance;
    std::lock_guard<std::mutex> lock(instanceMutex);
    if (!instance) {
        // Once the application is closing no new instance is created, so callers must be ready for
        // null. An instance that already exists is still returned.
        if (QCoreApplication::closingDown())
            return nullptr;
        instance = std::make_unique<EmailManager>();
    }
    return instance.get();
}

EmailManager::EmailManager()
    : EmailManager(Options())
{
}

EmailManager::EmailManager(Options options)
    : m_options(std::move(options))
{
    // USER is the usual variable on Unix systems, USERNAME on Windows. If neither is set the name
    // stays empty and the sender reads like "Corvane Viewer[desk1/]".
    m_userName = EnvironmentText("USER");
    if (m_userName.isEmpty())
        m_userName = EnvironmentText("USERNAME");
    m_hostName = QSysInfo::machineHostName();
    if (m_hostName.isEmpty())
        m_hostName = QStringLiteral("unknown");
    m_senderName = QStringLiteral("Corvane Viewer[") + m_hostName + QStringLiteral("/") + m_userName
                   + QStringLiteral("]");
    // Dated one day back so the first mail need not wait: with an interval of 60 seconds the first
    // pass sees 86400 seconds elapsed.
    m_lastSentTime = ToNs(Now()) - kOneDayNs;
}

EmailManager::~EmailManager()
{
    Stop();
}

void EmailManager::SetDataSource(std::shared_ptr<EmailManagerDataSource> source)
{
    std::lock_guard<std::mutex> lock(m_sourceMutex);
    m_source = std::move(source);
}

void EmailManager::SetFailureHandler(FailureHandler handler)
{
    std::lock_guard<std::mutex> lock(m_sourceMutex);
    m_failureHandler = std::move(handler);
}

// Builds a system log entry and gives it to the handler. During a send this runs on the worker
// thread, so the handler must not call Stop, which joins that thread.
void EmailManager::ReportFailure(SmtpClient::Failure failure, const QString& server, const std::string& recipient,
                                 const QString& detail)
{
    FailureHandler handler;
    {
        // Copied out so that the handler runs without m_sourceMutex and may itself set a new
        // source or handler.
        std::lock_guard<std::mutex> lock(m_sourceMutex);
        handler = m_failureHandler;
    }
    if (!handler)
        return;
    auto entry = std::make_shared<EventLog>();
    entry->eventLogID = NewLogRecordID();
    entry->serviceUtcTimeMsec =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    entry->type = kFailureLogType;
    entry->isService = true;
    entry->dataParameters = {{"Cause", SmtpClient::failureName(failure)},
                             {"Server", server.toStdString()},
                             {"Recipient", recipient},
                             {"Detail", detail.toStdString()}};
    handler(entry);
}

std::shared_ptr<EmailManagerDataSource> EmailManager::DataSource() const
{
    // The returned shared pointer keeps the source alive for the caller even if SetDataSource
    // replaces it meanwhile.
    std::lock_guard<std::mutex> lock(m_sourceMutex);
    return m_source;
}

std::chrono::steady_clock::time_point EmailManager::Now() const
{
    return m_options.clock ? m_options.clock() : std::chrono::steady_clock::now();
}

void EmailManager::Start()
{
    std::lock_guard<std::mutex> lock(m_lifecycleMutex);
    if (m_thread || m_running)
        return;
    // Both flags are set before the thread exists, because WorkerLoop leaves at once when
    // m_running is false and a stop request from an earlier run would suppress sending.
    m_stopRequested = false;
    m_running = true;
    m_thread = std::make_shared<std::thread>([this] { WorkerLoop(); });
}

void EmailManager::Stop()
{
    std::lock_guard<std::mutex> lock(m_lifecycleMutex);
    if (!m_thread)
        return;
    // The worker is joined, never left running: it uses this object, which
    // may be destroyed right after Stop returns. Waking it and cutting off a
    // send in progress bounds the wait by one step of the SMTP client.
    m_stopRequested = true;
    {
        // Changed under the wake mutex so the worker cannot test its condition, miss the
        // notification and then sleep a full period.
        std::lock_guard<std::mutex> wakeLock(m_wakeMutex);
        m_running = false;
    }
    m_wake.notify_all();
    {
        // m_stopRequested is already set at this point. SendOne tests it under this same mutex
        // before registering its client, so it either sees the request or has a client here to
        // abort.
        std::lock_guard<std::mutex> clientLock(m_clientMutex);
        if (m_activeClient)
            m_activeClient->abort();
    }
    if (m_thread->joinable())
        m_thread->join();
    // Clearing the pointer lets Start run again; mails still in m_pendingMails wait for that next
    // run.
    m_thread.reset();
}

void EmailManager::WorkerLoop()
{
    while (m_running) {
        // An exception leaving the thread function would end the process; here it costs one pass
        // and the loop goes on.
        try {
            WorkerPass();
        } catch (const std::exception& e) {
            CLOG_ERROR(LogTag::None, "[EmailManager] worker pass failed: {}", e.what());
        }
        std::unique_lock<std::mutex> lock(m_wakeMutex);
        // The timeout is needed as well as m_queued: mails held back by the interval raise no
        // further signal, so a later timed pass has to pick them up. A mail queued during the pass
        // makes the wait return at once.
        m_wake.wait_for(lock, m_options.passPeriod, [this] { return !m_running || m_queued; });
        m_queued = false;
    }
}

// Returns true when a batch was taken, whether or not its mails were delivered. Without a source
// or settings the queue stays as it is.
bool EmailManager::WorkerPass()
{
    const auto source = DataSource();
    if (!source)
        return false;
    const auto settings = source->GetEventEmail();
    if (!settings)
        return false;

    const std::int64_t now = ToNs(Now());
    const std::int64_t elapsedMs = (now - m_lastSentTime) / 1000000;
    std::map<std::string, std::vector<QString>> batch;
    // The interval is in seconds: with 30, mails wait at 29999 ms and go at 30000 ms.
    if (elapsedMs >= static_cast<std::int64_t>(settings->interval) * 1000) {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // Swapping empties the queue in one step, so the lock is not held during the slow SMTP
        // work and new events start a fresh batch.
        batch.swap(m_pendingMails);
    }
    if (batch.empty())
        return false;
    // Set only when there is something to send, so idle passes do not push the next mail back; a
    // batch that fails still starts a new interval.
    m_lastSentTime = now;
    SendEventEmails(std::move(batch));
    return true;
}

void EmailManager::UpdateEmailMessage(const std::shared_ptr<EventLog>& record,
                                      const std::set<EventRuleItemRecord>& items, const std::string& ruleName,
                                      const std::string& triggerType)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!record)
        return;
    const auto source = DataSource();
    if (!source)
        return;
    const QString dateText = source->FormatDateTime(record->serviceUtcTimeMsec);

    // Reads like "Gate(host) - Door" for a channel event and "Gate(host)" for the device itself;
    // it stays empty when the device is not found.
    std::string sourceText;
    Device device;
    if (source->FindDevice(record->deviceID, device)) {
        sourceText = device.name + "(" + device.connectionInfo.host + ")";
        if (record->isChannel) {
            const auto channel = device.channels.find(record->channelID);
            if (channel != device.channels.end())
                sourceText += " - " + channel->second.name;
        }
    }

    const QString eventText = EventText(*record, triggerType);
    const QString ruleLine =
        Words(QT_TRANSLATE_NOOP("CorvaneLinguist", "Rule Name: ")) + QString::fromStdString(ruleName);
    const QString triggerLine = Words(QT_TRANSLATE_NOOP("CorvaneLinguist", "Event trigger: ")) + eventText
                                + QStringLiteral(" / ") + QString::fromStdString(sourceText)
                                + QStringLiteral(" / ") + dateText;
    // The trailing blank line separates the events when SendOne joins several texts into one body.
    const QString mailText = ruleLine + QStringLiteral("\r\n") + triggerLine + QStringLiteral("\r\n\r\n");
    CLOG_DEBUG(LogTag::None, "EmailManager::UpdateEmailMessage() {}, {}", ruleLine.toStdString(),
               triggerLine.toStdString());

    const std::map<std::string, User> users = source->GetUsers();
    const bool wasEmpty = m_pendingMails.empty();
    for (const EventRuleItemRecord& item : items) {
        // The item's deviceID is looked up among the users, so it has to hold a user id here.
        // Items with no matching user, or whose user has no address, are skipped.
        const auto user = users.find(item.deviceID);
        if (user == users.end() || user->second.email.empty())
            continue;
        // Element 0 is the subject and the rest are texts: after two events the queue holds the
        // first event's words, text 1 and text 2. Users sharing an address share this queue.
        auto& queue = m_pendingMails[user->second.email];
        // The subject names what fired, as the trigger line does.
        if (queue.empty())
            queue.push_back(eventText);
        queue.push_back(mailText);
        CLOG_DEBUG(LogTag::None, "EmailManager::UpdateEmailMessage() email:{}", user->second.email);
    }
    // Only the step from empty to filled wakes the worker; later mails join a batch that is
    // already waiting.
    if (wasEmpty && !m_pendingMails.empty()) {
        {
            std::lock_guard<std::mutex> wakeLock(m_wakeMutex);
            m_queued = true;
        }
        m_wake.notify_all();
    }
}

void EmailManager::SendEventEmails(std::map<std::string, std::vector<QString>> batch)
{
    const auto source = DataSource();
    if (!source)
        return;
    // Read again instead of passed on from WorkerPass; if the settings are gone by now, the batch
    // is dropped.
    const auto settings = source->GetEventEmail();
    if (!settings)
        return;
    m_serverAddress = QString::fromStdString(settings->serverAddress);

    bool portOk = false;
    const int port = QString::fromStdString(settings->port).trimmed().toInt(&portOk, 10);
    // Surrounding blanks are accepted, so " 25 " gives 25, while "0", "70000" and "25a" are
    // refused.
    if (!portOk || port <= 0 || port > 65535) {
        CLOG_INFO(LogTag::None, "[EmailManager] SendEventEmails - fail (invalid port)");
        // One entry for the batch: every recipient's mail is lost alike.
        if (!m_serverAddress.isEmpty() && !batch.empty())
            ReportFailure(SmtpClient::Failure::InvalidAddress,
                          m_serverAddress + QLatin1Char(':') + QString::fromStdString(settings->port),
                          batch.begin()->first, QStringLiteral("invalid port"));
        return;
    }

    for (const auto& [recipient, mails] : batch) {
        // An empty server address drops the batch without a failure entry. A stop request is
        // tested before each recipient, so the remaining mails are not started.
        if (m_serverAddress.isEmpty() || m_stopRequested)
            break;
        if (mails.size() < 2)
            continue;
        SendOne(*settings, port, recipient, mails);
    }
    // The batch goes here whatever happened: failed mails are not retried.
}

void EmailManager::SetCaCertificatesFile(const QString& path)
{
    // Takes effect with the next mail, since SendOne copies the path when it sets up its client.
    std::lock_guard<std::mutex> lock(m_caMutex);
    m_options.caCertificatesFile = path;
}

bool EmailManager::SendOne(const EventEmail& settings, int port, const std::string& recipient,
                           const std::vector<QString>& mails)
{
    CLOG_DEBUG(LogTag::None, "[EmailManager] SendEventEmails - send start");
    // Each recipient gets a client and a connection of its own, so a failure with one does not
    // carry over to the next.
    SmtpClient smtp(m_serverAddress, port, m_options.connectionType);
    smtp.setUser(QString::fromStdString(settings.id));
    smtp.setPassword(QString::fromStdString(settings.password));
    QString caFile;
    {
        std::lock_guard<std::mutex> lock(m_caMutex);
        caFile = m_options.caCertificatesFile;
    }
    if (!caFile.isEmpty())
        smtp.setCaCertificatesFile(caFile);

    MimeMessage message(true);
    const QString address = QString::fromStdString(recipient);
    message.setSender(EmailAddress(QString::fromStdString(settings.sender), m_senderName));
    message.addRecipient(EmailAddress(address, address), MimeMessage::To);
    message.setSubject(mails.front());
    QString body;
    for (std::size_t i = 1; i < mails.size(); ++i)
        body += mails[i];
    MimeText text;
    text.setText(body);
    message.addPart(text);

    {
        std::lock_guard<std::mutex> lock(m_clientMutex);
        if (m_stopRequested)
            return false;
        m_activeClient = &smtp;
    }
    // Declared after smtp and so destroyed before it: on every return the pointer is cleared while
    // the client still exists, and Stop cannot abort a destroyed one.
    struct ClearActive
    {
        EmailManager* self;
        ~ClearActive()
        {
            std::lock_guard<std::mutex> lock(self->m_clientMutex);
            self->m_activeClient = nullptr;
        }
    } clearActive{this};

    // A failed mail is lost (never retried): the system log says so and
    // why, where the operator looks.
    const QString server = m_serverAddress + QLatin1Char(':') + QString::number(port);
    const auto failed = [&](const char* step) {
        CLOG_INFO(LogTag::None, "[EmailManager] SendEventEmails - fail ({})", step);
        CLOG_DEBUG(LogTag::None, "[EmailManager] {}: {} ({})", step, smtp.lastError().toStdString(),
                   SmtpClient::failureName(smtp.failure()));
        // A send cut off by Stop is logged but not reported as a failure.
        if (smtp.failure() != SmtpClient::Failure::Aborted)
            ReportFailure(smtp.failure(), server, recipient, smtp.lastError());
        return false;
    };
    if (!smtp.connectToHost())
        return failed("connect");
    // Login is skipped when the settings ask for no authentication; the connection has to stand
    // first in either case.
    if (settings.authentication && !smtp.login())
        return failed("login");
    if (!smtp.sendMail(message))
        return failed("send");
    CLOG_DEBUG(LogTag::None, "[EmailManager] SendEventEmails - success !!!");
    // The mail has been sent by now, so the outcome of quit does not change the result.
    smtp.quit();
    return true;
}

} // namespace Corvane::Core
