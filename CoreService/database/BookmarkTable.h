#pragma once

// T_BOOKMARK of the management database.

#include <Records/Bookmark.h>

#include <map>
#include <string>
#include <vector>

class QSqlDatabase;

namespace Corvane::Core {

class BookmarkTable
{
public:
    explicit BookmarkTable(QSqlDatabase* database);

    void CreateTable();
    // Adds every stored bookmark not yet in the map.
    void GetAll(std::map<std::string, Bookmark>& bookmarks);
    void Remove(const std::string& bookmarkID);
    // Removes the channel's bookmarks and appends their ids to removedIDs,
    // so the caller can drop them from its cache and announce them.
    void RemoveByChannel(const std::string& deviceID, const std::string& channelID,
                         std::vector<std::string>& removedIDs);
    // The same for every bookmark of the device.
    void RemoveByDevice(const std::string& deviceID, std::vector<std::string>& removedIDs);
    // Adds or replaces the bookmark's row.
    void Save(const Bookmark& bookmark);

private:
    QSqlDatabase* m_database;
};

} // namespace Corvane::Core
