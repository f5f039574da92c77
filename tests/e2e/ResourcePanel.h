#pragma once
// What the scenarios after the first hour do on the monitoring view's
// resource panel and viewing grid: register a device by address, find the
// resource tree's rows, open a row's menu, drop a row onto the shown grid,
// watch its tiles; and read the core's database with the sqlite3 tool.

#include "ViewerSession.h"

#include <QRect>
#include <QString>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace CorvaneTest {

class ResourcePanel
{
public:
    struct Row
    {
        QString objectName; // under "resourceView/"
        QString name;
        int type = 0;
        int status = 0;
    };

    // Resource tree item types and statuses (CorvaneItemType, CorvaneItemStatus).
    static constexpr int kGroup = 2;
    static constexpr int kDevice = 3;
    static constexpr int kCamera = 4;
    static constexpr int kChannel = 5;
    static constexpr int kWebPage = 12;
    static constexpr int kNormal = 1;

    explicit ResourcePanel(ViewerSession& viewer)
        : m_viewer(viewer)
    {
    }

    // The Add Device window's Manual tab: 127.0.0.1, `port` and the
    // emulator's account; true once the page says "Register completed".
    bool registerByAddress(int port);
    // The resource tree's shown rows of the given types (all: empty), after
    // every group and device row is opened.
    std::vector<Row> rows(const std::set<int>& types);
    std::vector<Row> waitForRows(const std::set<int>& types, std::size_t count, std::chrono::milliseconds timeout);
    // Clicks a button of the shortcut box (the row under the header) so that
    // `done` turns true, a second time when the first click did not reach
    // it (see the .cpp for why); true once `done` is.
    bool clickInShortcutBox(const QString& button, const std::function<bool()>& done);
    // The shortcut box's `button` clicked until its menu shows `entry`.
    bool openShortcutMenu(const QString& button, const QString& entry);
    // Right click on `item`; true once `menu` is open with `entry` placed
    // (the window drew the menu once; the picture shows it).
    bool openMenu(const QString& item, const QString& menu, const QString& entry, const std::string& picture);
    // Drags a row onto the shown grid, a fifth of its width per index.
    bool dropOnGrid(const QString& rowObjectName, int index);
    // The shown grid's tiles of one kind ("videoItem", "webItem"), in
    // window coordinates.
    std::vector<QRect> tiles(const QString& kind = QStringLiteral("videoItem"));
    // Two grabs a second apart until every video tile moves and shows the
    // test pattern's colours; *why says what each tile showed last.
    bool waitForLiveTiles(std::chrono::milliseconds timeout, std::string* why);

    // One text of the core's database: the first column of the rows, one
    // per line.
    std::string query(const std::string& sql) const;

    static std::string describe(const std::vector<Row>& rows);

private:
    ViewerSession& m_viewer;
};

} // namespace CorvaneTest
