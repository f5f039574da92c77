#include "SingleInstance.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSharedMemory>
#include <QTemporaryDir>
#include <QUuid>

#include <csignal>
#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <memory>
#include <utility>
#include <vector>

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

// A process started as another user: the child takes the user's group and
// id before it runs the program, as a login of that user would.
class ProcessAsUser : public QProcess
{
public:
    explicit ProcessAsUser(uid_t uid)
        : m_uid(uid)
    {
    }

protected:
    void setupChildProcess() override
    {
        if (m_uid == ::geteuid())
            return;
        if (::setgroups(0, nullptr) != 0 || ::setgid(m_uid) != 0 || ::setuid(m_uid) != 0)
            ::_exit(126);
    }

private:
    uid_t m_uid;
};

// Starts the holder as `uid` with that user's key, the key files in
// `tmpDir`; its first word: "ready" (it holds the segment) or "taken"
// (another instance of that user runs).
QByteArray startUserHolder(std::vector<std::unique_ptr<QProcess>>& holders, uid_t uid, const QString& tmpDir)
{
    auto holder = std::make_unique<ProcessAsUser>(uid);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), tmpDir);
    // A home that user may write to.
    environment.insert(QStringLiteral("HOME"), tmpDir);
    holder->setProcessEnvironment(environment);
    holder->start(QStringLiteral(CORVANE_SINGLE_INSTANCE_HOLDER), {QStringLiteral("--session")});
    EXPECT_TRUE(holder->waitForStarted(10000));
    QByteArray word;
    QByteArray seen;
    while (word.isEmpty()) {
        while (word.isEmpty() && holder->canReadLine()) {
            const QByteArray line = holder->readLine().trimmed();
            seen += line + '\n';
            if (line == "ready" || line == "taken")
                word = line;
        }
        if (word.isEmpty() && !holder->waitForReadyRead(30000))
            break;
    }
    if (word.isEmpty()) {
        holder->waitForFinished(1000);
        word = "no answer: " + seen + holder->readAll();
    }
    holders.push_back(std::move(holder));
    return word;
}

// Removes the segment a killed holder of `uid` left (nobody attached).
void removeLeftover(uid_t uid, const QString& tmpDir)
{
    const QByteArray savedTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", tmpDir.toUtf8());
    readSharedMemoryStatus(SingleInstance::keyOfUser(uid));
    if (savedTmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", savedTmp);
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

// Two users of one computer, their key files in the one shared temporary
// folder, each run their own instance, while a second start of one user is
// still turned away. Needs root to start the other user's instance.
TEST(SingleInstanceTest, EachUserHasAnInstanceOfTheirOwn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "starting an instance as a second user needs root";
    const uid_t other = 65534; // nobody
    const uid_t me = ::geteuid();
    QTemporaryDir parent;
    ASSERT_TRUE(parent.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(parent.path()).constData(), 0755), 0);
    // The shared temporary folder, as /tmp is.
    const QString tmp = parent.path() + QStringLiteral("/tmp");
    QDir().mkpath(tmp);
    ASSERT_EQ(::chmod(QFile::encodeName(tmp).constData(), 01777), 0);
    EXPECT_NE(SingleInstance::keyOfUser(other), SingleInstance::keyOfUser(me));
    EXPECT_EQ(SingleInstance::sessionKey(), SingleInstance::keyOfUser(me));

    std::vector<std::unique_ptr<QProcess>> holders;
    EXPECT_EQ(startUserHolder(holders, other, tmp), QByteArray("ready"));
    EXPECT_EQ(startUserHolder(holders, me, tmp), QByteArray("ready"));
    EXPECT_EQ(startUserHolder(holders, me, tmp), QByteArray("taken"));
    EXPECT_EQ(startUserHolder(holders, other, tmp), QByteArray("taken"));
    for (auto& holder : holders) {
        if (holder->state() == QProcess::Running)
            killHard(*holder);
    }
    // Each killed holder left its segment behind; the next start of that
    // user takes it over.
    for (const uid_t uid : {other, me}) {
        std::vector<std::unique_ptr<QProcess>> next;
        EXPECT_EQ(startUserHolder(next, uid, tmp), QByteArray("ready"));
        killHard(*next.front());
        removeLeftover(uid, tmp);
    }
}
