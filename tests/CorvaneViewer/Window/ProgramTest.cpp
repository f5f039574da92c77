#include "SingleInstance.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <sys/types.h>

#include <memory>

using namespace Corvane::Viewer;

namespace {

// The program in a data folder and an instance namespace of its own: the
// segment's key file lives in TMPDIR, so these instances never meet a
// viewer running elsewhere on the machine.
class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        QDir().mkpath(tmp());
        m_savedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp().toUtf8());
    }

    void TearDown() override
    {
        // Not our children: wait until each is gone, or the segment it still
        // holds outlives the test, and a later start whose key file meets its
        // key (ftok() keeps only 16 bits of the inode) would find it taken.
        for (qint64 pid : m_detached)
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        for (qint64 pid : m_detached) {
            QDeadlineTimer gone(10000);
            while (alive(pid) && !gone.hasExpired())
                QThread::msleep(10);
        }
        for (auto& process : m_processes) {
            if (process->state() != QProcess::NotRunning) {
                ::kill(static_cast<pid_t>(process->processId()), SIGKILL);
                process->waitForFinished(30000);
            }
        }
        // A segment left by a killed instance goes once nobody is attached.
        readSharedMemoryStatus(SingleInstance::sessionKey());
        qputenv("TMPDIR", m_savedTmp);
    }

    // Running, or killed but not yet past the point where it lets go of its
    // memory (a zombie no longer holds the segment, and nobody may reap it).
    static bool alive(qint64 pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        const int end = line.lastIndexOf(')');
        return end >= 0 && line.size() > end + 2 && line.at(end + 2) != 'Z';
    }

    QString tmp() const { return m_folder.path() + QStringLiteral("/tmp"); }
    QString appLog() const { return m_folder.path() + QStringLiteral("/Documents/CorvaneViewer/logs/app.log"); }

    QProcess* start(const QStringList& arguments = {}, const QString& hookSocket = QString())
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!hookSocket.isEmpty())
            environment.insert(QStringLiteral("CORVANE_TEST_HOOK"), hookSocket);
        environment.insert(QStringLiteral("public"), m_folder.path());
        environment.insert(QStringLiteral("TMPDIR"), tmp());
        // A home of its own: the program moves an older data folder it finds
        // in the user's home into its own (logs included) at start.
        environment.insert(QStringLiteral("HOME"), m_folder.path() + QStringLiteral("/home"));
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        // Instances are ended by signals here; their leak check would only
        // report what a killed process still held.
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(QStringLiteral(CORVANE_VIEWER_PROGRAM), arguments);
        EXPECT_TRUE(process->waitForStarted(30000));
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }

    int logCount(const QByteArray& text) const
    {
        QFile file(appLog());
        return file.open(QIODevice::ReadOnly) ? file.readAll().count(text) : 0;
    }

    static bool waitFor(const std::function<bool()>& done, int ms = 120000)
    {
        QDeadlineTimer deadline(ms);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(50);
        }
        return true;
    }

    QString status() const { return readSharedMemoryStatus(SingleInstance::sessionKey()); }

    QTemporaryDir m_folder;
    QByteArray m_savedTmp;
    std::vector<std::unique_ptr<QProcess>> m_processes;
    // Instances the program started itself (a restart), ended by their id.
    std::vector<qint64> m_detached;
};

} // namespace

// One instance per user: a second start finds the first running and shows
// the "already running" dialog; once the first is killed without cleaning
// up, a new start takes over and runs.
TEST_F(ProgramTest, SecondInstanceIsTurnedAwayUntilTheFirstIsKilled)
{
    const QByteArray running = "Write current status in shared memory. Status=Running.";
    QProcess* first = start();
    ASSERT_TRUE(waitFor([&] { return status() == QLatin1String("Running"); })) << first->readAll().toStdString();
    EXPECT_EQ(logCount(running), 1);

    QProcess* second = start();
    ASSERT_TRUE(waitFor([&] { return logCount("Program is already running.. exit process") == 1; }));
    // The dialog holds the second instance in its event loop.
    EXPECT_FALSE(second->waitForFinished(2000));
    EXPECT_EQ(logCount("engine load failed"), 0);
    EXPECT_EQ(logCount(running), 1);
    second->kill();
    second->waitForFinished(30000);
    EXPECT_EQ(status(), QLatin1String("Running"));

    ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
    ASSERT_TRUE(first->waitForFinished(30000));

    QProcess* third = start();
    ASSERT_TRUE(waitFor([&] { return logCount(running) == 2; })) << third->readAll().toStdString();
    EXPECT_EQ(status(), QLatin1String("Running"));
    EXPECT_EQ(third->state(), QProcess::Running);
    EXPECT_EQ(logCount("Program is already running.. exit process"), 1);
}

// The restart exit code: the instance writes "Restart", leaves with 0 and
// starts exactly one new instance with only "--restart", which waits for
// the old one to go and then runs.
TEST_F(ProgramTest, RestartStartsOneNewInstanceWithOnlyTheRestartOption)
{
    const QString hook = m_folder.path() + QStringLiteral("/hook");
    QProcess* first = start({}, hook);
    ASSERT_TRUE(waitFor([&] { return status() == QLatin1String("Running"); })) << first->readAll().toStdString();
    const qint64 firstPid = first->processId();

    // The window manager's exit with restart, as the maintenance screen asks
    // for it, through the test builds' automation socket.
    QLocalSocket socket;
    ASSERT_TRUE(waitFor([&] {
        socket.connectToServer(hook);
        return socket.waitForConnected(1000);
    }));
    socket.write(R"({"cmd":"invoke","context":"windowHandler","method":"exitProgram","args":[true]})"
                 "\n");
    socket.flush();
    socket.waitForBytesWritten(5000);

    ASSERT_TRUE(first->waitForFinished(120000));
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_EQ(logCount("Write current status in shared memory. Status=Restart."), 1);
    EXPECT_EQ(logCount("===========Corvane Viewer RESTART==========="), 1);

    ASSERT_TRUE(waitFor([&] { return logCount("Write current status in shared memory. Status=Running.") == 2; }));
    EXPECT_EQ(status(), QLatin1String("Running"));
    EXPECT_EQ(logCount("START CORVANE VIEWER BY TALDOR RADOVO"), 2);
    EXPECT_EQ(logCount("RESTART=true"), 1);

    // The new instance says it runs before it records its process id: wait
    // until the file names it rather than the first instance.
    const QString pidPath = m_folder.path() + QStringLiteral("/Documents/CorvaneViewer/viewer.pid");
    const auto recordedPid = [&] {
        QFile pidFile(pidPath);
        return pidFile.open(QIODevice::ReadOnly) ? pidFile.readAll().trimmed().toLongLong() : qint64(0);
    };
    ASSERT_TRUE(waitFor([&] { return recordedPid() > 0 && recordedPid() != firstPid; }));
    const qint64 restarted = recordedPid();
    m_detached.push_back(restarted);
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(restarted));
    ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
    const QList<QByteArray> arguments = cmdline.readAll().split('\0');
    ASSERT_GE(arguments.size(), 2);
    EXPECT_EQ(arguments.at(1), QByteArray("--restart"));
    // Only the program and "--restart" (the list ends with an empty field).
    EXPECT_TRUE(arguments.size() == 2 || (arguments.size() == 3 && arguments.at(2).isEmpty()));
}
