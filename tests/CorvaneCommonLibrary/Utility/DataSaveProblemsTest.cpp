// The first failure to save the program's data reaches the user once.

#include "../Support/ScopedEnv.h"
#include "Logging/LoggerSetup.h"
#include "Settings/QLocalSettings.h"
#include "Utility/DataSaveProblems.h"

#include "Log.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using Corvane::DataSaveProblems;

namespace {

// The reported problem is static state shared by the whole process. Resetting it on both sides
// keeps a report from other tests out of these, and theirs out of later ones.
class DataSaveProblemsTest : public ::testing::Test
{
protected:
    void SetUp() override { DataSaveProblems::ResetForTest(); }
    void TearDown() override { DataSaveProblems::ResetForTest(); }
};

TEST_F(DataSaveProblemsTest, TheFirstProblemIsToldOnceAlsoToALateListener)
{
    DataSaveProblems::Report("log.sqlite", "/data/log.sqlite", "disk I/O error");
    DataSaveProblems::Report("viewer_settings.ini", "/data/viewer_settings.ini", "its folder is read-only");

    std::vector<DataSaveProblems::Problem> told;
    DataSaveProblems::SetListener([&](const DataSaveProblems::Problem& problem) { told.push_back(problem); });
    // Both reports came before there was a listener, so the telling happens inside SetListener,
    // and only the first report is kept for it.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].what, "log.sqlite");
    EXPECT_EQ(told[0].path, "/data/log.sqlite");
    EXPECT_EQ(told[0].reason, "disk I/O error");

    // Neither later reports nor a new listener tell it again.
    DataSaveProblems::Report("app.log", "/data/logs/app.log", "No space left on device");
    DataSaveProblems::SetListener([&](const DataSaveProblems::Problem& problem) { told.push_back(problem); });
    EXPECT_EQ(told.size(), 1u);
    ASSERT_TRUE(DataSaveProblems::First());
    // Having been told does not clear the problem: First() still gives the earliest one.
    EXPECT_EQ(DataSaveProblems::First()->what, "log.sqlite");
}

TEST_F(DataSaveProblemsTest, ReportsFromManyThreadsTellOneProblem)
{
    // Atomic so that a wrong second call from another thread would be counted instead of racing.
    // The threads are joined before it is read.
    std::atomic<int> told{0};
    DataSaveProblems::SetListener([&](const DataSaveProblems::Problem&) { ++told; });
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([i] { DataSaveProblems::Report("w" + std::to_string(i), "p", "r"); });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(told.load(), 1);
}

// Settings whose folder takes no file (here one the system refuses to
// everyone): the save is lost, and the user hears why.
TEST_F(DataSaveProblemsTest, SettingsThatCannotBeWrittenAreReported)
{
    CorvaneTest::TempDir home;
    // Keeps whatever is looked up through HOME inside the temporary folder during the save.
    const CorvaneTest::ScopedEnv homeEnv("HOME", home.path().c_str());
    Corvane::QLocalSettings settings(QStringLiteral("/proc/self/corvane-test/viewer_settings.ini"));
    settings.saveSetting();
    const auto problem = DataSaveProblems::First();
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->what, "viewer_settings.ini");
    EXPECT_EQ(problem->path, "/proc/self/corvane-test/viewer_settings.ini");
    // Tests for a prefix only, because the text after it is the system's own wording.
    EXPECT_EQ(problem->reason.rfind("its folder cannot be written: ", 0), 0u) << problem->reason;
}

// A full disk under the log files: the lines are lost, and the user hears
// of it once.
TEST_F(DataSaveProblemsTest, LogLinesThatCannotBeWrittenAreReported)
{
    CorvaneTest::TempDir dir;
    const std::string logs = dir.path() + "/logs";
    std::filesystem::create_directories(logs);
    // Opening /dev/full works but each write to it fails with "No space left on device". The link
    // must exist before the logger starts, so that app.log leads there.
    std::filesystem::create_symlink("/dev/full", logs + "/app.log");
    Corvane::initializeLogger(logs, false);
    std::vector<DataSaveProblems::Problem> told;
    DataSaveProblems::SetListener([&](const DataSaveProblems::Problem& problem) { told.push_back(problem); });
    CLOG_INFO(Corvane::LogTag::Service, "a line for a full disk");
    CLOG_INFO(Corvane::LogTag::Service, "and another");

    // Takes the file logger out of use before the checks, as a failed ASSERT would leave the test
    // at once and skip this cleanup.
    spdlog::drop_all();
    // drop_all also removes the default logger, so a console one takes its place for the tests
    // that follow.
    spdlog::set_default_logger(
        std::make_shared<spdlog::logger>("", std::make_shared<spdlog::sinks::stdout_color_sink_mt>()));
    spdlog::flush_on(spdlog::level::off);

    ASSERT_EQ(told.size(), 1u);
    // The problem is named after the log folder; the file itself appears only in the reason.
    EXPECT_EQ(told[0].what, "logs");
    EXPECT_EQ(told[0].path, logs);
    EXPECT_NE(told[0].reason.find("app.log"), std::string::npos) << told[0].reason;
}

} // namespace
