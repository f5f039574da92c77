// The set-up window's Maintenance page with the real program: the camera and
// the four-channel recorder registered by the operator are listed with the
// newest firmware the update server's stand-in offers and the older firmware
// painted; server firmware for the camera and the recorder's cameras is
// downloaded, uploaded to the devices (their journals show each upload and
// the channel upgrade cycle) and the downloads are removed afterwards; the
// password tab marks the camera whose password has expired; and the login
// asked the update server for the viewer's upgrade list.

#include "Navigator.h"
#include "ResourcePanel.h"
#include "DevicePeers.h"
#include "ViewerSession.h"

#include <TestSupport.h>
#include <UpdateServerStandIn.h>

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStringList>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace CorvaneTest {
namespace {

constexpr const char* kPassword = "Quay#Signal58";
// Table columns of the firmware tab.
constexpr int kModel = 2;
constexpr int kChannel = 4;
constexpr int kChannelModel = 5;
constexpr int kPath = 9;

// A firmware image of the size a device's is (more than 1 MiB), unlike any
// other so the journal's hash tells them apart.
std::string Image(char seed)
{
    std::string data(3 * 1024 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>((i * 31 + static_cast<unsigned char>(seed)) & 0xff);
    return data;
}

std::string Sha256(const std::string& data)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(data), QCryptographicHash::Sha256).toHex().toStdString();
}

class MaintenancePage : public ::testing::Test
{
protected:
    // The page's table, through the page's view model.
    QJsonObject cell(HookClient& hook, int row, int column, const QString& role = QStringLiteral("display"))
    {
        return hook.send({{"cmd", "cell"},
                          {"window", "setupMainView"},
                          {"name", "deviceMaintenanceView"},
                          {"on", "configModel"},
                          {"row", row},
                          {"column", column},
                          {"role", role}});
    }
    QString text(HookClient& hook, int row, int column)
    {
        const QJsonValue value = cell(hook, row, column).value("value");
        return value.isString() ? value.toString() : value.toVariant().toString();
    }
    int rows(HookClient& hook) { return cell(hook, -1, 0).value("rows").toInt(-1); }
    int columns(HookClient& hook) { return cell(hook, -1, 0).value("columns").toInt(-1); }
    QString status(HookClient& hook, int row) { return text(hook, row, columns(hook) - 1); }
    // Every cell, one row a line, for failure messages.
    std::string dump(HookClient& hook)
    {
        std::string out;
        const int count = rows(hook);
        const int width = columns(hook);
        for (int r = 0; r < count; ++r) {
            for (int c = 0; c < width; ++c)
                out += text(hook, r, c).toStdString() + (c + 1 < width ? " | " : "\n");
        }
        return out;
    }
    QJsonObject call(HookClient& hook, const QString& method, const QJsonArray& args)
    {
        return hook.send({{"cmd", "invoke"},
                          {"window", "setupMainView"},
                          {"name", "deviceMaintenanceView"},
                          {"on", "configModel"},
                          {"method", method},
                          {"args", args}});
    }

    bool registerDevice(ViewerSession& viewer, int port)
    {
        return ResourcePanel(viewer).registerByAddress(port);
    }
};

TEST_F(MaintenancePage, FirmwareFromTheServerAndAnExpiredPassword)
{
    UpdateServerStandIn server;
    // The recorder and both cameras of its first two channels have newer
    // firmware on the server; the recorder registered as the camera runs the
    // same model, so it is offered the same.
    server.put("FW/Update_FW_Info.txt", "CRN-1610,,,CRN1610,crn1610_3.02.00,3.02.00_20250101,\n"
                                        "CNB-6083,,,CNB6083,cnb6083_1.42.00,1.42.00_20250101,\n"
                                        "MVF-8010R,,,MVF8010,mvf8010_2.11.00,2.11.00_20250101,\n");
    const std::string recorderImage = Image('r');
    const std::string cnbImage = Image('c');
    const std::string mvfImage = Image('m');
    server.put("FW/NVR/CRN1610/crn1610_3.02.00.img", recorderImage);
    server.put("FW/NW_Camera/CNB6083/cnb6083_1.42.00.img", cnbImage);
    server.put("FW/NW_Camera/MVF8010/mvf8010_2.11.00.img", mvfImage);
    server.put("Software/CorvaneViewer/UpgradeHistory.info", "1,9.99.99_20300101,CorvaneViewerSetup.exe\n");

    ViewerSession viewer("maintenance");
    const QString documents = QString::fromStdString(viewer.folder()) + QStringLiteral("/public/Documents/CorvaneViewer");
    QDir().mkpath(documents);
    {
        QSettings ini(documents + QStringLiteral("/viewer_settings.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Update/DeviceUpdateServerURL"), QString::fromStdString(server.baseUrl()) + "FW/");
        ini.setValue(QStringLiteral("Update/UpdateServerURL"),
                     QString::fromStdString(server.baseUrl()) + "Software/CorvaneViewer/");
        ini.setValue(QStringLiteral("Main/ExtraTrustedCaFile"), QString::fromStdString(server.caFile()));
    }
    ASSERT_TRUE(viewer.startAsNewAdministrator(kPassword)) << viewer.error() << viewer.logTail();

    // The login asked the server for the viewer's upgrade list.
    EXPECT_TRUE(HookClient::waitFor(
        [&] {
            for (const std::string& line : server.requests())
                if (line.find("/Software/CorvaneViewer/UpgradeHistory.info") != std::string::npos)
                    return true;
            return false;
        },
        std::chrono::seconds(20)));

    DevicePeers peers;
    // The camera's progress parts come slowly enough to be seen on the page.
    peers.addEmulatorArgs("camera", {"--cap-password-expiry", "--password-expired", "--fw-part-interval-ms", "400"});
    peers.addEmulatorArgs("recorder", {"--fw-part-interval-ms", "0"});
    ASSERT_TRUE(peers.start()) << peers.error() << peers.logs();
    ASSERT_TRUE(registerDevice(viewer, peers.cameraHttpPort())) << viewer.logTail(20000);
    ASSERT_TRUE(registerDevice(viewer, peers.recorderHttpPort())) << viewer.logTail(20000);

    HookClient& hook = viewer.hook();
    Navigator to(viewer);
    ASSERT_TRUE(to.openSetupPage(Navigator::DeviceMaintenance)) << to.error();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown("deviceMaintenanceView"); }, std::chrono::seconds(20)));

    // Both devices and the recorder's working channels, with the server's
    // newest firmware where it lists the model.
    int recorderRow = -1;
    int cameraRow = -1;
    std::map<QString, int> channelRows; // channel model -> row
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            recorderRow = cameraRow = -1;
            channelRows.clear();
            const int count = rows(hook);
            // Device rows first ("-" for a channel), then the recorder's channels.
            for (int r = 0; r < count; ++r) {
                if (text(hook, r, kChannel) != QStringLiteral("-"))
                    continue;
                const QString name = text(hook, r, 3);
                if (name.contains(QStringLiteral("Entrance")))
                    cameraRow = r;
                else if (name.contains(QStringLiteral("Lobby")))
                    recorderRow = r;
            }
            if (recorderRow < 0 || cameraRow < 0)
                return false;
            const QString recorderId = text(hook, recorderRow, 0);
            for (int r = 0; r < count; ++r)
                if (text(hook, r, 0) == recorderId && text(hook, r, kChannel) != QStringLiteral("-")
                    && text(hook, r, kPath).contains(QStringLiteral("_")))
                    channelRows[text(hook, r, kChannelModel)] = r;
            return channelRows.size() == 2;
        },
        std::chrono::seconds(30)))
        << dump(hook);
    EXPECT_EQ(text(hook, channelRows[QStringLiteral("CNB-6083")], kPath), QStringLiteral("cnb6083_1.42.00"));
    EXPECT_EQ(text(hook, channelRows[QStringLiteral("MVF-8010R")], kPath), QStringLiteral("mvf8010_2.11.00"));
    for (int row : {recorderRow, cameraRow, channelRows[QStringLiteral("CNB-6083")],
                    channelRows[QStringLiteral("MVF-8010R")]})
        EXPECT_TRUE(cell(hook, row, 0, QStringLiteral("paintRole")).value("value").toBool()) << row << "\n" << dump(hook);
    EXPECT_EQ(text(hook, cameraRow, kPath), QStringLiteral("crn1610_3.02.00"));
    EXPECT_EQ(text(hook, recorderRow, kModel), QStringLiteral("CRN-1610"));
    ASSERT_TRUE(viewer.screenshot("firmware", "setupMainView")) << viewer.error();

    // Server firmware for the camera and the recorder's two cameras.
    const int cnbRow = channelRows[QStringLiteral("CNB-6083")];
    const int mvfRow = channelRows[QStringLiteral("MVF-8010R")];
    for (int row : {cameraRow, cnbRow, mvfRow}) {
        EXPECT_TRUE(call(hook, QStringLiteral("setServerUpdateMode"), {row, true}).value("ok").toBool());
        // The argument is the box's state before the click.
        EXPECT_TRUE(call(hook, QStringLiteral("setCheckState"), {row, false}).value("ok").toBool());
    }
    // Every status the page shows from here on, recorded as the table
    // announces it: "Downloading" can pass between two reads of the cells.
    const QJsonObject watch = hook.send({{"cmd", "watchCells"},
                                         {"window", "setupMainView"},
                                         {"name", "deviceMaintenanceView"},
                                         {"on", "configModel"},
                                         {"column", columns(hook) - 1}});
    ASSERT_TRUE(watch.value("ok").toBool()) << watch.value("error").toString().toStdString();
    std::map<int, std::set<QString>> seen;
    const auto note = [&](int row, const QString& now) {
        bool number = false;
        now.toInt(&number);
        seen[row].insert(number ? QStringLiteral("<percent>") : now);
    };
    ASSERT_TRUE(call(hook, QStringLiteral("startUpdate"), {0}).value("ok").toBool());
    const bool finished = HookClient::waitFor(
        [&] {
            bool all = true;
            for (int row : {cameraRow, cnbRow, mvfRow}) {
                const QString now = status(hook, row);
                note(row, now);
                all = all && (now == QStringLiteral("Success") || now.contains(QStringLiteral("fail"), Qt::CaseInsensitive));
            }
            return all;
        },
        std::chrono::seconds(120));
    auto shown = [&](int row) {
        QStringList list(seen[row].begin(), seen[row].end());
        return list.join(QStringLiteral(", ")).toStdString();
    };
    const QJsonObject watched = hook.send({{"cmd", "watched"}, {"watch", watch.value("watch")}});
    ASSERT_TRUE(watched.value("ok").toBool()) << watched.value("error").toString().toStdString();
    for (const QJsonValue& change : watched.value("changes").toArray()) {
        const QJsonValue value = change.toArray().at(1);
        note(change.toArray().at(0).toInt(), value.isString() ? value.toString() : value.toVariant().toString());
    }
    ASSERT_TRUE(finished) << dump(hook) << viewer.logTail(20000);
    for (int row : {cameraRow, cnbRow, mvfRow}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(status(hook, row), QStringLiteral("Success")) << shown(row);
        EXPECT_TRUE(seen[row].count(QStringLiteral("Downloading"))) << shown(row);
    }
    EXPECT_TRUE(seen[cameraRow].count(QStringLiteral("Uploading")) || seen[cameraRow].count(QStringLiteral("<percent>")))
        << shown(cameraRow);
    ASSERT_TRUE(viewer.screenshot("firmware-done", "setupMainView")) << viewer.error();

    // The camera's journal: the upload of the recorder image.
    bool cameraUpload = false;
    for (const QJsonObject& entry : peers.journal("camera"))
        if (entry.contains("upload") && entry.value("path").toString().contains("system.cgi"))
            cameraUpload = entry.value("upload").toObject().value("fileSha256").toString().toStdString()
                           == Sha256(recorderImage);
    EXPECT_TRUE(cameraUpload);
    // The recorder's: an upload per camera image and the upgrade cycle.
    std::set<std::string> recorderUploads;
    std::set<std::string> cycle;
    for (const QJsonObject& entry : peers.journal("recorder")) {
        if (entry.contains("cameraUpgrade"))
            cycle.insert(entry.value("cameraUpgrade").toString().toStdString());
        if (entry.contains("upload"))
            recorderUploads.insert(entry.value("upload").toObject().value("fileSha256").toString().toStdString());
    }
    EXPECT_EQ(recorderUploads, (std::set<std::string>{Sha256(cnbImage), Sha256(mvfImage)}));
    EXPECT_TRUE(cycle.count("token") && cycle.count("upload") && cycle.count("status"));
    // No firmware download stays on this computer.
    QStringList left;
    for (QDirIterator it(documents, {QStringLiteral("*.img*")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        left << it.next();
    EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();

    // The password tab: the camera's password has expired, the recorder's not.
    ASSERT_TRUE(hook.send({{"cmd", "invoke"},
                           {"window", "setupMainView"},
                           {"name", "deviceMaintenanceView"},
                           {"method", "showTab"},
                           {"args", QJsonArray{3}}})
                    .value("ok")
                    .toBool());
    int expiredRow = -1;
    int otherRow = -1;
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            if (columns(hook) == 12 || rows(hook) != 2)
                return false;
            for (int r = 0; r < 2; ++r)
                (status(hook, r) == QStringLiteral("Device Password Expiration") ? expiredRow : otherRow) = r;
            return expiredRow >= 0 && otherRow >= 0;
        },
        std::chrono::seconds(20)))
        << dump(hook);
    EXPECT_TRUE(text(hook, expiredRow, 3).contains(QStringLiteral("Entrance"))) << dump(hook);
    ASSERT_TRUE(viewer.screenshot("password-expired", "setupMainView")) << viewer.error();
}


// While a firmware update runs, leaving the Maintenance page (another page
// of the menu, Home, the window's close button) asks first: Cancel keeps the
// page and the update, OK suspends the update and goes.
TEST_F(MaintenancePage, LeavingThePageWhileAnUpdateRunsAsksFirst)
{
    ViewerSession viewer("maintenance-leave");
    ASSERT_TRUE(viewer.startAsNewAdministrator(kPassword)) << viewer.error() << viewer.logTail();
    DevicePeers peers;
    ASSERT_TRUE(peers.start()) << peers.error() << peers.logs();
    ASSERT_TRUE(registerDevice(viewer, peers.cameraHttpPort())) << viewer.logTail(20000);
    TempDir files;
    // An image the camera holds on to: the update runs until it is stopped.
    WriteFile(files.file("camera-hold.img"), Image('e'));

    HookClient& hook = viewer.hook();
    Navigator navigator(viewer);
    ASSERT_TRUE(navigator.openSetupPage(Navigator::DeviceMaintenance)) << navigator.error();
    int cameraRow = -1;
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            for (int r = 0; r < rows(hook) && cameraRow < 0; ++r)
                if (text(hook, r, 3).contains(QStringLiteral("Entrance")))
                    cameraRow = r;
            return cameraRow >= 0;
        },
        std::chrono::seconds(30)))
        << dump(hook);
    // Set-up, not under test: the camera's row ticked with a local image
    // (the file dialog is the platform's).
    ASSERT_TRUE(call(hook, QStringLiteral("setSameFile"),
                     {false, cameraRow, QString::fromStdString(files.file("camera-hold.img"))})
                    .value("ok")
                    .toBool());
    ASSERT_TRUE(HookClient::waitFor([&] { return cell(hook, cameraRow, 1).value("value").toBool(); },
                                    std::chrono::seconds(5)))
        << dump(hook);
    ASSERT_TRUE(hook.click("maintenanceOk", {{"window", "setupMainView"}})) << hook.lastError().toStdString();
    const auto updating = [&] { return hook.get("firmwareUpdatePage", "updating").toBool(); };
    ASSERT_TRUE(HookClient::waitFor(updating, std::chrono::seconds(20))) << dump(hook);

    const auto asked = [&] { return hook.shown("setupLeaveAsk/askMessage"); };
    const auto answer = [&](const char* button) {
        ASSERT_TRUE(hook.clickText("setupLeaveAsk", QString::fromLatin1(button), {{"window", "setupMainView"}}))
            << button << ": " << hook.lastError().toStdString();
        ASSERT_TRUE(HookClient::waitFor([&] { return !asked(); }, std::chrono::seconds(10)));
    };
    // Another page, Home, close: each asks; Cancel stays on the running page.
    for (const char* control : {"menuPage_User List", "setupHomeButton", "setupCloseButton"}) {
        SCOPED_TRACE(control);
        ASSERT_TRUE(hook.click(control, {{"window", "setupMainView"}})) << hook.lastError().toStdString();
        ASSERT_TRUE(HookClient::waitFor(asked, std::chrono::seconds(10)));
        EXPECT_TRUE(hook.get("setupLeaveAsk/askMessage", "text").toString().contains(QStringLiteral("Firmware update")));
        if (std::string(control) == "setupHomeButton") {
            ASSERT_TRUE(viewer.screenshot("leave-ask", "setupMainView")) << viewer.error();
        }
        answer("Cancel");
        EXPECT_TRUE(hook.shown("deviceMaintenanceView"));
        EXPECT_TRUE(viewer.windowShown("setupMainView"));
        EXPECT_TRUE(updating());
    }
    // Close, then OK: the update is suspended and the window goes.
    ASSERT_TRUE(hook.click("setupCloseButton", {{"window", "setupMainView"}})) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor(asked, std::chrono::seconds(10)));
    answer("OK");
    EXPECT_TRUE(HookClient::waitFor([&] { return !viewer.windowShown("setupMainView"); }, std::chrono::seconds(10)));
    EXPECT_TRUE(HookClient::waitFor([&] { return !updating(); }, std::chrono::seconds(20)));
    // Not running: Home goes at once.
    ASSERT_TRUE(navigator.openSetupPage(Navigator::DeviceMaintenance)) << navigator.error() << viewer.logTail(30000);
    ASSERT_TRUE(hook.click("setupHomeButton", {{"window", "setupMainView"}})) << hook.lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([&] { return hook.shown("setupHomeView"); }, std::chrono::seconds(10)));
    EXPECT_FALSE(asked());
}

} // namespace
} // namespace CorvaneTest
