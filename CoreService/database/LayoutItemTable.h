#pragma once

// T_LAYOUT_ITEM: the tiles of the layouts, with the fisheye view positions
// as a JSON text. Pattern: see CloudTable.h, except that the statements of a
// layout save are kept prepared (SqliteStatement.h).

#include "SqliteStatement.h"

#include <Records/LayoutItem.h>

#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

class QSqlDatabase;
class QSqlQuery;

namespace Corvane::Core {

class LayoutItemTable
{
public:
    explicit LayoutItemTable(QSqlDatabase* database);

    void CreateTable();
    // Inserts the item's row (never replaces; an item type outside 0..4 or a
    // layoutItemID already stored throws).
    void Save(const std::string& layoutID, const LayoutItem& item);
    // Appends the layout's items in row order.
    void Get(const std::string& layoutID, std::list<LayoutItem>& items);
    // Appends every layout's items, by layout id, each list in row order as
    // Get gives it, in one statement (for loads of all layouts, where one
    // statement per layout costs more than the rows).
    void GetAll(std::map<std::string, std::list<LayoutItem>>& byLayout);
    void RemoveByLayout(const std::string& layoutID);
    // Drops the statements kept for saving layouts (the INSERT of Save and
    // the DELETE of RemoveByLayout); call before the connection closes.
    void ReleaseStatements();
    // The collecting removals add the ids of the layouts that lose items and
    // delete when the set is then not empty.
    void RemoveByParentAndItem(const std::string& parentID, std::string itemID,
                               std::set<std::string>& layoutIDs);
    void RemoveByItem(std::string itemID, std::set<std::string>& layoutIDs);
    void RemoveByParent(const std::string& parentID, std::set<std::string>& layoutIDs);

    // The FISHEYE_VIEW_PARAM document of a list of positions, and back.
    static std::string PositionsToJson(const std::vector<FisheyePosition>& positions);
    static std::vector<FisheyePosition> PositionsFromJson(const std::string& json);

private:
    // The last FISHEYE_VIEW_PARAM text read and what it holds.
    struct PositionsMemo
    {
        bool valid = false;
        std::string json;
        std::vector<FisheyePosition> positions;
    };
    static LayoutItem ReadRow(const QSqlQuery& query, PositionsMemo& memo);

    QSqlDatabase* m_database;
    // A layout save deletes the old items and inserts every new one: these
    // two are prepared once, not once per item.
    SqliteStatement m_insert;
    SqliteStatement m_removeByLayout;
};

} // namespace Corvane::Core
