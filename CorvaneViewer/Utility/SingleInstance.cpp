#include "SingleInstance.h"

#include "Log.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QSharedMemory>

#include <algorithm>
#include <cstring>

#include <unistd.h>

using Corvane::LogTag::Service;

namespace Corvane::Viewer {

namespace {

QString readStatus(QSharedMemory& shared)
{
    QString status;
    if (!shared.isAttached() || !shared.lock())
        return status;
    const QByteArray bytes(static_cast<const char*>(shared.constData()), shared.size());
    shared.unlock();
    QDataStream in(bytes);
    in >> status;
    // A segment whose owner wrote nothing yet is all zero: an empty text.
    if (in.status() != QDataStream::Ok)
        status.clear();
    return status;
}

bool createSegment(QSharedMemory& shared)
{
    if (!shared.create(SingleInstance::SegmentSize, QSharedMemory::ReadWrite))
        return false;
    CLOG_DEBUG(Service, "| checkRunning | shared.create() return success. There is no running viewer.");
    return true;
}

} // namespace

QString SingleInstance::keyOfUser(unsigned uid)
{
    return QStringLiteral("%1-%2").arg(QLatin1String(Key)).arg(uid);
}

QString SingleInstance::sessionKey()
{
    return keyOfUser(static_cast<unsigned>(::geteuid()));
}

bool checkRunning(QSharedMemory& shared, QString& status)
{
    CLOG_DEBUG(Service, "| checkRunning | Try to create shared memory with {}", shared.key().toStdString());
    if (createSegment(shared))
        return false;
    CLOG_DEBUG(Service, "shared.create() fail (1)");
    // Detaching from a segment nobody else is attached to removes it (and
    // its key file): that is how the segment of a killed instance is taken
    // over. The segment's key is made from only 16 bits of its key file's
    // inode, so the key file made again may get the key of a segment another
    // killed program left behind; the next round removes that one the same
    // way. A running instance stays attached, and every round fails.
    constexpr int kRounds = 4;
    for (int round = 0; round < kRounds; ++round) {
        shared.attach(QSharedMemory::ReadWrite);
        if (status == QLatin1String(SingleInstance::StatusUnknown)) {
            CLOG_DEBUG(Service, "| checkRunning | Try to get program status from shared memory");
            status = readStatus(shared);
            CLOG_DEBUG(Service, "| checkRunning | ===== PROGRAM STATUS : {} =====", status.toStdString());
        }
        if (shared.isAttached())
            shared.detach();
        if (createSegment(shared))
            return false;
        CLOG_DEBUG(Service, "| checkRunning | shared.create() fail ({})", round + 2);
    }
    return true;
}

void writeSharedMemoryStatus(QSharedMemory& shared, const QString& status)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << status;
    }
    if (!shared.isAttached() || !shared.lock()) {
        CLOG_WARN(Service, "Could not write the status {} in shared memory: {}", status.toStdString(),
                  shared.errorString().toStdString());
        return;
    }
    const int count = std::min(bytes.size(), shared.size());
    std::memcpy(shared.data(), bytes.constData(), static_cast<std::size_t>(count));
    shared.unlock();
    // Said once it is there: another instance (or a watcher of this log)
    // that reads the status after this line finds it.
    CLOG_INFO(Service, "Write current status in shared memory. Status={}.", status.toStdString());
}

QString readSharedMemoryStatus(const QString& key)
{
    QSharedMemory shared(key);
    if (!shared.attach(QSharedMemory::ReadOnly))
        return {};
    return readStatus(shared);
}

StartDecision decideStart(QSharedMemory& shared, QString& status, bool restartOption,
                          const std::function<void()>& sleepOneSecond)
{
    if (!checkRunning(shared, status))
        return StartDecision::Proceed;
    int rechecks = 0;
    for (;;) {
        CLOG_INFO(Service, "SHARED MEMORY previousStatus: {}", status.toStdString());
        if (status == QLatin1String(SingleInstance::StatusNormalExit))
            return StartDecision::RunRestartHelper;
        if (!restartOption)
            break;
        CLOG_INFO(Service, "Program is still running.. check restart option, PID={}, SHM_KEY={}",
                  QCoreApplication::applicationPid(), shared.key().toStdString());
        if (rechecks >= 10)
            break;
        if (sleepOneSecond)
            sleepOneSecond();
        ++rechecks;
        if (!checkRunning(shared, status))
            return StartDecision::Proceed;
    }
    CLOG_INFO(Service, "Program is already running.. exit process, PID={}, SHM_KEY={}",
              QCoreApplication::applicationPid(), shared.key().toStdString());
    return StartDecision::AlreadyRunning;
}

} // namespace Corvane::Viewer
