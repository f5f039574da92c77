// The program in English, window by window: from the monitoring view with a
// camera on the wall through the search window's pages and every page of
// the set-up window's menu, each pictured. Every picture is a look over
// every shown window for texts that read as lookup keys
// (ViewerSession::screenshot), so a page that shows "nvrSettings" or
// "SystemEvent.HDDFull" where words belong fails here.

#include "DevicePeers.h"
#include "ResourcePanel.h"
#include "ViewerSession.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <chrono>
#include <string>

namespace CorvaneTest {
namespace {

using namespace std::chrono_literals;

constexpr const char* kPassword = "Ledger#Willow73";

// A property of an item of the set-up window (empty name: of the window).
QJsonValue SetupValue(HookClient& hook, const QString& name, const QString& property)
{
    QJsonObject command{{"cmd", "get"}, {"window", "setupMainView"}, {"property", property}};
    if (!name.isEmpty())
        command.insert("name", name);
    return hook.send(command).value("value");
}

// The set-up menu's pages that can be opened, in the menu's order.
QStringList SetupPages(HookClient& hook)
{
    QStringList pages;
    const QJsonObject reply = hook.send({{"cmd", "names"}, {"window", "setupMainView"}});
    for (const QJsonValue& name : reply.value("names").toArray())
        if (name.toString().startsWith(QLatin1String("menuPage_"))
            && SetupValue(hook, name.toString(), "built").toBool())
            pages << name.toString();
    return pages;
}

// Closes the shown window of that object name, as its own close button does.
void CloseWindow(ViewerSession& viewer, const QString& objectName)
{
    HookClient& hook = viewer.hook();
    const QJsonArray all = hook.send({{"cmd", "windows"}}).value("windows").toArray();
    for (int i = 0; i < all.size(); ++i)
        if (all.at(i).toObject().value("objectName").toString() == objectName
            && all.at(i).toObject().value("visible").toBool())
            hook.send({{"cmd", "invoke"}, {"window", i}, {"method", "close"}, {"args", QJsonArray()}});
    HookClient::waitFor([&] { return !viewer.windowShown(objectName); }, 10s);
}

// A picture's name for a page: its words, lower case, joined by dashes.
std::string PictureName(const QString& page)
{
    std::string name;
    for (const QChar c : page.mid(9).toLower())
        name += c.isLetterOrNumber() ? char(c.toLatin1()) : '-';
    return "setup-" + name;
}

TEST(EnglishWords, EveryWindowOfTheSetupShowsWordsNotKeys)
{
    ViewerSession viewer("english-words");
    ASSERT_TRUE(viewer.startAsNewAdministrator(kPassword)) << viewer.error() << viewer.logTail();
    HookClient& hook = viewer.hook();

    DevicePeers peers;
    ASSERT_TRUE(peers.start()) << peers.error() << peers.logs();
    ResourcePanel panel(viewer);
    ASSERT_TRUE(panel.registerByAddress(peers.cameraHttpPort())) << viewer.logTail();
    const auto cameras = panel.waitForRows({ResourcePanel::kCamera}, 1, 60s);
    ASSERT_FALSE(cameras.empty()) << ResourcePanel::describe(panel.rows({}));
    ASSERT_TRUE(hook.click(cameras.front().objectName, {{"double", true}, {"x", 60}, {"y", 12}}))
        << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return panel.tiles("videoItem").size() == 1; }, 20s));
    ASSERT_TRUE(viewer.screenshot("monitoring")) << viewer.error();

    // The search window's four pages from the shortcut box's Search menu.
    for (const char* entry : {"shortcutSearchEventItem", "shortcutSearchAiItem", "shortcutSearchSmartItem",
                              "shortcutSearchTextItem"}) {
        SCOPED_TRACE(entry);
        ASSERT_TRUE(hook.click("shortcutSearchButton")) << hook.lastError().toStdString();
        ASSERT_TRUE(HookClient::waitFor([&] { return hook.shown(entry); }, 10s));
        ASSERT_TRUE(viewer.screenshot("search-menu")) << viewer.error();
        ASSERT_TRUE(hook.click(entry)) << hook.lastError().toStdString();
        ASSERT_TRUE(HookClient::waitFor([&] { return viewer.windowShown("eventSearchView"); }, 30s));
        EXPECT_TRUE(viewer.screenshot(std::string("search-") + entry, "eventSearchView")) << viewer.error();
        CloseWindow(viewer, "eventSearchView");
    }

    // The set-up window from the shortcut box, then each page of its menu.
    ASSERT_TRUE(hook.click("shortcutSetupButton")) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return viewer.windowShown("setupMainView"); }, 30s));
    ASSERT_TRUE(viewer.screenshot("setup-home", "setupMainView")) << viewer.error() << viewer.logTail(30000);
    // The home's first link leads into the pages, beside the menu.
    QString link;
    for (const QJsonValue& name : hook.send({{"cmd", "names"}, {"window", "setupMainView"}}).value("names").toArray())
        if (link.isEmpty() && name.toString().startsWith(QLatin1String("homeLink_")))
            link = name.toString();
    ASSERT_FALSE(link.isEmpty());
    ASSERT_TRUE(hook.click(link, {{"window", "setupMainView"}})) << hook.lastError().toStdString();
    QStringList pages;
    ASSERT_TRUE(HookClient::waitFor([&] { return (pages = SetupPages(hook)).size() >= 10; }, 30s))
        << pages.join(", ").toStdString();
    for (const QString& page : pages) {
        SCOPED_TRACE(page.toStdString());
        ASSERT_TRUE(hook.click(page, {{"window", "setupMainView"}})) << hook.lastError().toStdString();
        EXPECT_TRUE(HookClient::waitFor(
            [&] {
                return SetupValue(hook, page, "position").toInt(-1) == SetupValue(hook, {}, "currentPage").toInt(-2);
            },
            10s));
        EXPECT_TRUE(viewer.screenshot(PictureName(page), "setupMainView")) << viewer.error();
    }
}

} // namespace
} // namespace CorvaneTest
