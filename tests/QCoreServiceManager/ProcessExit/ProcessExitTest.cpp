#include <TestSupport.h>

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

namespace {

// Each way a process can end with the bridge still alive: it ends with 0,
// the sanitizers say nothing, and the core was destroyed while its logger
// still wrote to the file.
TEST(BridgeProcessExit, CoreGoesBeforeTheLoggersWithoutARelease)
{
    for (const char* how : {"exit-from-event-loop", "return-without-release"}) {
        SCOPED_TRACE(how);
        CorvaneTest::TempDir dir;
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("public"), QString::fromStdString(dir.path()));
        // Every report stops the program, so its exit tells of it too.
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           QStringLiteral("detect_leaks=1:abort_on_error=1"));
        environment.insert(QStringLiteral("UBSAN_OPTIONS"), QStringLiteral("print_stacktrace=1:halt_on_error=1"));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(CORVANE_BRIDGE_EXIT_PROGRAM), {QString::fromLatin1(how)});
        ASSERT_TRUE(program.waitForFinished(120000));
        const std::string output = program.readAll().toStdString();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output;
        EXPECT_EQ(program.exitCode(), 0) << output;
        EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output;
        EXPECT_EQ(output.find("runtime error"), std::string::npos) << output;
        const std::string log = CorvaneTest::ReadFile(dir.path() + "/Documents/BridgeExitProgram/logs/app.log");
        EXPECT_NE(log.find("Destroy a CoreService instance"), std::string::npos) << log;
    }
}

} // namespace
