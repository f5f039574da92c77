// The dashboard button of the running program opens the health window over
// the registered devices: each card shows its device's disk use from the
// storage summary, its time zone as "GMT+09:00" and its firmware state
// against the firmware list downloaded earlier; when the camera goes away
// the overview's and the card's counts follow.

#include "DevicePeers.h"
#include "ResourcePanel.h"
#include "ViewerSession.h"

#include <UpdateServerStandIn.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QSettings>
#include <QString>

#include <chrono>
#include <string>

namespace CorvaneTest {
namespace {

// Set at the first run and typed again at each login. The fetch test's second start sets no
// password, so that login works only with what the first run stored.
constexpr const char* kAdminPassword = "Cedar#Harbor58";
// Goes into the "window" field of commands and into windowShown() and screenshot(), so that
// lookups search the health window.
const QString kHealthWindow = QStringLiteral("healthMonitoringView");

// Reads labels of the health window. HookClient::get() sends no window name, so this class builds
// its own command through send(). It keeps only a reference to the viewer's hook, so the viewer
// must outlive it.
class Health
{
public:
    explicit Health(ViewerSession& viewer)
        : m_hook(viewer.hook())
    {
    }
    QString text(const QString& name)
    {
        const QJsonObject reply
            = m_hook.send({{"cmd", "get"}, {"name", name}, {"property", "text"}, {"window", kHealthWindow}});
        return reply.value("ok").toBool() ? reply.value("value").toString() : QStringLiteral("<none>");
    }
    // The card whose port is `port` ("deviceCard_<row>"), empty when none.
    QString cardOf(int port)
    {
        for (int row = 0; row < 4; ++row) {
            const QString card = QStringLiteral("deviceCard_%1").arg(row);
            if (text(card + QStringLiteral("/devicePort")) == QString::number(port))
                return card;
        }
        return {};
    }

private:
    HookClient& m_hook;
};

// The steps depend on their order: the firmware list is on disk before the program starts, the
// devices run before they are registered by port, and the healthy figures are read before the
// camera is stopped, so that the later values show a change.
TEST(OperatorHealthMonitoring, DashboardButtonShowsDiskZoneFirmwareAndAStoppedCamera)
{
    ViewerSession viewer("health");
    // The firmware list of an earlier download: both devices run an older
    // recorder firmware than it lists.
    const QString documents = QString::fromStdString(viewer.folder()) + QStringLiteral("/public/Documents/CorvaneViewer");
    // The program has not run in this folder yet, so the path is created before the list is
    // written into it.
    QDir().mkpath(documents);
    {
        // The inner block closes the file, which flushes the list to disk before the program
        // starts.
        QFile list(documents + QStringLiteral("/Update_FW_Info.txt"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        // One line for each device model, so both cards have an entry to be compared with.
        list.write("CRN-1610,,,CRN1610,crn1610_3.02.00,3.02.00_20250101,\n"
                   "CNB-6083,,,CNB6083,cnb6083_1.42.00,1.42.00_20250101,\n");
    }
    DevicePeers peers;
    peers.setQuietEvents(true);
    // The camera keeps Seoul's time; the recorder Central Europe's.
    peers.setFixtureFile("camera", "system.date.txt",
                         "LocalTime=2026-01-15 18:30:00\nUTCTime=2026-01-15 09:30:00\nPOSIXTimeZone=KST-9\n"
                         "DSTEnable=False\n");
    ASSERT_TRUE(peers.start()) << peers.error() << peers.logs();
    ASSERT_TRUE(viewer.start()) << viewer.error() << viewer.logTail();
    ASSERT_TRUE(viewer.acceptAgreement()) << viewer.error();
    ASSERT_TRUE(viewer.setFirstRunPassword(kAdminPassword)) << viewer.error();
    ASSERT_TRUE(viewer.waitForView("login")) << viewer.error();
    ASSERT_TRUE(viewer.submitLogin("admin", kAdminPassword)) << viewer.error();
    ASSERT_TRUE(viewer.waitForView("monitoring")) << viewer.error();
    ResourcePanel panel(viewer);
    ASSERT_TRUE(panel.registerByAddress(peers.recorderHttpPort())) << viewer.logTail(20000);
    ASSERT_TRUE(panel.registerByAddress(peers.cameraHttpPort())) << viewer.logTail(20000);
    HookClient& hook = viewer.hook();
    // Every channel of both devices connected before the window opens.
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            const auto cameras = panel.rows({ResourcePanel::kCamera, ResourcePanel::kChannel});
            // The recorder's channels plus the camera's single one. Without the count, a list that
            // is still empty or half filled would pass the loop below, which looks only at rows
            // that exist.
            if (cameras.size() != static_cast<std::size_t>(DevicePeers::kRecorderChannels + 1))
                return false;
            for (const auto& row : cameras)
                if (row.status != ResourcePanel::kNormal)
                    return false;
            return true;
        },
        std::chrono::seconds(90)))
        << ResourcePanel::describe(panel.rows({}));

    ASSERT_TRUE(hook.click("shortcutDashboardButton")) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return viewer.windowShown(kHealthWindow); }, std::chrono::seconds(30)));
    Health health(viewer);
    QString recorder;
    QString camera;
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            // Both names are looked up again on each try, until both cards exist. They then serve
            // as prefixes to the end of the test, which relies on the cards keeping their rows
            // after the camera stops.
            recorder = health.cardOf(peers.recorderHttpPort());
            camera = health.cardOf(peers.cameraHttpPort());
            return !recorder.isEmpty() && !camera.isEmpty();
        },
        std::chrono::seconds(30)));
    // The storage summary: 100 + 50 of 1000 + 500 used.
    EXPECT_TRUE(HookClient::waitFor([&] { return health.text(camera + "/diskUsageText") == QLatin1String("10%"); },
                                    std::chrono::seconds(30)))
        << health.text(camera + "/diskUsageText").toStdString();
    // 150 of 1500 is 10%. This is a single look without a wait, so the recorder's figure must be
    // there by the time the camera's is.
    EXPECT_EQ(health.text(recorder + "/diskUsageText"), QStringLiteral("10%"));
    // POSIX zone strings count hours west of Greenwich, so the fixture's KST-9 lies nine hours
    // ahead of UTC: 18:30 local against 09:30 UTC, shown as GMT+09:00.
    EXPECT_EQ(health.text(camera + "/deviceTimezone"), QStringLiteral("GMT+09:00"));
    EXPECT_EQ(health.text(recorder + "/deviceTimezone"), QStringLiteral("GMT+01:00"));
    EXPECT_EQ(health.text(recorder + "/deviceFirmware"), QStringLiteral("Need to update"));
    EXPECT_EQ(health.text(camera + "/deviceFirmware"), QStringLiteral("Need to update"));
    EXPECT_EQ(health.text("tileNetworkNvrState"), QStringLiteral("Good"));
    // The starting value for the check after the stop, where the same label has to read "Network
    // 1".
    EXPECT_EQ(health.text(camera + "/networkErrorChannelCount"), QStringLiteral("Network 0"));
    // Both devices have an entry in the planted list, so both count.
    EXPECT_EQ(health.text("tileUpdateNvrCount"), QStringLiteral("2"));
    ASSERT_TRUE(viewer.screenshot("health-cards", kHealthWindow)) << viewer.error();

    // The camera loses its power: the window follows without reopening.
    peers.stopCamera();
    EXPECT_TRUE(HookClient::waitFor([&] { return health.text("tileNetworkNvrCount") == QLatin1String("1"); },
                                    std::chrono::seconds(90)))
        << health.text("tileNetworkNvrCount").toStdString();
    // Waited for separately from the tile, since the card's label need not change at the same
    // moment.
    EXPECT_TRUE(HookClient::waitFor(
        [&] { return health.text(camera + "/networkErrorChannelCount") == QLatin1String("Network 1"); },
        std::chrono::seconds(60)))
        << health.text(camera + "/networkErrorChannelCount").toStdString();
    // Joins two labels into one comparison: "Good 0" and "Firmware 0". The camera's only channel
    // now counts under Network and must have left the other two groups.
    EXPECT_EQ(health.text(camera + "/normalChannelCount") + health.text(camera + "/firmwareUpdateChannelCount"), QStringLiteral("Good 0Firmware 0"));
    EXPECT_EQ(health.text("tileNetworkCameraState"), QStringLiteral("Error"));
    ASSERT_TRUE(viewer.screenshot("health-camera-stopped", kHealthWindow)) << viewer.error();

    EXPECT_EQ(viewer.closeByExitDialog(), 0) << viewer.error() << viewer.logTail();
}


// The firmware list comes from the update server right after the program
// starts (no maintenance page opened): the recorder's card says it needs an
// update. A later start whose download fails keeps the list of the last
// complete one, stored and shown.
TEST(OperatorHealthMonitoring, TheFirmwareListIsFetchedAfterStartAndAFailedFetchKeepsIt)
{
    UpdateServerStandIn server;
    // Only the recorder's model is listed, so this test registers the recorder alone and reads no
    // camera card.
    server.put("FW/Update_FW_Info.txt", "CRN-1610,,,CRN1610,crn1610_3.02.00,3.02.00_20250101,\n");
    ViewerSession viewer("health-fetch");
    const QString documents = QString::fromStdString(viewer.folder()) + QStringLiteral("/public/Documents/CorvaneViewer");
    QDir().mkpath(documents);
    // Chooses the server folder the next start downloads from. Call it only while the program is
    // not running. The QSettings object is destroyed at the end of the lambda, which writes the
    // ini file out before start() follows.
    const auto pointAt = [&](const std::string& path) {
        QSettings ini(documents + QStringLiteral("/viewer_settings.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Update/DeviceUpdateServerURL"), QString::fromStdString(server.baseUrl() + path));
        ini.setValue(QStringLiteral("Main/ExtraTrustedCaFile"), QString::fromStdString(server.caFile()));
    };
    // "FW/" is where put() placed the list, so this download finds it.
    pointAt("FW/");
    DevicePeers peers;
    peers.setQuietEvents(true);
    ASSERT_TRUE(peers.start()) << peers.error() << peers.logs();
    ASSERT_TRUE(viewer.start()) << viewer.error() << viewer.logTail();
    ASSERT_TRUE(viewer.acceptAgreement()) << viewer.error();
    ASSERT_TRUE(viewer.setFirstRunPassword(kAdminPassword)) << viewer.error();
    ASSERT_TRUE(viewer.waitForView("login")) << viewer.error();
    const QString stored = documents + QStringLiteral("/Update_FW_Info.txt");
    // Waits for the stored file before logging in, which shows that the download needs neither a
    // login nor an opened page.
    ASSERT_TRUE(HookClient::waitFor([&] { return QFile::exists(stored); }, std::chrono::seconds(30)))
        << "the list was not fetched after start\n" << viewer.logTail(8000);
    ASSERT_TRUE(viewer.submitLogin("admin", kAdminPassword)) << viewer.error();
    ASSERT_TRUE(viewer.waitForView("monitoring")) << viewer.error();
    ResourcePanel panel(viewer);
    ASSERT_TRUE(panel.registerByAddress(peers.recorderHttpPort())) << viewer.logTail(20000);

    // Used in both runs of the program. It takes the hook afresh on each call and opens the health
    // window only when it is not shown yet.
    const auto recorderFirmware = [&] {
        HookClient& hook = viewer.hook();
        if (!viewer.windowShown(kHealthWindow) && !hook.click("shortcutDashboardButton"))
            return QStringLiteral("<no dashboard button>");
        Health health(viewer);
        QString card;
        // The assignment inside the condition keeps the last card name found. Neither wait's
        // result is checked here: after a timeout the last text read is returned, and the caller's
        // comparison fails showing it.
        HookClient::waitFor([&] { return !(card = health.cardOf(peers.recorderHttpPort())).isEmpty(); },
                            std::chrono::seconds(30));
        QString firmware;
        HookClient::waitFor([&] { return (firmware = health.text(card + "/deviceFirmware")) == "Need to update"; },
                            std::chrono::seconds(20));
        return firmware;
    };
    EXPECT_EQ(recorderFirmware(), QStringLiteral("Need to update"));
    ASSERT_TRUE(viewer.screenshot("health-fetched", kHealthWindow)) << viewer.error();
    EXPECT_EQ(viewer.closeByExitDialog(), 0) << viewer.error() << viewer.logTail();

    // The server no longer has the list: the next start's download fails.
    pointAt("gone/");
    // The same viewer object starts again on the same folder, so agreement, password, registered
    // recorder and stored list are still there and the first-run steps are left out.
    ASSERT_TRUE(viewer.start()) << viewer.error() << viewer.logTail();
    ASSERT_TRUE(viewer.submitLogin("admin", kAdminPassword)) << viewer.error();
    ASSERT_TRUE(viewer.waitForView("monitoring")) << viewer.error();
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            // Waits until the server has logged the request for the missing list. Without this,
            // the checks below could pass before any download had been tried.
            for (const std::string& line : server.requests())
                if (line.find("/gone/Update_FW_Info.txt") != std::string::npos)
                    return true;
            return false;
        },
        std::chrono::seconds(30)));
    EXPECT_TRUE(QFile::exists(stored));
    // The file's presence alone would not show that the list is still used; the card's text does.
    EXPECT_EQ(recorderFirmware(), QStringLiteral("Need to update"));
    EXPECT_EQ(viewer.closeByExitDialog(), 0) << viewer.error() << viewer.logTail();
}

} // namespace
} // namespace CorvaneTest
