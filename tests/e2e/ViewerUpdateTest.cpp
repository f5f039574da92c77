// The viewer's own update with the real program, against the update
// server's stand-in (lighttpd over TLS, trusted through the extra CA file):
// a newer version is shown as "Latest version"; a missing installer (404)
// is asked for again every 3 s; a whole one is downloaded with progress,
// handed to the installer command named in the settings (a script that
// records its argument), is not executable, and the client ends.

#include "Navigator.h"
#include "ViewerSession.h"

#include <TestSupport.h>
#include <UpdateServerStandIn.h>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QString>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace CorvaneTest {
namespace {

constexpr const char* kPassword = "Quay#Signal58";
constexpr const char* kSetup = "setupMainView";
constexpr int kMaintenancePage = 13;
constexpr const char* kInstaller = "CorvaneViewerSetup_9.99.99.bin";

class ViewerUpdateBase : public ::testing::Test
{
protected:
    // The settings the program reads at start: where the update list is,
    // the stand-in's CA, and the installer command.
    static void configure(ViewerSession& viewer, const UpdateServerStandIn& server, const std::string& folder,
                          const std::string& command)
    {
        const QString documents =
            QString::fromStdString(viewer.folder()) + QStringLiteral("/public/Documents/CorvaneViewer");
        QSettings ini(documents + QStringLiteral("/viewer_settings.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Update/UpdateServerURL"), QString::fromStdString(server.baseUrl() + folder));
        ini.setValue(QStringLiteral("Main/ExtraTrustedCaFile"), QString::fromStdString(server.caFile()));
        ini.setValue(QStringLiteral("Update/ViewerInstallerCommand"), QString::fromStdString(command));
    }

    // Up to the monitoring view, then the Maintenance page once the login's
    // check of the update list has answered.
    static bool openMaintenance(ViewerSession& viewer)
    {
        HookClient& hook = viewer.hook();
        if (!viewer.acceptAgreement() || !viewer.setFirstRunPassword(kPassword)
            || !viewer.submitLogin("admin", kPassword) || !viewer.waitForView("monitoring"))
            return false;
        Navigator to(viewer);
        if (!to.openSetupPage(kMaintenancePage))
            return false;
        return HookClient::waitFor(
            [&] {
                // The login's check of the list may answer after the page
                // was shown: the page reads it again, as when shown anew
                // (set-up: the list's answer, not the way to the page, is
                // under test).
                hook.send({{"cmd", "invoke"}, {"window", kSetup}, {"name", "systemMaintenanceView"}, {"on", "model"},
                           {"method", "checkUpdate"}, {"args", QJsonArray()}});
                return hook.get("latestVersion", "text").toString().contains(QStringLiteral("9.99.99"))
                       && hook.get("updateLink", "active").toBool();
            },
            std::chrono::seconds(60));
    }

    // Seconds of the day of the program's log lines that hold `text` (the
    // time stamp "MM/dd/yy hh:mm:ss.zzz" opens each line).
    static std::vector<double> logTimes(const ViewerSession& viewer, const std::string& text)
    {
        std::vector<double> times;
        std::istringstream log(ReadFile(viewer.folder() + "/viewer.log"));
        std::string line;
        while (std::getline(log, line)) {
            int h = 0, m = 0;
            double sec = 0;
            if (line.find(text) != std::string::npos && line.size() > 21
                && std::sscanf(line.c_str() + 9, "%d:%d:%lf", &h, &m, &sec) == 3)
                times.push_back(h * 3600.0 + m * 60.0 + sec);
        }
        return times;
    }

    // Seconds (monotonic, this process) at which the access log showed each
    // new request for `path`, polled every 50 ms.
    static std::vector<double> arrivals(const UpdateServerStandIn& server, const std::string& path, std::size_t count,
                                        std::chrono::seconds timeout)
    {
        std::vector<double> seen;
        const auto start = std::chrono::steady_clock::now();
        HookClient::waitFor(
            [&] {
                std::size_t now = 0;
                for (const std::string& line : server.requests())
                    now += line.find(path) != std::string::npos ? 1 : 0;
                while (seen.size() < now)
                    seen.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
                return seen.size() >= count;
            },
            timeout);
        return seen;
    }
};

// Each scenario is a suite of its own: a suite runs in its own namespaces,
// where no ended program's single-instance segment is left behind.
class ViewerUpdateRetry : public ViewerUpdateBase
{
};
class ViewerUpdateHandOver : public ViewerUpdateBase
{
};
class ViewerUpdateGiveUp : public ViewerUpdateBase
{
};

std::string HistoryLine()
{
    return std::string("1,9.99.99_20300101,") + kInstaller + "\n";
}

TEST_F(ViewerUpdateRetry, MissingInstallerIsAskedForEveryThreeSeconds)
{
    UpdateServerStandIn server;
    server.put("Software/Missing/UpgradeHistory.info", HistoryLine());
    // A 404: asked again every 3 s, the link stays dead meanwhile.
    {
        ViewerSession viewer("viewer-update-404");
        configure(viewer, server, "Software/Missing/", "");
        ASSERT_TRUE(viewer.start()) << viewer.error() << viewer.logTail();
        HookClient& hook = viewer.hook();
        ASSERT_TRUE(openMaintenance(viewer))
            << viewer.error() << " latest: " << hook.get("latestVersion", "text").toString().toStdString()
            << " link: " << hook.get("updateLink", "active").toBool() << " requests: " << server.requests().size();
        ASSERT_TRUE(viewer.screenshot("latest-version", kSetup)) << viewer.error();
        ASSERT_TRUE(hook.click("updateLink", {{"window", kSetup}})) << hook.lastError().toStdString();
        // The access log is written in batches: the arrival times are those
        // of the lines, so the spacing is checked with a second's slack.
        const std::vector<double> seen =
            arrivals(server, std::string("/Software/Missing/") + kInstaller, 4, std::chrono::seconds(30));
        ASSERT_GE(seen.size(), 4u);
        // The program's own log: each failed attempt is followed by the next
        // one 3 s later (a coarse timer: up to 5 % early).
        const std::vector<double> failed = logTimes(viewer, "httpFinished() m_reply->error()");
        const std::vector<double> attempts = logTimes(viewer, "SystemMaintenanceViewModel::startUpdate attempt");
        ASSERT_GE(failed.size(), 3u) << viewer.logTail();
        ASSERT_GE(attempts.size(), failed.size()) << viewer.logTail();
        for (std::size_t i = 0; i + 1 < failed.size() && i + 1 < attempts.size(); ++i) {
            const double wait = attempts[i + 1] - failed[i];
            std::printf("attempt %zu failed, next one %.3f s later\n", i, wait);
            EXPECT_GT(wait, 2.8) << i;
            EXPECT_LT(wait, 3.6) << i;
        }
        EXPECT_FALSE(hook.get("updateLink", "active").toBool()) << "no second download while one is retried";
        ASSERT_TRUE(viewer.screenshot("retrying", kSetup)) << viewer.error();
    }

}

// A whole installer: progress, the installer command with its path, and the
// client ends.
TEST_F(ViewerUpdateHandOver, WholeInstallerGoesToTheInstallerCommandAndTheClientEnds)
{
    UpdateServerStandIn server;
    server.put("Software/Whole/UpgradeHistory.info", HistoryLine());
    const std::string body(300000, 'u');
    server.put(std::string("Software/Whole/") + kInstaller, body);
    ViewerSession viewer("viewer-update");
    const std::string record = viewer.folder() + "/installer-argument.txt";
    const std::string script = viewer.folder() + "/install.sh";
    WriteFile(script, "#!/bin/sh\nprintf '%s' \"$1\" > '" + record + "'\n");
    ::chmod(script.c_str(), 0700);
    configure(viewer, server, "Software/Whole/", script);
    ASSERT_TRUE(viewer.start()) << viewer.error() << viewer.logTail();
    HookClient& hook = viewer.hook();
    ASSERT_TRUE(openMaintenance(viewer))
        << viewer.error() << " latest: " << hook.get("latestVersion", "text").toString().toStdString()
        << " link: " << hook.get("updateLink", "active").toBool() << viewer.logTail();
    ASSERT_TRUE(viewer.screenshot("latest-version", kSetup)) << viewer.error();
    ASSERT_TRUE(hook.click("updateLink", {{"window", kSetup}})) << hook.lastError().toStdString();
    // The program ends once the installer command started.
    int progress = -1;
    HookClient::waitFor(
        [&] {
            const QJsonValue value = hook.get("updateProgressBar", "value");
            if (!value.isUndefined() && !value.isNull())
                progress = std::max(progress, static_cast<int>(value.toDouble()));
            return !hook.connected() || progress >= 100;
        },
        std::chrono::seconds(30));
    std::printf("progress seen: %d\n", progress);
    HookClient::waitFor([&] { return !ReadFile(record).empty(); }, std::chrono::seconds(30));
    const std::string path = viewer.folder() + "/public/Documents/CorvaneViewer/" + kInstaller;
    EXPECT_EQ(ReadFile(record), path);
    EXPECT_EQ(ReadFile(path), body);
    struct stat info{};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0111, 0u) << "the download is never executable: " << std::oct << (info.st_mode & 0777);
    EXPECT_EQ(info.st_mode & 0077, 0u) << "owner-only: " << std::oct << (info.st_mode & 0777);
    viewer.hook().disconnect();
    EXPECT_EQ(viewer.waitForExit(std::chrono::seconds(60)), 0) << "the client did not end\n" << viewer.logTail();
}

// The hundredth attempt gives up: the page says so and the link is live
// again (the wait between attempts shortened for the test).
TEST_F(ViewerUpdateGiveUp, TheLastFailedAttemptShowsTheMessage)
{
    UpdateServerStandIn server;
    server.put("Software/Missing/UpgradeHistory.info", HistoryLine());
    ViewerSession viewer("viewer-update-give-up");
    viewer.setEnvironment("CORVANE_TEST_UPDATE_RETRY_MS", "20");
    configure(viewer, server, "Software/Missing/", "");
    ASSERT_TRUE(viewer.start()) << viewer.error() << viewer.logTail();
    HookClient& hook = viewer.hook();
    ASSERT_TRUE(openMaintenance(viewer))
        << viewer.error() << " latest: " << hook.get("latestVersion", "text").toString().toStdString();
    ASSERT_TRUE(hook.click("updateLink", {{"window", kSetup}})) << hook.lastError().toStdString();
    const QString message = QStringLiteral("updateFailureMessage/messageDialogText");
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown(message); }, std::chrono::seconds(120)))
        << viewer.logTail();
    EXPECT_EQ(hook.get(message, "text").toString(),
              QStringLiteral("The download could not be completed. Please try again later."));
    EXPECT_TRUE(hook.get("updateLink", "active").toBool());
    ASSERT_TRUE(viewer.screenshot("gave-up", kSetup)) << viewer.error();
    const std::vector<double> attempts = logTimes(viewer, "SystemMaintenanceViewModel::startUpdate attempt");
    EXPECT_EQ(attempts.size(), 100u);
    std::size_t asked = 0;
    HookClient::waitFor(
        [&] {
            asked = 0;
            for (const std::string& line : server.requests())
                asked += line.find(std::string("/Software/Missing/") + kInstaller) != std::string::npos ? 1 : 0;
            return asked >= 100;
        },
        std::chrono::seconds(10));
    EXPECT_EQ(asked, 100u);
}

} // namespace
} // namespace CorvaneTest
