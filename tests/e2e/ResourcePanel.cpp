/*
 * Drives the viewer's windows by object name through the session's HookClient, so a test can act
 * on the shortcut box, the registration window, the resource tree and the viewing grid as a user
 * would. The steps wait on polled conditions with a time limit instead of fixed delays, and
 * failures mostly come back as false or a short list, with details on stderr for registration and
 * the shortcut box. Registration builds on the menu opener, which builds on the retrying click.
 * The object paths that the row search returns are what the menu and drag helpers take, and the
 * tile rectangles feed the check for live pictures.
 */
#include "ResourcePanel.h"

#include "DevicePeers.h"
#include "TilePictures.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QRectF>
#include <QThread>

#include <functional>
#include <iostream>
#include <utility>

namespace CorvaneTest {

// Goes through the shortcut menu, the registration window and its manual page in that order, and
// gives up at the first stage that doesn't appear, naming it on stderr. A device must already be
// listening on the given port of 127.0.0.1.
bool ResourcePanel::registerByAddress(int port)
{
    HookClient& hook = m_viewer.hook();
    // Right after a login on a loaded machine the main window may still be
    // building its panels.
    if (!HookClient::waitFor([&] { return hook.shown("shortcutDeviceRegisterButton"); }, std::chrono::seconds(30))) {
        std::cerr << "registration: no shortcut box button\n";
        return false;
    }
    // Each step waits for what the click before it opens; a busy machine
    // can take tens of seconds to build the registration window.
    const auto step = [&](const char* what, const std::function<bool()>& shown) {
        if (HookClient::waitFor(shown, std::chrono::seconds(60)))
            return true;
        std::cerr << "registration: " << what << " not shown\n";
        return false;
    };
    if (!openShortcutMenu(QStringLiteral("shortcutDeviceRegisterButton"), QStringLiteral("shortcutAddDeviceItem"))) {
        std::cerr << "registration: the Add Device entry not shown\n";
        return false;
    }
    hook.click("shortcutAddDeviceItem");
    // Both conditions count: the window can be shown before its tab button exists, and the next
    // click needs the button.
    if (!step("the registration window", [&] { return m_viewer.windowShown("deviceRegisterView") && hook.shown("manualTabButton"); }))
        return false;
    hook.click("manualTabButton");
    if (!step("the manual page", [&] { return hook.shown("manualDiscoveryPageView/startIpField"); }))
        return false;
    const QString page = QStringLiteral("manualDiscoveryPageView/");
    const std::pair<const char*, QString> fields[] = {{"startIpField", QStringLiteral("127.0.0.1")},
                                                      {"portField", QString::number(port)},
                                                      {"idField", QString::fromLatin1(DevicePeers::kUser)},
                                                      {"passwordField", QString::fromLatin1(DevicePeers::kPassword)}};
    // Each field is emptied before typing, so text already in it can't mix with the new value. If
    // emptying fails, nothing is typed and the registration ends here.
    for (const auto& [field, text] : fields)
        if (!hook.set(page + field, "text", QString()) || !hook.type(page + field, text)) {
            std::cerr << "registration: " << field << " not typed into: " << hook.lastError().toStdString() << "\n";
            return false;
        }
    hook.click(page + "registerButton");
    // Any text starting with "Register " ends the wait, whether it reports success or not. The
    // wait's own result is ignored because the text is read again below, so a timeout also ends up
    // as a printed message and false.
    HookClient::waitFor(
        [&] { return hook.get("manualDiscoveryPageView", "resultText").toString().startsWith("Register "); },
        std::chrono::seconds(90));
    const QString result = hook.get("manualDiscoveryPageView", "resultText").toString();
    const bool done = result == "Register completed";
    if (!done)
        std::cerr << "registration: the page says \"" << result.toStdString() << "\"\n";
    // Reached after success and after a refused registration alike, so the window doesn't stay in
    // front of the main window. Whether it closes in time does not change the result.
    hook.click("deviceRegisterCloseButton");
    HookClient::waitFor([&] { return !m_viewer.windowShown("deviceRegisterView"); }, std::chrono::seconds(10));
    return done;
}

// `done` is polled many times, so it should only look at state and change nothing. If it is
// already true at the start, no click is given and the result is true. With both clicks needed,
// the waits can add up to about 60 seconds (10 + 10 + 10 + 30).
bool ResourcePanel::clickInShortcutBox(const QString& button, const std::function<bool()>& done)
{
    HookClient& hook = m_viewer.hook();
    // On a loaded machine the core reports that decoding falls back to key
    // frames, and the header shows that alarm for five seconds in a tool
    // tip just below it, over the shortcut box's right-hand buttons. A click
    // there lands on the tip and goes no further. So the click waits for the
    // tip to go, and is given once more when it had no effect (a new alarm
    // can bring the tip back in between).
    const auto clickWhenUncovered = [&] {
        // The result is ignored on purpose: if the tip is still there after ten seconds, the click
        // is tried anyway, and the check of `done` decides whether it worked.
        HookClient::waitFor([&] { return !hook.shown("notificationToolTip"); }, std::chrono::seconds(10));
        // A toggle is not clicked back.
        if (!done() && !hook.click(button))
            std::cerr << "shortcut box: " << button.toStdString() << " not clicked: " << hook.lastError().toStdString()
                      << "\n";
    };
    clickWhenUncovered();
    if (HookClient::waitFor(done, std::chrono::seconds(10)))
        return true;
    std::cerr << "shortcut box: " << button.toStdString() << " had no effect; clicking it again\n";
    clickWhenUncovered();
    return HookClient::waitFor(done, std::chrono::seconds(30));
}

// Success needs two stages, the menu itself and then the entry in it. For
// "shortcutDeviceRegisterButton" the first stage waits for "shortcutDeviceRegisterButtonMenu". A
// menu that is already open is not clicked again, which could close it.
bool ResourcePanel::openShortcutMenu(const QString& button, const QString& entry)
{
    HookClient& hook = m_viewer.hook();
    // The menu is named after its button once a click opened it.
    const QString menu = button + QStringLiteral("Menu");
    if (!clickInShortcutBox(button, [&] { return hook.shown(menu); }))
        return false;
    // A busy machine can take long to draw the menu's entries.
    return HookClient::waitFor([&] { return hook.shown(entry); }, std::chrono::seconds(60));
}

std::vector<ResourcePanel::Row> ResourcePanel::rows(const std::set<int>& types)
{
    HookClient& hook = m_viewer.hook();
    // Expanding comes before listing the names, so that rows inside closed groups and devices are
    // listed too. It is repeated on each call, which lets a polling caller pick up branches added
    // since the last one.
    hook.send({{"cmd", "invoke"}, {"name", "resourceView"}, {"method", "expandAll"}, {"args", QJsonArray()}});
    std::vector<Row> found;
    const QJsonArray names = hook.send({{"cmd", "names"}, {"name", "resourceView"}}).value("names").toArray();
    for (const QJsonValue& name : names) {
        if (!name.toString().startsWith(QLatin1String("resourceRow_")))
            continue;
        const QString path = QStringLiteral("resourceView/") + name.toString();
        // The values are fetched one by one after the list of names, so the tree may change in
        // between; callers that need a settled state poll.
        Row row{path, hook.get(path, "info.displayName").toString(), hook.get(path, "info.itemType").toInt(),
                hook.get(path, "info.itemStatus").toInt()};
        if (types.empty() || types.count(row.type))
            found.push_back(row);
    }
    return found;
}

// `count` is a minimum, not an exact number. On timeout the rows of the last poll are returned, so
// the caller must check the size itself.
std::vector<ResourcePanel::Row> ResourcePanel::waitForRows(const std::set<int>& types, std::size_t count,
                                                           std::chrono::milliseconds timeout)
{
    std::vector<Row> found;
    HookClient::waitFor([&] { return (found = rows(types)).size() >= count; }, timeout);
    return found;
}

bool ResourcePanel::openMenu(const QString& item, const QString& menu, const QString& entry,
                             const std::string& picture)
{
    HookClient& hook = m_viewer.hook();
    if (!hook.click(item, {{"button", "right"}, {"x", 40}, {"y", 12}}))
        return false;
    if (!HookClient::waitFor([&] { return hook.shown(entry) && hook.get(menu, "opened").toBool(); },
                             std::chrono::seconds(10)))
        return false;
    // The menu's entries are placed when the window next draws: the picture
    // draws it before anything is chosen, as an operator sees it first.
    if (m_viewer.screenshot(picture))
        return true;
    // A failed picture also marks the running test as failed, while a failed click or a menu that
    // never opens is reported only through the return value.
    ADD_FAILURE() << m_viewer.error();
    return false;
}

bool ResourcePanel::dropOnGrid(const QString& rowObjectName, int index)
{
    HookClient& hook = m_viewer.hook();
    if (!HookClient::waitFor([&] { return hook.shown(rowObjectName); }, std::chrono::seconds(10)))
        return false;
    // The area's size is read just before the drag because the drop point is a share of it. In an
    // area 1000 wide, index 0 drops at x 100, index 2 at 500 and index 4 at 900, the middles of
    // five equal columns; index 5 would land outside.
    const QJsonObject area = hook.send({{"cmd", "find"}, {"name", "gridDropArea"}}).value("geometry").toObject();
    const QJsonObject drag{{"cmd", "drag"},
                           {"name", rowObjectName},
                           {"x", 60},
                           {"y", 12},
                           {"to", "gridDropArea"},
                           {"toX", area.value("width").toDouble() * (0.1 + 0.2 * index)},
                           {"toY", area.value("height").toDouble() / 2},
                           {"steps", 20}};
    return hook.send(drag).value("ok").toBool();
}

std::vector<QRect> ResourcePanel::tiles(const QString& kind)
{
    std::vector<QRect> found;
    for (int index = 0; index < 64; ++index) {
        const QJsonObject reply = m_viewer.hook().send({{"cmd", "find"}, {"name", kind}, {"index", index}});
        // The first missing or hidden item ends the list, so visible items with a higher index are
        // not reported. The limit of 64 bounds the loop.
        if (!reply.value("found").toBool() || !reply.value("visible").toBool())
            break;
        const QJsonObject g = reply.value("geometry").toObject();
        found.push_back(QRectF(g.value("x").toDouble(), g.value("y").toDouble(), g.value("width").toDouble(),
                               g.value("height").toDouble())
                            .toRect());
    }
    return found;
}

// `why` must not be null. It is rewritten only in rounds where both grabs succeed, so after a
// timeout it holds the last complete comparison, or is untouched if there was none.
bool ResourcePanel::waitForLiveTiles(std::chrono::milliseconds timeout, std::string* why)
{
    const std::string first = m_viewer.screenshotPath("probe-a");
    const std::string second = m_viewer.screenshotPath("probe-b");
    const int windowWidth = m_viewer.hook().windowProperty("width").toInt();
    return HookClient::waitFor(
        [&] {
            const std::vector<QRect> all = tiles();
            // No tiles counts as not live; otherwise the loop below would have nothing to reject
            // and would report success.
            if (all.empty() || !m_viewer.hook().grab(QString::fromStdString(first)))
                return false;
            QThread::msleep(1000);
            if (!m_viewer.hook().grab(QString::fromStdString(second)))
                return false;
            const QImage a(QString::fromStdString(first));
            const QImage b(QString::fromStdString(second));
            why->clear();
            bool live = true;
            for (std::size_t index = 0; index < all.size(); ++index) {
                // Both pictures are compared at the rectangles taken before the first grab. The
                // loop goes on after a tile fails, so that the text covers every tile.
                const TileVerdict verdict = CompareTile(a, b, all[index], windowWidth);
                *why += "tile " + std::to_string(index) + ": " + verdict.describe().toStdString() + "; ";
                live = live && verdict.live();
            }
            return live;
        },
        timeout);
}

std::string ResourcePanel::query(const std::string& sql) const
{
    return m_viewer.query(sql);
}

// Meant for failure messages: a camera row named Gate gives "tree rows: [Gate type 4 status 1]",
// and no rows give just "tree rows:".
std::string ResourcePanel::describe(const std::vector<Row>& rows)
{
    std::string text = "tree rows:";
    for (const Row& row : rows)
        text += " [" + row.name.toStdString() + " type " + std::to_string(row.type) + " status "
                + std::to_string(row.status) + "]";
    return text;
}

} // namespace CorvaneTest
