/*
 * Counts wrong passwords and runs a lock down by ticks. Outside a lock, verify compares the texts
 * and updates the count; reaching the limit fills m_lockTicks and starts the timer, which calls
 * tick until the lock is over. The locked state and the seconds left both come from m_lockTicks
 * and share one change signal.
 */
#include "ExportAuthenticationLock.h"

#include <QByteArray>

#include <algorithm>

namespace Corvane::Media {

ExportAuthenticationLock::ExportAuthenticationLock(QObject* parent)
    : QObject(parent)
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &ExportAuthenticationLock::tick);
}

void ExportAuthenticationLock::setTicking(bool running)
{
    if (running && !m_timer.isActive())
        m_timer.start();
    else if (!running)
        m_timer.stop();
}

bool ExportAuthenticationLock::sameText(const QString& a, const QString& b)
{
    // Every byte is looked at whatever the first difference, so that the
    // time taken tells nothing about the stored password.
    const QByteArray left = a.toUtf8();
    const QByteArray right = b.toUtf8();
    unsigned char difference = left.size() == right.size() ? 0 : 1;
    // The loop runs over the longer text, reading 0 past the end of the shorter one.
    const int length = std::max(left.size(), right.size());
    for (int i = 0; i < length; ++i) {
        const char x = i < left.size() ? left.at(i) : 0;
        const char y = i < right.size() ? right.at(i) : 0;
        difference |= static_cast<unsigned char>(x ^ y);
    }
    return difference == 0;
}

void ExportAuthenticationLock::setFailures(int count)
{
    if (count == m_failures)
        return;
    m_failures = count;
    emit failureCountChanged();
}

bool ExportAuthenticationLock::verify(const QString& entered, const QString& expected)
{
    if (locked())
        return false;
    // An empty expected password matches nothing, not even empty input, and the attempt counts as
    // a failure.
    if (!expected.isEmpty() && sameText(entered, expected)) {
        setFailures(0);
        return true;
    }
    setFailures(m_failures + 1);
    if (m_failures >= kMaxFailures) {
        m_lockTicks = kLockSeconds;
        setTicking(true);
        emit lockedChanged();
    }
    return false;
}

void ExportAuthenticationLock::tick()
{
    // A tick outside a lock must not take the counter below 0.
    if (!locked())
        return;
    --m_lockTicks;
    if (m_lockTicks == 0) {
        setTicking(false);
        // One more wrong password locks again.
        setFailures(kMaxFailures - 1);
    }
    // Sent on each tick of a lock, since secondsLeft changes too.
    emit lockedChanged();
}

void ExportAuthenticationLock::reset()
{
    setTicking(false);
    // Read before m_lockTicks is cleared; afterwards locked() would be false and the signal would
    // be lost.
    const bool wasLocked = locked();
    m_lockTicks = 0;
    setFailures(0);
    if (wasLocked)
        emit lockedChanged();
}

} // namespace Corvane::Media
