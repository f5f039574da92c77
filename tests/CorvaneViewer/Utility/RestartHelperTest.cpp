#include "RestartHelper.h"
#include "WindowsTestEventFilter.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <sys/types.h>

using namespace Corvane::Viewer;
using Corvane::WindowsTestEventFilter;

namespace {

// "<pid> <arguments>" lines the stand-in program wrote in `folder`.
QStringList startedLines(const QString& folder)
{
    QFile file(folder + QStringLiteral("/started.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool waitForLines(const QString& folder, int count)
{
    QDeadlineTimer deadline(30000);
    while (startedLines(folder).size() < count && !deadline.hasExpired())
        QThread::msleep(20);
    return startedLines(folder).size() >= count;
}

bool alive(qint64 pid)
{
    return ::kill(static_cast<pid_t>(pid), 0) == 0 && QFileInfo::exists(QStringLiteral("/proc/%1/exe").arg(pid)) &&
           !QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget().isEmpty();
}

void endProcess(qint64 pid)
{
    if (pid > 0)
        ::kill(static_cast<pid_t>(pid), SIGKILL);
}

// A copy of the stand-in program named like the viewer in `folder`.
QString installProgram(const QString& folder)
{
    const QString program = folder + QStringLiteral("/CorvaneViewer");
    EXPECT_TRUE(QFile::copy(QStringLiteral(CORVANE_FAKE_VIEWER_PROGRAM), program));
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return program;
}

} // namespace

TEST(RestartHelperTest, ExitCodeDecidesTheStatus)
{
    EXPECT_EQ(RestartExitCode, -20230905);
    EXPECT_EQ(exitStatusText(RestartExitCode), QLatin1String("Restart"));
    for (int code : {0, 1, -1, 7})
        EXPECT_EQ(exitStatusText(code), QLatin1String("NormalExit")) << code;
}

TEST(RestartHelperTest, RestartStartsExactlyOneProcessWithOnlyTheRestartOption)
{
    QTemporaryDir folder;
    const QString program = installProgram(folder.path());

    ASSERT_TRUE(startRestartedProgram(program));

    ASSERT_TRUE(waitForLines(folder.path(), 1));
    const QStringList lines = startedLines(folder.path());
    ASSERT_EQ(lines.size(), 1);
    const QStringList fields = lines.first().split(QLatin1Char(' '));
    ASSERT_EQ(fields.size(), 2);
    EXPECT_EQ(fields.at(1), QLatin1String("--restart"));
    endProcess(fields.at(0).toLongLong());
}

// restart.sh ends the instance the process-id file names, never another
// process of the same name, and starts the program once.
TEST(RestartHelperTest, RestartScriptEndsOnlyTheRecordedInstance)
{
    QTemporaryDir root;
    const QString here = root.path() + QStringLiteral("/program");
    const QString elsewhere = root.path() + QStringLiteral("/other");
    QDir().mkpath(here);
    QDir().mkpath(elsewhere);
    const QString program = installProgram(here);
    const QString otherProgram = installProgram(elsewhere);
    ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANE_RESTART_SCRIPT), here + QStringLiteral("/restart.sh")));

    qint64 recorded = 0;
    qint64 sameName = 0;
    ASSERT_TRUE(QProcess::startDetached(program, {}, QString(), &recorded));
    ASSERT_TRUE(QProcess::startDetached(otherProgram, {}, QString(), &sameName));
    ASSERT_TRUE(waitForLines(here, 1));
    ASSERT_TRUE(waitForLines(elsewhere, 1));
    const QString pidFile = root.path() + QStringLiteral("/viewer.pid");
    {
        QFile file(pidFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::number(recorded) + '\n');
    }

    QProcess script;
    script.start(QStringLiteral("/bin/sh"), {here + QStringLiteral("/restart.sh"), QStringLiteral("CorvaneViewer"), pidFile});
    ASSERT_TRUE(script.waitForFinished(60000));
    EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();

    EXPECT_FALSE(alive(recorded));
    EXPECT_TRUE(alive(sameName));
    ASSERT_TRUE(waitForLines(here, 2));
    const QStringList lines = startedLines(here);
    EXPECT_EQ(lines.size(), 2);
    const qint64 restarted = lines.last().split(QLatin1Char(' ')).first().toLongLong();
    EXPECT_NE(restarted, recorded);
    EXPECT_TRUE(alive(restarted));
    EXPECT_EQ(startedLines(elsewhere).size(), 1);
    endProcess(restarted);
    endProcess(sameName);
    endProcess(recorded);
}

// A stale process-id file (a process of another program) ends nothing.
TEST(RestartHelperTest, RestartScriptLeavesAForeignProcessAlone)
{
    QTemporaryDir root;
    const QString program = installProgram(root.path());
    Q_UNUSED(program)
    ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANE_RESTART_SCRIPT), root.path() + QStringLiteral("/restart.sh")));
    QProcess foreign;
    foreign.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(foreign.waitForStarted());
    const QString pidFile = root.path() + QStringLiteral("/viewer.pid");
    {
        QFile file(pidFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::number(foreign.processId()) + '\n');
    }

    QProcess script;
    script.start(QStringLiteral("/bin/sh"),
                 {root.path() + QStringLiteral("/restart.sh"), QStringLiteral("CorvaneViewer"), pidFile});
    ASSERT_TRUE(script.waitForFinished(60000));

    EXPECT_EQ(foreign.state(), QProcess::Running);
    ASSERT_TRUE(waitForLines(root.path(), 1));
    endProcess(startedLines(root.path()).first().split(QLatin1Char(' ')).first().toLongLong());
    foreign.kill();
    foreign.waitForFinished();
}

TEST(RestartHelperTest, EventFilterSwallowsOnlyTheAccessibilityQuery)
{
    struct Case
    {
        const char* eventType;
        unsigned int message;
        bool swallowed;
    };
    const Case cases[] = {
        {"windows_generic_MSG", 0x003D, true},
        {"windows_dispatcher_MSG", 0x003D, true},
        {"windows_generic_MSG", 0x000F, false},
        {"xcb_generic_event_t", 0x003D, false},
    };
    WindowsTestEventFilter filter;
    for (const Case& c : cases) {
        WindowsTestEventFilter::WindowsMessage message{nullptr, c.message};
        long result = 0;
        EXPECT_EQ(filter.nativeEventFilter(QByteArray(c.eventType), &message, &result), c.swallowed)
            << c.eventType << " " << c.message;
    }
}
