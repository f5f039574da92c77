/*
 * Runs the real logging setup in a temporary folder and reads back what reaches the files or
 * standard error. A test writes its settings first if it needs any, then calls initializeLogger or
 * installQtMessageHandler, logs a few messages and opens the files at once. No test flushes by
 * hand, so they all rely on records reaching the disk without it. Loggers and handler are
 * process-wide, and the fixture resets them after each test.
 */
#include "Logging/LogSettings.h"
#include "Logging/LoggerSetup.h"

#include "Log.h"
#include "TestSupport.h"
#include "ThreadPool.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <QtGlobal>

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <filesystem>
#include <sstream>

using Corvane::LogTag::Service;

namespace {

bool Exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

// Matches line by line, so that ^ and $ in a pattern mean the ends of one record and not of the
// whole file.
bool AnyLineMatches(const std::string& text, const std::string& pattern)
{
    const QRegularExpression re(QString::fromStdString(pattern));
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (re.match(QString::fromStdString(line)).hasMatch())
            return true;
    return false;
}

// Date and time with milliseconds, without anchors, so callers put "^" in front and the rest of
// the record behind.
constexpr const char* kDateTime = R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d\.\d{3})";

// Setting up logging replaces the process-wide loggers and Qt's message
// handler; each test gets them back as they were for the next test.
class LoggerSetup : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The handler goes before the loggers it may write to. Dropping all loggers takes the
        // default one along, so a plain console logger replaces it, and the flush level returns to
        // spdlog's default, off.
        qInstallMessageHandler(nullptr);
        spdlog::drop_all();
        spdlog::set_default_logger(
            std::make_shared<spdlog::logger>("", std::make_shared<spdlog::sinks::stdout_color_sink_mt>()));
        spdlog::flush_on(spdlog::level::off);
    }

    // Neither "data" nor "logs" exists at the start, so a first run has to create both levels.
    std::string logFolder() const { return m_dir.path() + "/data/logs"; }
    std::string logFile(const char* name) const { return logFolder() + "/" + name; }
    void writeSettings(const std::string& text) const
    {
        // Settings must be in place before the setup call, which would otherwise write its
        // template and follow that.
        std::filesystem::create_directories(logFolder());
        CorvaneTest::WriteFile(logFile("log_settings.conf"), text);
    }

    CorvaneTest::TempDir m_dir;
};

} // namespace

TEST_F(LoggerSetup, FirstRunWritesTemplateAndFollowsItAtOnce)
{
    // Starts before the setup, because a first run without settings must stay silent, although
    // reading a missing file counts as a problem elsewhere.
    testing::internal::CaptureStderr();
    Corvane::initializeLogger(logFolder(), false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    EXPECT_EQ(CorvaneTest::ReadFile(logFile("log_settings.conf")), Corvane::LogSettingsTemplate());
    ASSERT_NE(spdlog::get("stat"), nullptr);
    // The shortcut and the registry must hand out the same logger, or records could go to two
    // different places.
    EXPECT_EQ(Corvane::statLogger(), spdlog::get("stat").get());
    ASSERT_NE(spdlog::get("perform"), nullptr);
    // The template says logfile = false, so no Qt logger is registered.
    EXPECT_EQ(spdlog::get("qtlog"), nullptr);
    EXPECT_EQ(spdlog::default_logger()->name(), "normal");

    CLOG_INFO(Service, "hello {}", 42);
    CLOG_DEBUG(Service, "below the level");
    spdlog::get("perform")->info("decode=3ms");

    const std::string app = CorvaneTest::ReadFile(logFile("app.log"));
    // The template's level field is 6 wide ("  info"), the built-in one 7.
    EXPECT_TRUE(AnyLineMatches(app, std::string("^") + kDateTime + R"( \| +\d+ \|   info \| \[SERVICE\] hello 42$)"))
        << app;
    EXPECT_EQ(app.find("below the level"), std::string::npos);
    EXPECT_TRUE(AnyLineMatches(CorvaneTest::ReadFile(logFile("performance.log")),
                               R"(^\{CurrentTime: \d\d:\d\d:\d\d\.\d{3}, decode=3ms\}$)"));
}

TEST_F(LoggerSetup, BrokenSettingsFallBackToBuiltInValuesAndStayUntouched)
{
    const std::string broken = "console_enable = false\n[normal\nlevel = \"error\"\n";
    writeSettings(broken);

    testing::internal::CaptureStderr();
    Corvane::initializeLogger(logFolder(), false);
    // No logger exists yet: the reason goes to standard error, in one line.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Log settings " + logFile("log_settings.conf") +
                  ": line 2: toml::parse_key: an invalid key appeared; the built-in log settings are in use\n");
    CLOG_INFO(Service, "still logged");
    spdlog::get("perform")->info("decode=3ms");

    // The faulty file must not be replaced by the template, so its owner can still correct it.
    EXPECT_EQ(CorvaneTest::ReadFile(logFile("log_settings.conf")), broken);
    // Four spaces before "info": one separator and a level field 7 wide. The template's field of 6
    // would give three, so the built-in pattern is in use.
    EXPECT_TRUE(AnyLineMatches(CorvaneTest::ReadFile(logFile("app.log")),
                               std::string("^") + kDateTime + R"( \| +\d+ \|    info \| \[SERVICE\] still logged$)"));
    // The built-in pattern puts the message before the time, the reverse of the template's order.
    EXPECT_TRUE(AnyLineMatches(CorvaneTest::ReadFile(logFile("performance.log")),
                               R"(^\{decode=3ms, current_time: \d\d:\d\d:\d\d\.\d{3}\}$)"));
}

TEST_F(LoggerSetup, FilesRotateBySizeAndCountPerSection)
{
    // Sizes are in MiB and files counts the rotated files kept beside the current one. The two
    // sections get different limits to show that each follows its own.
    writeSettings("[normal]\nlevel = \"info\"\nsize = 1\nfiles = 2\n"
                  "[stat]\nlevel = \"info\"\nsize = 2\nfiles = 1\n"
                  "[performance]\nlevel = \"info\"\n[qt]\n");
    Corvane::initializeLogger(logFolder(), false);

    // With its prefix a record is a little over 1,000 bytes, so 1 MiB holds just under 1,000 of
    // them.
    const std::string line(1000, 'x');
    for (int i = 0; i < 3500; ++i) // about 3.5 MiB: three rotations at 1 MiB
        CLOG_INFO(Service, "{}", line);
    for (int i = 0; i < 1500; ++i) // about 1.5 MiB: below the stat limit of 2 MiB
        Corvane::statLogger()->info("{}", line);

    EXPECT_TRUE(Exists(logFile("app.log")));
    EXPECT_TRUE(Exists(logFile("app.1.log")));
    EXPECT_TRUE(Exists(logFile("app.2.log")));
    // The third rotation pushed the oldest file out, so its absence shows the limit at work and
    // not a lack of data.
    EXPECT_FALSE(Exists(logFile("app.3.log")));
    EXPECT_LE(std::filesystem::file_size(logFile("app.1.log")), 1024u * 1024u);
    EXPECT_TRUE(Exists(logFile("stat.log")));
    EXPECT_FALSE(Exists(logFile("stat.1.log")));
}

TEST_F(LoggerSetup, DisabledFileLoggingWritesNoFileAndTagsLinesWithTheirSource)
{
    writeSettings("[normal]\nlevel = \"info\"\n[stat]\n[performance]\n[qt]\nlogfile = true\n");

    // The second argument turns file logging off, and records go to standard error instead.
    Corvane::installQtMessageHandler(logFolder(), true);
    testing::internal::CaptureStderr();
    // The statement after this one must stay directly below it: its __LINE__ - 1 has to give the
    // line of this call, which the pattern further down expects in the source suffix.
    CLOG_INFO(Service, "to the console");
    const int line = __LINE__ - 1;
    qWarning("not captured");
    const std::string console = testing::internal::GetCapturedStderr();

    // The settings ask for a Qt log, but the switch for disabled files takes precedence.
    EXPECT_EQ(spdlog::get("qtlog"), nullptr);
    for (const char* name : {"app.log", "stat.log", "performance.log", "qt.log"})
        EXPECT_FALSE(Exists(logFile(name))) << name;
    EXPECT_TRUE(AnyLineMatches(console, std::string("^") + kDateTime + R"( \| +\d+ \|    info \| \[SERVICE\] to the console \(LoggerSetupTest\.cpp:)"
                                            + std::to_string(line) + R"(\)$)"))
        << console;
}

TEST_F(LoggerSetup, QtMessagesGoUnchangedToTheQtLog)
{
    writeSettings("[normal]\n[stat]\n[performance]\n[qt]\nlogfile = true\n");

    Corvane::installQtMessageHandler(logFolder(), false);
    ASSERT_NE(spdlog::get("qtlog"), nullptr);
    // A Qt message must not be used as a format string; if it were, the braces would be taken for
    // a missing argument.
    qDebug("braces {} stay");
    qInfo("an info");
    qWarning("a warning");
    qCritical("a critical");

    const std::string qt = CorvaneTest::ReadFile(logFile("qt.log"));
    // This log shows the time without a date. Levels are padded to 7 characters, so "info" gets
    // three spaces, while "critical" with its 8 is not cut.
    const std::string head = R"(^\d\d:\d\d:\d\d\.\d{3} \| +\d+ \| )";
    EXPECT_TRUE(AnyLineMatches(qt, head + R"(  debug \| braces \{\} stay$)")) << qt;
    EXPECT_TRUE(AnyLineMatches(qt, head + R"(   info \| an info$)")) << qt;
    EXPECT_TRUE(AnyLineMatches(qt, head + R"(warning \| a warning$)")) << qt;
    EXPECT_TRUE(AnyLineMatches(qt, head + R"(critical \| a critical$)")) << qt;
    // Qt messages go to their own file and must not show up in the application's log as well.
    EXPECT_EQ(CorvaneTest::ReadFile(logFile("app.log")).find("a warning"), std::string::npos);
}

// The logs name devices, users and paths: the log folder is its user's
// alone, and so is every file in it, the rotated ones included.
TEST_F(LoggerSetup, LogFolderAndFilesAreOwnerOnly)
{
    // The mask keeps the read, write and execute bits and drops special ones such as sticky, which
    // say nothing about who may read.
    const auto mode = [](const std::string& path) {
        return static_cast<unsigned>(std::filesystem::status(path).permissions()) & 0777u;
    };
    // A first start: the folder and the settings template are made.
    Corvane::initializeLogger(logFolder(), false);
    CLOG_INFO(Service, "first");
    EXPECT_EQ(mode(logFolder()), 0700u);
    EXPECT_EQ(mode(m_dir.path() + "/data"), 0700u);
    // One record went to app.log; the other two logs must exist with the right mode even though
    // nothing was logged to them.
    for (const char* name : {"log_settings.conf", "app.log", "stat.log", "performance.log"}) {
        ASSERT_TRUE(Exists(logFile(name))) << name;
        EXPECT_EQ(mode(logFile(name)), 0600u) << name;
    }

    // Files a rotation starts, and the Qt log, are owner-only too.
    writeSettings("[normal]\nlevel = \"info\"\nsize = 1\nfiles = 2\n[stat]\n[performance]\n[qt]\nlogfile = true\n");
    // A second setup in the same process has to read the new settings and replace the first
    // loggers: qt.log was off before and is expected now.
    Corvane::installQtMessageHandler(logFolder(), false);
    const std::string line(1000, 'x');
    for (int i = 0; i < 1500; ++i) // about 1.5 MiB: one rotation at 1 MiB
        CLOG_INFO(Service, "{}", line);
    qWarning("a warning");
    // app.1.log was opened by the setup and app.log by the rotation, so both ways of creating a
    // file are checked.
    for (const char* name : {"app.log", "app.1.log", "qt.log"}) {
        ASSERT_TRUE(Exists(logFile(name))) << name;
        EXPECT_EQ(mode(logFile(name)), 0600u) << name;
    }
}
