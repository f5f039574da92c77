// What a device says of itself (its name, model and channel names) reaches
// many screens as text. A recorder whose texts hold markup that would draw
// bold and fetch a picture from a listener on loopback: the resource tree,
// the tile on the wall, the health window, the set-up window's logs and
// the event search show every such text as it is (plain text), and the
// listener is never asked for anything.

#include "DevicePeers.h"
#include "ResourcePanel.h"
#include "Navigator.h"
#include "ViewerSession.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace CorvaneTest {
namespace {

constexpr const char* kAdminPassword = "Quartz#Meadow17";

// Counts the connections made to a port on loopback, and keeps the first
// request line it was sent.
class PictureListener
{
public:
    PictureListener()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(m_socket, 8) == 0
            && ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            for (;;) {
                const int connection = ::accept(m_socket, nullptr, nullptr);
                if (connection < 0)
                    return; // the socket was shut down
                char buffer[512] = {};
                const ssize_t got = ::recv(connection, buffer, sizeof buffer - 1, 0);
                if (m_connections++ == 0 && got > 0)
                    m_first = std::string(buffer, static_cast<std::size_t>(got)).substr(0, 200);
                ::close(connection);
            }
        });
    }
    ~PictureListener()
    {
        ::shutdown(m_socket, SHUT_RDWR);
        ::close(m_socket);
        m_thread.join();
    }
    int port() const { return m_port; }
    int connections() const { return m_connections; }
    std::string first() const { return m_first; }

private:
    int m_socket = -1;
    int m_port = 0;
    std::atomic<int> m_connections{0};
    std::string m_first;
    std::thread m_thread;
};

class DeviceTexts
{
public:
    explicit DeviceTexts(ViewerSession& viewer)
        : m_viewer(viewer)
    {
    }

    // The shown text items of `window` holding `part`: how many, and a
    // description of each that is not plain text.
    int shown(const QString& window, const QString& part, std::string* notPlain)
    {
        const QJsonObject reply =
            m_viewer.hook().send({{"cmd", "texts"}, {"window", window}, {"contains", part}});
        int count = 0;
        for (const QJsonValue& value : reply.value("texts").toArray()) {
            const QJsonObject text = value.toObject();
            ++count;
            // Text.PlainText is 0; items without the property show plain text only.
            const int format = text.value("textFormat").toInt();
            if (format != 0 && format != -1)
                *notPlain += text.value("class").toString().toStdString() + " '"
                             + text.value("name").toString().toStdString() + "' format "
                             + std::to_string(format) + ": " + text.value("text").toString().toStdString() + "\n";
        }
        if (!reply.value("ok").toBool())
            *notPlain += "texts: " + reply.value("error").toString().toStdString() + "\n";
        return count;
    }

private:
    ViewerSession& m_viewer;
};

QJsonObject Invoke(HookClient& hook, const QString& name, const char* method, const QJsonArray& args,
                   const QString& window)
{
    return hook.send({{"cmd", "invoke"}, {"name", name}, {"window", window}, {"method", method}, {"args", args}});
}

int TableRows(HookClient& hook, const QString& name, const QString& window)
{
    const QJsonObject reply = hook.send(
        {{"cmd", "cells"}, {"name", name}, {"window", window}, {"property", "tableModel"}, {"rows", 500}});
    return reply.value("ok").toBool() ? reply.value("rowCount").toInt() : -1;
}

TEST(DeviceTexts, MarkupInADevicesTextsIsShownAsItIsAndFetchesNothing)
{
    PictureListener listener;
    ASSERT_GT(listener.port(), 0);
    const std::string picture = "<img src=\"http://127.0.0.1:" + std::to_string(listener.port()) + "/";
    const std::string deviceName = picture + "devname.png\"><b>DEV</b>";
    const std::string model = "CRN-1610" + picture + "model.png\"><b>MODEL</b>";
    DevicePeers peers;
    peers.setQuietEvents(true);
    peers.setFixtureFile("recorder", "system.deviceinfo.txt",
                         "Model=" + model + "\nSerialNumber=CRN0000016\nFirmwareVersion=3.01.00_20240501\n"
                         "DeviceType=NVR\nConnectedMACAddress=02:00:00:AB:CD:EF\nCGIVersion=2.5.12\n"
                         "PasswordStrength=Strong\nDeviceName=" + deviceName + "\n");
    std::string sources;
    for (int channel = 0; channel < DevicePeers::kRecorderChannels; ++channel)
        sources += "Channel." + std::to_string(channel) + ".Name=" + picture + "ch" + std::to_string(channel + 1)
                   + ".png\"><b>CH " + std::to_string(channel + 1) + "</b>\nChannel." + std::to_string(channel)
                   + ".State=On\n";
    peers.setFixtureFile("recorder", "media.videosource.txt", sources);
    ASSERT_TRUE(peers.start()) << peers.error() << peers.logs();

    ViewerSession viewer("device-texts");
    ASSERT_TRUE(viewer.start()) << viewer.error() << viewer.logTail();
    ASSERT_TRUE(viewer.acceptAgreement()) << viewer.error();
    ASSERT_TRUE(viewer.setFirstRunPassword(kAdminPassword)) << viewer.error();
    ASSERT_TRUE(viewer.waitForView("login")) << viewer.error();
    ASSERT_TRUE(viewer.submitLogin("admin", kAdminPassword)) << viewer.error();
    ASSERT_TRUE(viewer.waitForView("monitoring")) << viewer.error();
    HookClient& hook = viewer.hook();
    ResourcePanel panel(viewer);
    ASSERT_TRUE(panel.registerByAddress(peers.recorderHttpPort())) << viewer.logTail(20000);
    DeviceTexts texts(viewer);
    const QString main = QStringLiteral("corvaneViewerMainWindow");
    const QString markup = QStringLiteral("</b>");

    // The tree: the recorder's group (named after it) and its cameras under
    // their names as written.
    const auto channels = panel.waitForRows({ResourcePanel::kCamera}, DevicePeers::kRecorderChannels,
                                            std::chrono::seconds(90));
    ASSERT_EQ(channels.size(), static_cast<std::size_t>(DevicePeers::kRecorderChannels))
        << ResourcePanel::describe(panel.rows({}));
    const auto groups = panel.rows({ResourcePanel::kGroup});
    ASSERT_EQ(groups.size(), 1u) << ResourcePanel::describe(panel.rows({}));
    EXPECT_EQ(groups.front().name.toStdString(), "Group_" + deviceName);
    QStringList channelNames;
    for (const auto& row : channels)
        channelNames << row.name;
    EXPECT_TRUE(channelNames.contains(QString::fromStdString(picture) + "ch1.png\"><b>CH 1</b>"))
        << channelNames.join(" | ").toStdString();
    std::string notPlain;
    EXPECT_GE(texts.shown(main, markup, &notPlain), 1 + DevicePeers::kRecorderChannels);
    EXPECT_TRUE(viewer.screenshot("tree", main)) << viewer.error();

    // The wall: a tile of the first channel.
    const QString firstChannel = channels.front().objectName;
    ASSERT_TRUE(panel.dropOnGrid(firstChannel, 0)) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return panel.tiles().size() == 1; }, std::chrono::seconds(30)));
    std::string why;
    EXPECT_TRUE(panel.waitForLiveTiles(std::chrono::seconds(60), &why)) << why;
    const int withTile = texts.shown(main, markup, &notPlain);
    EXPECT_TRUE(viewer.screenshot("tile", main)) << viewer.error();

    // The health window: the card's title names the model and the device.
    const QString health = QStringLiteral("healthMonitoringView");
    ASSERT_TRUE(hook.click("shortcutDashboardButton")) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return viewer.windowShown(health); }, std::chrono::seconds(30)));
    const QJsonObject title = hook.send(
        {{"cmd", "get"}, {"name", "deviceCard_0/deviceTitle"}, {"property", "text"}, {"window", health}});
    EXPECT_TRUE(HookClient::waitFor(
        [&] {
            return hook.send({{"cmd", "get"}, {"name", "deviceCard_0/deviceTitle"}, {"property", "text"},
                              {"window", health}})
                       .value("value")
                       .toString()
                       .toStdString()
                   == model + "  " + deviceName;
        },
        std::chrono::seconds(30)))
        << title.value("value").toString().toStdString();
    EXPECT_GE(texts.shown(health, markup, &notPlain), 1);
    EXPECT_TRUE(viewer.screenshot("health", health)) << viewer.error();

    // The set-up window's audit log: the registration names the device.
    const QString setup = QStringLiteral("setupMainView");
    Navigator to(viewer);
    ASSERT_TRUE(to.openSetupPage(Navigator::AuditLog)) << to.error();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown("auditLogResultView"); }, std::chrono::seconds(20)));
    // The log writer stores its rows a moment after the registration: Search
    // is pressed again until they are there, as an operator would.
    EXPECT_TRUE(HookClient::waitFor(
        [&] {
            hook.click(QStringLiteral("logSearchButton"), {{"window", setup}});
            return HookClient::waitFor([&] { return TableRows(hook, "auditLogResultView", setup) > 0; },
                                       std::chrono::seconds(3));
        },
        std::chrono::seconds(40)));
    EXPECT_TRUE(viewer.screenshot("audit-log", setup)) << viewer.error();
    const int inLogs = texts.shown(setup, markup, &notPlain);

    // The event search of the first channel, from its menu in the tree,
    // over the day the emulator's events lie on.
    const QString search = QStringLiteral("eventSearchView");
    ASSERT_TRUE(panel.openMenu(firstChannel, "resourceContextMenu", "resourceMenuEventSearch", "menu-event-search"));
    ASSERT_TRUE(hook.click("resourceMenuEventSearch")) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return viewer.windowShown(search); }, std::chrono::seconds(20)));
    ASSERT_TRUE(hook.set("eventSearchFromDate", "text", QStringLiteral("2024-04-30")));
    ASSERT_TRUE(hook.set("eventSearchToDate", "text", QStringLiteral("2024-05-02")));
    const QJsonObject edited = Invoke(hook, "eventSearchFilterView", "edited", QJsonArray{true}, search);
    ASSERT_TRUE(edited.value("ok").toBool()) << edited.value("error").toString().toStdString();
    ASSERT_TRUE(hook.click("eventSearchButton", {{"window", search}})) << hook.lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([&] { return TableRows(hook, "eventSearchResultView", search) > 0; },
                                    std::chrono::seconds(120)));
    const int inSearch = texts.shown(search, markup, &notPlain);
    EXPECT_TRUE(viewer.screenshot("event-search", search)) << viewer.error();

    std::printf("texts with markup shown: main window %d (with the tile), logs %d, event search %d\n", withTile,
                inLogs, inSearch);
    EXPECT_GE(inLogs, 1);
    EXPECT_GE(inSearch, 1);
    EXPECT_EQ(notPlain, "");
    // Nothing anywhere asked for the pictures the markup names.
    EXPECT_EQ(listener.connections(), 0) << listener.first();
    EXPECT_EQ(viewer.closeByExitDialog(), 0) << viewer.error() << viewer.logTail();
}

} // namespace
} // namespace CorvaneTest
