#include "SingleInstance.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSharedMemory>
#include <QUuid>

#include <csignal>
#include <sys/types.h>

#include <memory>

using namespace Corvane::Viewer;

namespace {

QString freshKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// A process holding the segment of `key` with `status`, as a running viewer.
std::unique_ptr<QProcess> startHolder(const QString& key, const QString& status = QStringLiteral("Running"))
{
    auto holder = std::make_unique<QProcess>();
    holder->start(QStringLiteral(CORVANE_SINGLE_INSTANCE_HOLDER), {key, status});
    EXPECT_TRUE(holder->waitForStarted(10000));
    // Its log lines come first; "ready" follows the status write.
    bool ready = false;
    while (!ready && holder->state() == QProcess::Running) {
        if (!holder->canReadLine() && !holder->waitForReadyRead(30000))
            break;
        while (holder->canReadLine())
            ready = ready || holder->readLine().trimmed() == "ready";
    }
    EXPECT_TRUE(ready);
    return holder;
}

void killHard(QProcess& process)
{
    ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
    process.waitForFinished(30000);
}

} // namespace

TEST(SingleInstanceTest, SecondInstanceSeesTheFirstAndItsStatus)
{
    const QString key = freshKey();
    QSharedMemory first(key);
    QString firstStatus = QString::fromLatin1(SingleInstance::StatusUnknown);
    ASSERT_FALSE(checkRunning(first, firstStatus));
    EXPECT_EQ(firstStatus, QLatin1String("Unknown"));

    QSharedMemory second(key);
    QString status = QString::fromLatin1(SingleInstance::StatusUnknown);
    // A segment whose owner wrote nothing yet reads as an empty text.
    ASSERT_TRUE(checkRunning(second, status));
    EXPECT_EQ(status, QString());

    writeSharedMemoryStatus(first, QStringLiteral("Running"));
    QSharedMemory third(key);
    status = QString::fromLatin1(SingleInstance::StatusUnknown);
    ASSERT_TRUE(checkRunning(third, status));
    EXPECT_EQ(status, QLatin1String("Running"));
    EXPECT_EQ(readSharedMemoryStatus(key), QLatin1String("Running"));

    // The status is read only while the caller's value is still "Unknown".
    writeSharedMemoryStatus(first, QStringLiteral("NormalExit"));
    ASSERT_TRUE(checkRunning(third, status));
    EXPECT_EQ(status, QLatin1String("Running"));
}

TEST(SingleInstanceTest, SegmentOfAnOwnerKilledHardIsTakenOver)
{
    const QString key = freshKey();
    std::unique_ptr<QProcess> holder = startHolder(key);
    QSharedMemory probe(key);
    QString status = QString::fromLatin1(SingleInstance::StatusUnknown);
    ASSERT_TRUE(checkRunning(probe, status));
    EXPECT_EQ(status, QLatin1String("Running"));

    killHard(*holder);

    // The killed owner left its segment behind with nobody attached; the
    // re-check removes it and this instance holds a new one.
    QSharedMemory next(key);
    status = QString::fromLatin1(SingleInstance::StatusUnknown);
    EXPECT_FALSE(checkRunning(next, status));
    EXPECT_EQ(status, QLatin1String("Running"));
    writeSharedMemoryStatus(next, QStringLiteral("Running"));
    QSharedMemory another(key);
    status = QString::fromLatin1(SingleInstance::StatusUnknown);
    EXPECT_TRUE(checkRunning(another, status));
}

TEST(SingleInstanceTest, StartDecisionTable)
{
    struct Case
    {
        const char* name;
        const char* holderStatus; // nullptr: no other instance
        bool restartOption;
        int killHolderAfterSleeps; // -1: the holder stays
        StartDecision expected;
        int expectedSleeps;
    };
    const Case cases[] = {
        {"no other instance", nullptr, false, -1, StartDecision::Proceed, 0},
        {"previous instance ending", "NormalExit", false, -1, StartDecision::RunRestartHelper, 0},
        {"previous instance ending, restart", "NormalExit", true, -1, StartDecision::RunRestartHelper, 0},
        {"running, by hand", "Running", false, -1, StartDecision::AlreadyRunning, 0},
        {"restarting, old one goes", "Restart", true, 3, StartDecision::Proceed, 3},
        {"restarting, old one stays", "Restart", true, -1, StartDecision::AlreadyRunning, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = freshKey();
        std::unique_ptr<QProcess> holder;
        if (c.holderStatus)
            holder = startHolder(key, QString::fromLatin1(c.holderStatus));
        QSharedMemory memory(key);
        QString status = QString::fromLatin1(SingleInstance::StatusUnknown);
        int sleeps = 0;
        const StartDecision decision = decideStart(memory, status, c.restartOption, [&] {
            ++sleeps;
            if (sleeps == c.killHolderAfterSleeps && holder)
                killHard(*holder);
        });
        EXPECT_EQ(decision, c.expected);
        EXPECT_EQ(sleeps, c.expectedSleeps);
        if (holder && holder->state() == QProcess::Running)
            killHard(*holder);
    }
}
