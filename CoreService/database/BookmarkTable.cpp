#include "BookmarkTable.h"

#include "ManagementTableSupport.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace Corvane::Core {

namespace {
const QString kBookmarkTableName = QStringLiteral("T_BOOKMARK");
// OVERPAPPED_ID is the column's stored name; files in the field carry it.
const QString kBookmarkTableCreate = QStringLiteral(
    "CREATE TABLE [T_BOOKMARK]([BOOKMARK_ID] VARCHAR(40) NOT NULL UNIQUE PRIMARY KEY,"
    "[DEVICE_ID] VARCHAR(40) NOT NULL,[CHANNEL_ID] VARCHAR(40) NOT NULL,[NAME] TEXT NOT NULL,"
    "[DESCRIPTION] TEXT,[TAG] TEXT,[START_TIME] INTEGER NOT NULL,[END_TIME] INTEGER NOT NULL,"
    "[OVERPAPPED_ID] INTEGER NOT NULL DEFAULT -1,[IMAGE] BLOB,[EVENT_LOG_ID] VARCHAR(40))");

std::string Text(const QVariant& value)
{
    return value.toString().toStdString();
}

QString Text(const std::string& value)
{
    return QString::fromStdString(value);
}

// Collects the ids the filter selects, then deletes them when there are any.
void RemoveWhere(QSqlDatabase* database, const QString& filter, const QVariantList& values,
                 std::vector<std::string>& removedIDs)
{
    QSqlQuery select(*database);
    PrepareOrThrow(select, QStringLiteral("SELECT * FROM [T_BOOKMARK] WHERE ") + filter);
    for (const auto& value : values)
        select.addBindValue(value);
    ExecOrThrow(select);
    while (select.next())
        removedIDs.push_back(Text(select.value(0)));
    if (removedIDs.empty())
        return;

    QSqlQuery remove(*database);
    PrepareOrThrow(remove, QStringLiteral("DELETE FROM [T_BOOKMARK] WHERE ") + filter);
    for (const auto& value : values)
        remove.addBindValue(value);
    ExecOrThrow(remove);
}
} // namespace

BookmarkTable::BookmarkTable(QSqlDatabase* database)
    : m_database(database)
{
}

void BookmarkTable::CreateTable()
{
    CreateTableIfMissing(m_database, kBookmarkTableName, kBookmarkTableCreate);
}

void BookmarkTable::GetAll(std::map<std::string, Bookmark>& bookmarks)
{
    QSqlQuery query(*m_database);
    ExecOrThrow(query, QStringLiteral("SELECT * FROM [T_BOOKMARK]"));
    while (query.next()) {
        Bookmark bookmark;
        bookmark.bookmarkID = Text(query.value(0));
        bookmark.deviceID = Text(query.value(1));
        bookmark.channelID = Text(query.value(2));
        bookmark.name = Text(query.value(3));
        bookmark.description = Text(query.value(4));
        bookmark.tag = Text(query.value(5));
        bookmark.startTime = query.value(6).toLongLong();
        bookmark.endTime = query.value(7).toLongLong();
        bookmark.overlappedID = query.value(8).toInt();
        const QByteArray image = query.value(9).toByteArray();
        bookmark.image.assign(image.begin(), image.end());
        bookmark.eventLogID = Text(query.value(10));
        bookmarks.emplace(bookmark.bookmarkID, std::move(bookmark));
    }
}

void BookmarkTable::Remove(const std::string& bookmarkID)
{
    QSqlQuery query(*m_database);
    PrepareOrThrow(query, QStringLiteral("DELETE FROM [T_BOOKMARK] WHERE BOOKMARK_ID=?"));
    query.addBindValue(Text(bookmarkID));
    ExecOrThrow(query);
}

void BookmarkTable::RemoveByChannel(const std::string& deviceID, const std::string& channelID,
                                    std::vector<std::string>& removedIDs)
{
    RemoveWhere(m_database, QStringLiteral("DEVICE_ID=? AND CHANNEL_ID=?"), {Text(deviceID), Text(channelID)},
                removedIDs);
}

void BookmarkTable::RemoveByDevice(const std::string& deviceID, std::vector<std::string>& removedIDs)
{
    RemoveWhere(m_database, QStringLiteral("DEVICE_ID=?"), {Text(deviceID)}, removedIDs);
}

void BookmarkTable::Save(const Bookmark& bookmark)
{
    QSqlQuery query(*m_database);
    PrepareOrThrow(query, QStringLiteral(
        "INSERT OR REPLACE INTO [T_BOOKMARK] (BOOKMARK_ID, DEVICE_ID, CHANNEL_ID, NAME, DESCRIPTION, TAG, "
        "START_TIME, END_TIME, OVERPAPPED_ID, IMAGE, EVENT_LOG_ID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    query.addBindValue(Text(bookmark.bookmarkID));
    query.addBindValue(Text(bookmark.deviceID));
    query.addBindValue(Text(bookmark.channelID));
    query.addBindValue(Text(bookmark.name));
    query.addBindValue(Text(bookmark.description));
    query.addBindValue(Text(bookmark.tag));
    query.addBindValue(QVariant::fromValue<qlonglong>(bookmark.startTime));
    query.addBindValue(QVariant::fromValue<qlonglong>(bookmark.endTime));
    query.addBindValue(bookmark.overlappedID);
    // An empty, non-null array: the column is a zero-length BLOB, not NULL.
    QByteArray image(reinterpret_cast<const char*>(bookmark.image.data()), static_cast<int>(bookmark.image.size()));
    if (image.isNull())
        image = QByteArray("", 0);
    query.addBindValue(image);
    query.addBindValue(Text(bookmark.eventLogID));
    ExecOrThrow(query);
}

} // namespace Corvane::Core
