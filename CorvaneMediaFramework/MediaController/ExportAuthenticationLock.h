#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

namespace Corvane::Media {

// The password check before an export: five wrong passwords in a row lock
// the check for thirty seconds; after a lock one more wrong password locks
// it again, and a right one clears the count. The entered text is compared
// in constant time and never kept or logged.
//
// The one-second tick comes from a timer; tests call tick() themselves.
//
// Threads: GUI thread only.
class ExportAuthenticationLock : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool locked READ locked NOTIFY lockedChanged)
    Q_PROPERTY(int secondsLeft READ secondsLeft NOTIFY lockedChanged)
    Q_PROPERTY(int failureCount READ failureCount NOTIFY failureCountChanged)

public:
    static constexpr int kMaxFailures = 5;
    static constexpr int kLockSeconds = 30;

    explicit ExportAuthenticationLock(QObject* parent = nullptr);

    bool locked() const { return m_lockTicks > 0; }
    int secondsLeft() const { return m_lockTicks; }
    int failureCount() const { return m_failures; }

    // True when `entered` (already hashed when the login's password is)
    // equals `expected`. While locked nothing is compared and the answer is
    // false. A wrong answer counts a failure, the fifth starts the lock.
    Q_INVOKABLE bool verify(const QString& entered, const QString& expected);
    // Logging out: no lock, no failures.
    Q_INVOKABLE void reset();

    // The timer drives the lock by these one-second ticks.
    void setTicking(bool running);

public slots:
    void tick();

signals:
    void lockedChanged();
    void failureCountChanged();

private:
    static bool sameText(const QString& a, const QString& b);
    void setFailures(int count);

    int m_failures = 0;
    int m_lockTicks = 0;
    QTimer m_timer;
};

} // namespace Corvane::Media
