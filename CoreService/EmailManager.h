#pragma once

#include "EmailManagerDataSource.h"

#include <Records/EventLog.h>
#include <Records/EventRuleItemRecord.h>
#include <Smtp/SmtpClient.h>

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Corvane::Core {

// Sends the e-mails of event rules. Fired rules queue a short text per
// recipient; a worker thread sends what is queued at most once per
// configured interval, one message per recipient, and drops it whatever the
// outcome (no retry, no persistence).
class EmailManager : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // Takes the system-log entry of a rule mail that could not be sent.
    using FailureHandler = std::function<void(const std::shared_ptr<EventLog>& entry)>;

    // The system-log type of a failed rule mail; its data: "Cause" (a
    // failure name of SmtpClient), "Server" (address:port), "Recipient",
    // and "Detail" (the client's own words, no secret in them).
    static constexpr const char* kFailureLogType = "SystemEvent.CoreService.EmailSendFailed";

    struct Options
    {
        // Transport security of the SMTP session; implicit TLS unless the
        // installation says otherwise.
        SmtpClient::ConnectionType connectionType = SmtpClient::SslConnection;
        // Extra trusted certificate authorities (PEM) beside the system's.
        QString caCertificatesFile;
        // Pause between two passes of the worker.
        std::chrono::milliseconds passPeriod{1000};
        // Steady clock of the interval check; the real one when empty.
        Clock clock;
    };

    // The process-wide manager, created on first use; null when none exists
    // yet and the application is already closing down.
    static EmailManager* Instance();

    EmailManager();
    explicit EmailManager(Options options);
    ~EmailManager() override;

    void SetDataSource(std::shared_ptr<EmailManagerDataSource> source);
    // Where failed rule mails are written (the core's system log); none:
    // they are only in the program's log. Any thread.
    void SetFailureHandler(FailureHandler handler);
    // The computer's extra trusted authorities (PEM file), read by the next
    // send; empty: the system's only. Any thread.
    void SetCaCertificatesFile(const QString& path);

    void Start();
    // Ends the worker and waits for it. A send in progress is cut off, so
    // the wait is short even when the mail server hangs.
    void Stop();

    void UpdateEmailMessage(const std::shared_ptr<EventLog>& record, const std::set<EventRuleItemRecord>& items,
                            const std::string& ruleName, const std::string& triggerType);

    void SendEventEmails(std::map<std::string, std::vector<QString>> batch);

    // One pass of the worker: takes the queue when the interval has passed
    // and sends it. True when a batch was handed to SendEventEmails.
    bool WorkerPass();

    const QString& SenderName() const { return m_senderName; }

private:
    std::shared_ptr<EmailManagerDataSource> DataSource() const;
    std::chrono::steady_clock::time_point Now() const;
    void WorkerLoop();
    bool SendOne(const EventEmail& settings, int port, const std::string& recipient,
                 const std::vector<QString>& mails);
    void ReportFailure(SmtpClient::Failure failure, const QString& server, const std::string& recipient,
                       const QString& detail);

    QString m_serverAddress;
    QString m_hostName;
    QString m_userName;
    QString m_senderName;
    std::atomic<std::int64_t> m_lastSentTime{0}; // steady-clock ns
    std::atomic<bool> m_running{false};
    std::shared_ptr<std::thread> m_thread;
    std::recursive_mutex m_mutex; // guards m_pendingMails
    std::map<std::string, std::vector<QString>> m_pendingMails;

    Options m_options;
    mutable std::mutex m_caMutex; // guards m_options.caCertificatesFile
    mutable std::mutex m_sourceMutex;
    std::shared_ptr<EmailManagerDataSource> m_source;
    FailureHandler m_failureHandler; // guarded by m_sourceMutex
    std::mutex m_lifecycleMutex; // Start/Stop against each other
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    // Set (under m_wakeMutex) when a text enters an empty queue: the worker
    // passes at once, so the first mail after a quiet spell does not wait
    // for the next period.
    bool m_queued = false;
    std::atomic<bool> m_stopRequested{false};
    std::mutex m_clientMutex; // guards m_activeClient for Stop's abort
    SmtpClient* m_activeClient = nullptr;
};

} // namespace Corvane::Core
