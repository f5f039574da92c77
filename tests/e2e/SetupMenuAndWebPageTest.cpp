// The set-up window's menu search and a recorder's web page with the real
// program: "log" in the search leaves only the pages whose names hold it;
// over plain http the web page gets no account from the program; over
// https, once the certificate is accepted, a recorder without the "/uwa/"
// application (404) falls back to its plain page, each load answered once.

#include "ResourcePanel.h"
#include "DevicePeers.h"
#include "Navigator.h"
#include "ViewerSession.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace CorvaneTest {
namespace {

constexpr const char* kPassword = "Quay#Signal58";

class SetupMenuAndWebPage : public ::testing::Test
{
protected:
    // The names of the set-up window's objects that start with `prefix`.
    static QStringList named(HookClient& hook, const QString& prefix)
    {
        QStringList found;
        const QJsonObject reply = hook.send({{"cmd", "names"}, {"window", "setupMainView"}});
        for (const QJsonValue& name : reply.value("names").toArray())
            if (name.toString().startsWith(prefix))
                found.append(name.toString());
        return found;
    }

    // The archive emulator's journal from entry `from` on: requests for
    // the web page ("/" and "/uwa/...").
    static std::vector<QJsonObject> pageRequests(const DevicePeers& peers, std::size_t from)
    {
        std::vector<QJsonObject> entries;
        QFile file(QString::fromStdString(peers.journalPath("archive")));
        if (!file.open(QIODevice::ReadOnly))
            return entries;
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (std::size_t i = from; i < std::size_t(lines.size()); ++i) {
            if (lines[int(i)].isEmpty())
                continue;
            const QJsonObject entry = QJsonDocument::fromJson(lines[int(i)]).object();
            const QString path = entry.value("path").toString();
            if (path == QLatin1String("/") || path.startsWith(QLatin1String("/uwa/")))
                entries.push_back(entry);
        }
        return entries;
    }

    static std::size_t journalSize(const DevicePeers& peers)
    {
        QFile file(QString::fromStdString(peers.journalPath("archive")));
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        return std::size_t(file.readAll().count('\n'));
    }

    static bool answered(const QJsonObject& entry)
    {
        for (const QJsonValue& header : entry.value("headers").toArray())
            if (header.toArray().at(0).toString().compare("Authorization", Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    static std::string describe(const std::vector<QJsonObject>& entries)
    {
        std::string text;
        for (const QJsonObject& entry : entries)
            text += entry.value("path").toString().toStdString() + " " + std::to_string(entry.value("status").toInt())
                + " " + entry.value("webpage").toString().toStdString() + (answered(entry) ? " answered" : "")
                + (entry.value("tls").toBool() ? " tls" : "") + "\n";
        return text;
    }

    static bool registerRecorder(ViewerSession& viewer, int port)
    {
        return ResourcePanel(viewer).registerByAddress(port);
    }

    static bool openWebPage(ViewerSession& viewer)
    {
        HookClient& hook = viewer.hook();
        // The device page's "Web Viewer" link.
        return hook.click("deviceListDeviceView/webPageLink", {{"window", "setupMainView"}})
            && HookClient::waitFor([&] { return viewer.windowShown("deviceWebPageWindow"); }, std::chrono::seconds(30));
    }

    static void closeWebPage(HookClient& hook)
    {
        hook.send({{"cmd", "invoke"}, {"name", "deviceWebPageWindow"}, {"method", "close"}, {"args", QJsonArray()}});
    }
};

TEST_F(SetupMenuAndWebPage, SearchThePagesAndOpenTheWebPage)
{
    ViewerSession viewer("setup-menu-web");
    ASSERT_TRUE(viewer.startAsNewAdministrator(kPassword)) << viewer.error() << viewer.logTail();
    DevicePeers peers;
    ASSERT_TRUE(peers.startArchive(8, false)) << peers.error() << peers.logs();
    ASSERT_TRUE(registerRecorder(viewer, peers.archiveHttpPort())) << viewer.logTail(20000) << peers.logs();
    HookClient& hook = viewer.hook();

    // The device list page, then the menu's search beside it: "log" keeps
    // only the pages whose names hold it.
    Navigator to(viewer);
    ASSERT_TRUE(to.openSetupPage(Navigator::DeviceList)) << to.error();
    QStringList all;
    ASSERT_TRUE(HookClient::waitFor([&] { return !(all = named(hook, "menuPage_")).isEmpty(); },
                                    std::chrono::seconds(20)));
    ASSERT_TRUE(hook.type("setupMenuSearch", QStringLiteral("log"))) << hook.lastError().toStdString();
    QStringList found;
    EXPECT_TRUE(HookClient::waitFor(
        [&] {
            found = named(hook, "menuPage_");
            return !found.isEmpty() && found.size() < all.size();
        },
        std::chrono::seconds(10)))
        << found.size() << " of " << all.size() << " pages shown";
    for (const QString& name : found)
        EXPECT_TRUE(name.mid(9).contains(QLatin1String("log"), Qt::CaseInsensitive)) << name.toStdString();
    std::printf("\"log\" shows %d of %d pages: %s\n", int(found.size()), int(all.size()),
                found.join(", ").toUtf8().constData());
    ASSERT_TRUE(viewer.screenshot("menu-search-log", "setupMainView")) << viewer.error();
    ASSERT_TRUE(hook.set("setupMenuSearch", "text", QString()));
    EXPECT_TRUE(HookClient::waitFor([&] { return named(hook, "menuPage_").size() == all.size(); },
                                    std::chrono::seconds(10)));

    // The recorder's panel.
    QStringList rows;
    ASSERT_TRUE(HookClient::waitFor([&] { return !(rows = named(hook, "deviceRow_")).isEmpty(); },
                                    std::chrono::seconds(20)));
    ASSERT_TRUE(hook.click(rows.first(), {{"window", "setupMainView"}})) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.get("addressField", "text").toString() == "127.0.0.1"; },
                                    std::chrono::seconds(10)));

    // Plain http: the page is asked for, the program gives no account.
    std::size_t before = journalSize(peers);
    ASSERT_TRUE(openWebPage(viewer));
    EXPECT_TRUE(HookClient::waitFor([&] { return !pageRequests(peers, before).empty(); }, std::chrono::seconds(60)))
        << viewer.logTail(6000);
    // Time for an answer to come, if one were sent.
    HookClient::waitFor([] { return false; }, std::chrono::seconds(3));
    const std::vector<QJsonObject> plain = pageRequests(peers, before);
    for (const QJsonObject& entry : plain) {
        EXPECT_FALSE(answered(entry)) << describe(plain);
        EXPECT_FALSE(entry.value("tls").toBool());
    }
    std::printf("plain http page requests:\n%s", describe(plain).c_str());
    // The refused page may stay one plain colour; the picture is kept when
    // the engine draws anything.
    if (!HookClient::waitFor([&] { return viewer.screenshot("web-page-http", "deviceWebPageWindow"); },
                             std::chrono::seconds(10)))
        std::printf("the refused page stayed blank: %s\n", viewer.error().c_str());
    closeWebPage(hook);
    ASSERT_TRUE(HookClient::waitFor([&] { return !viewer.windowShown("deviceWebPageWindow"); },
                                    std::chrono::seconds(10)));

    // Over https (IPv4+SSL on the https port): stopped at the self-signed
    // certificate; accepted, "/uwa/" answers 404 and the window falls back to
    // the plain page; each load is answered once.
    ASSERT_TRUE(hook.click(rows.first(), {{"window", "setupMainView"}})) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return hook.get("addressField", "text").toString() == "127.0.0.1"; },
                                    std::chrono::seconds(10)));
    ASSERT_TRUE(hook.set("ipTypeBox", "currentIndex", 1));
    ASSERT_TRUE(hook.set("portField", "text", QString::number(peers.archiveHttpsPort())));
    ASSERT_TRUE(hook.click("applyButton", {{"window", "setupMainView"}})) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            QFile file(QString::fromStdString(peers.journalPath("archive")));
            if (!file.open(QIODevice::ReadOnly))
                return false;
            const QList<QByteArray> lines = file.readAll().split('\n');
            for (std::size_t i = before; i < std::size_t(lines.size()); ++i) {
                const QJsonObject entry = QJsonDocument::fromJson(lines[int(i)]).object();
                if (entry.value("tls").toBool() && entry.value("authOk").toBool())
                    return true;
            }
            return false;
        },
        std::chrono::seconds(60)))
        << "no request over TLS after the change\n" << viewer.logTail(8000);
    before = journalSize(peers);
    ASSERT_TRUE(openWebPage(viewer));
    // The link opens the address just saved, whether or not the program
    // has heard yet that the recorder is connected again.
    const QString httpsPage = QStringLiteral("https://127.0.0.1:%1").arg(peers.archiveHttpsPort());
    ASSERT_TRUE(hook.get("deviceWebPageWindow", "url").toString().startsWith(httpsPage))
        << hook.get("deviceWebPageWindow", "url").toString().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return !hook.get("deviceWebPageWindow", "message").toString().isEmpty(); },
                                    std::chrono::seconds(60)));
    EXPECT_TRUE(pageRequests(peers, before).empty()) << describe(pageRequests(peers, before));
    ASSERT_TRUE(hook.click("acceptCertificateButton", {{"window", "deviceWebPageWindow"}}))
        << hook.lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor(
        [&] { return hook.get("deviceWebView", "title").toString() == QLatin1String("Emulator device"); },
        std::chrono::seconds(60)))
        << hook.get("deviceWebView", "title").toString().toStdString() << "\n"
        << describe(pageRequests(peers, before));
    const std::vector<QJsonObject> secure = pageRequests(peers, before);
    std::map<std::string, int> answers;
    bool missing = false;
    bool root = false;
    for (const QJsonObject& entry : secure) {
        EXPECT_TRUE(entry.value("tls").toBool());
        if (answered(entry))
            ++answers[entry.value("path").toString().startsWith(QLatin1String("/uwa/")) ? "uwa" : "root"];
        missing = missing || entry.value("webpage").toString() == QLatin1String("uwa-missing");
        root = root || entry.value("webpage").toString() == QLatin1String("root");
    }
    EXPECT_TRUE(missing) << describe(secure);
    EXPECT_TRUE(root) << describe(secure);
    EXPECT_EQ(answers["uwa"], 1) << describe(secure);
    EXPECT_EQ(answers["root"], 1) << describe(secure);
    std::printf("https page requests:\n%s", describe(secure).c_str());
    ASSERT_TRUE(HookClient::waitFor([&] { return viewer.screenshot("web-page-fallback", "deviceWebPageWindow"); },
                                    std::chrono::seconds(20)))
        << viewer.error();
    closeWebPage(hook);
}

} // namespace
} // namespace CorvaneTest
