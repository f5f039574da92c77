// A web page with Digest credentials on a layout, with the real program: the
// web-page editor saves it (the password enciphered in T_WEBPAGE), the
// resource tree lists it, and its tile loads it from lighttpd over https:
// the server asks (401), the tile answers once with the stored credentials
// (200). Neither the database nor any log or file of the program's folder
// holds the password in the clear.

#include "ResourcePanel.h"
#include "ViewerSession.h"
#include "WebPagePeer.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>
#include <string>
#include <vector>

namespace CorvaneTest {
namespace {

constexpr const char* kAdminPassword = "Pier#Lantern64";
constexpr const char* kPageName = "Harbour board";

// The access log's lines for the page itself ("/").
std::vector<std::string> pageRequests(const WebPagePeer& peer)
{
    std::vector<std::string> lines;
    for (const std::string& line : peer.accessLog())
        if (line.size() > 4 && line.compare(line.size() - 2, 2, " /") == 0)
            lines.push_back(line);
    return lines;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

TEST(WebPageLayout, DigestPageLoadsInItsTileAndThePasswordStaysHidden)
{
    if (!HaveProgram("sqlite3") || !HaveProgram("certutil"))
        GTEST_SKIP() << "sqlite3 or certutil (libnss3-tools) is not installed";
    ViewerSession viewer("webpage");
    WebPagePeer peer;
    // The program's web engine reads its trust store when it starts.
    ASSERT_TRUE(peer.start(viewer.folder() + "/home")) << peer.error();
    ASSERT_TRUE(viewer.start()) << viewer.error() << viewer.logTail();
    ASSERT_TRUE(viewer.acceptAgreement()) << viewer.error();
    ASSERT_TRUE(viewer.setFirstRunPassword(kAdminPassword)) << viewer.error();
    ASSERT_TRUE(viewer.waitForView("login")) << viewer.error();
    ASSERT_TRUE(viewer.submitLogin("admin", kAdminPassword)) << viewer.error();
    ASSERT_TRUE(viewer.waitForView("monitoring")) << viewer.error();
    HookClient& hook = viewer.hook();
    ResourcePanel panel(viewer);

    // The editor, from the resource tree root's "Add web page".
    const std::vector<ResourcePanel::Row> roots = panel.rows({1});
    ASSERT_FALSE(roots.empty()) << ResourcePanel::describe(panel.rows({}));
    ASSERT_TRUE(panel.openMenu(roots.front().objectName, "resourceContextMenu", "resourceMenuAddWebpage", "menu-root"))
        << hook.lastError().toStdString();
    ASSERT_TRUE(hook.click("resourceMenuAddWebpage")) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return viewer.windowShown("webpageAddView"); }, std::chrono::seconds(20)));
    // The fields typed into; an address with credentials in it is refused
    // first.
    const QJsonObject editor{{"window", "webpageAddView"}};
    const auto typeInto = [&](const char* field, const QString& text) {
        return HookClient::waitFor([&] { return hook.retype(QString::fromLatin1(field), text, editor); },
                                   std::chrono::seconds(10));
    };
    ASSERT_TRUE(typeInto("webpageNameField", QString::fromLatin1(kPageName))) << hook.lastError().toStdString();
    const QString url = QString::fromStdString(peer.url());
    ASSERT_TRUE(typeInto("webpageUrlField",
                         QStringLiteral("https://%1:%2@127.0.0.1/").arg(WebPagePeer::kUser, WebPagePeer::kPassword)))
        << hook.lastError().toStdString();
    ASSERT_TRUE(hook.click("webpageAddViewOk", editor)) << hook.lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor(
        [&] { return hook.get("webpageAddViewMessage", "text").toString() == QLatin1String("Please check address."); },
        std::chrono::seconds(10)))
        << hook.get("webpageAddViewMessage", "text").toString().toStdString();
    ASSERT_TRUE(viewer.windowShown("webpageAddView"));
    ASSERT_TRUE(hook.click("webpageAddViewMessage/messageDialogClose", editor)) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return !hook.shown("webpageAddViewMessage/messageDialogClose"); },
                                    std::chrono::seconds(10)));
    ASSERT_TRUE(typeInto("webpageUrlField", url)) << hook.lastError().toStdString();
    ASSERT_TRUE(hook.click("webpageAuthBox", editor)) << hook.lastError().toStdString();
    ASSERT_TRUE(hook.get("webpageAuthBox", "checked").toBool());
    ASSERT_TRUE(typeInto("webpageIdField", QString::fromLatin1(WebPagePeer::kUser))) << hook.lastError().toStdString();
    ASSERT_TRUE(typeInto("webpagePasswordField", QString::fromLatin1(WebPagePeer::kPassword)))
        << hook.lastError().toStdString();
    ASSERT_TRUE(viewer.screenshot("editor", "webpageAddView")) << viewer.error();
    ASSERT_TRUE(hook.click("webpageAddViewOk")) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return !viewer.windowShown("webpageAddView"); }, std::chrono::seconds(20)))
        << hook.get("webpageAddViewMessage", "text").toString().toStdString();

    // Stored: name, address, user and the use flag as typed; the password
    // not as typed.
    // A fresh installation has a page of its own already.
    const std::string row = "SELECT NAME || '|' || URL || '|' || USE_AUTH || '|' || USERNAME FROM T_WEBPAGE "
                            "WHERE USE_AUTH=1";
    ASSERT_TRUE(HookClient::waitFor([&] { return !panel.query(row).empty(); }, std::chrono::seconds(20)));
    EXPECT_EQ(panel.query(row), std::string(kPageName) + "|" + peer.url() + "|1|" + WebPagePeer::kUser);
    const std::string stored = panel.query("SELECT PASSWORD FROM T_WEBPAGE WHERE USE_AUTH=1");
    EXPECT_FALSE(stored.empty());
    EXPECT_EQ(stored.find(WebPagePeer::kPassword), std::string::npos) << stored;

    // Listed in the resource tree; a double click puts it on the grid.
    QString page;
    ASSERT_TRUE(HookClient::waitFor(
        [&] {
            for (const ResourcePanel::Row& row : panel.rows({ResourcePanel::kWebPage}))
                if (row.name == QLatin1String(kPageName))
                    page = row.objectName;
            return !page.isEmpty();
        },
        std::chrono::seconds(20)))
        << ResourcePanel::describe(panel.rows({}));
    ASSERT_TRUE(hook.click(page, {{"double", true}, {"x", 60}, {"y", 12}})) << hook.lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return panel.tiles(QStringLiteral("webItem")).size() == 1; },
                                    std::chrono::seconds(20)))
        << panel.tiles(QStringLiteral("webItem")).size() << " web tiles";

    // Asked once, answered once, served.
    ASSERT_TRUE(HookClient::waitFor(
        [&] { return hook.get("webItem/webView", "title").toString() == QLatin1String(WebPagePeer::kTitle); },
        std::chrono::seconds(60)))
        << "the tile shows \"" << hook.get("webItem/webView", "title").toString().toStdString() << "\"\n"
        << joined(peer.accessLog()) << peer.logs() << viewer.logTail(8000);
    // lighttpd writes its access log in batches: wait for the lines.
    std::vector<std::string> requests;
    HookClient::waitFor([&] { return (requests = pageRequests(peer)).size() >= 2; }, std::chrono::seconds(30));
    ASSERT_GE(requests.size(), 2u) << joined(peer.accessLog());
    EXPECT_EQ(requests[0], "401 GET /");
    EXPECT_EQ(requests[1], "200 GET /");
    EXPECT_EQ(hook.get("webItem", "authenticator.answeredCount").toInt(), 1);
    EXPECT_EQ(hook.get("webItem", "authenticator.refusedCount").toInt(), 0);
    std::printf("access log:\n%s", joined(peer.accessLog()).c_str());
    // The tile's toolbar names the page; no floating name label covers the
    // toolbar's buttons, also while the tile has the focus.
    EXPECT_TRUE(hook.click("webItem/webTitle")) << hook.lastError().toStdString();
    EXPECT_EQ(hook.get("webItem/webTitle", "text").toString(), QLatin1String(kPageName));
    EXPECT_TRUE(hook.shown("webItem/webBack"));
    EXPECT_FALSE(hook.shown("webItem/tileName"));
    // The engine paints the page a little after it loaded.
    ASSERT_TRUE(HookClient::waitFor([&] { return viewer.screenshot("tile"); }, std::chrono::seconds(20)))
        << viewer.error();

    // Nothing the program wrote holds the password in the clear: its
    // database, its logs, its settings, its web engine's files.
    std::string found;
    RunCommand("grep -rlaF --exclude-dir=.pki --exclude='*.png' -- '" + std::string(WebPagePeer::kPassword) + "' '"
                   + viewer.folder() + "'",
               &found);
    EXPECT_EQ(found, "") << "the password in the clear in these files";
    EXPECT_EQ(viewer.closeByExitDialog(), 0) << viewer.error() << viewer.logTail();
    found.clear();
    RunCommand("grep -rlaF --exclude-dir=.pki --exclude='*.png' -- '" + std::string(WebPagePeer::kPassword) + "' '"
                   + viewer.folder() + "'",
               &found);
    EXPECT_EQ(found, "") << "the password in the clear in these files after the exit";
}

} // namespace
} // namespace CorvaneTest
