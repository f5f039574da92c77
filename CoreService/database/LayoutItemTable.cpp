/*
 * Stores the items of each layout in one wide table and turns rows back into LayoutItem records.
 * Saving a layout uses the two kept statements: RemoveByLayout clears the old rows, then Save
 * inserts each item. Get and GetAll share ReadRow, which needs the columns in the order of the
 * CREATE statement. The ITEM_TYPE value decides which record fields go into ITEM_ID and PARENT_ID,
 * so Save and ReadRow must agree on it. The collecting removals go through one helper that reports
 * the layouts touched.
 */
#include "LayoutItemTable.h"

#include "ManagementDatabaseException.h"
#include "ManagementTableSupport.h"

#include <Json/JsonReader.h>
#include <Json/JsonWriter.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <string>

namespace Corvane::Core {

namespace {
const QString kLayoutItemTableCreate = QStringLiteral("CREATE TABLE [T_LAYOUT_ITEM](")
    + QStringLiteral("[LAYOUT_ITEM_ID] VARCHAR(40) NOT NULL UNIQUE PRIMARY KEY")
    + QStringLiteral(",[LAYOUT_ID]VARCHAR(40) NOT NULL")
    + QStringLiteral(",[ITEM_TYPE] INTEGER NOT NULL DEFAULT 0")
    + QStringLiteral(",[ITEM_ID] TEXT ")
    + QStringLiteral(",[PARENT_ID]VARCHAR(40) ")
    + QStringLiteral(",[COLUMN] INTEGER NOT NULL ")
    + QStringLiteral(",[COLUMN_COUNT] INTEGER NOT NULL ")
    + QStringLiteral(",[ROW] INTEGER NOT NULL ")
    + QStringLiteral(",[ROW_COUNT] INTEGER NOT NULL ")
    + QStringLiteral(",[ROTATION] INTEGER NOT NULL")
    + QStringLiteral(",[DISPLAY_INFO] BOOLEAN DEFAULT 0")
    + QStringLiteral(",[ZOOM_TARGET_NX] REAL")
    + QStringLiteral(",[ZOOM_TARGET_NY] REAL")
    + QStringLiteral(",[ZOOM_TARGET_NWIDTH] REAL")
    + QStringLiteral(",[ZOOM_TARGET_NHEIGHT] REAL")
    + QStringLiteral(",[ZOOM_TARGET_ID] VARCHAR(40)")
    + QStringLiteral(",[BRIGHTNESS] REAL")
    + QStringLiteral(",[CONTRAST] REAL")
    + QStringLiteral(",[IMAGE_BACKGROUND] INTEGER NOT NULL DEFAULT 1")
    + QStringLiteral(",[IMAGE_OPACITY] REAL")
    + QStringLiteral(",[FILL_MODE] INTEGER NOT NULL DEFAULT 0")
    + QStringLiteral(",[STREAM_PROFILE] INTEGER NOT NULL DEFAULT 0")
    + QStringLiteral(",[FISHEYE_DEWARP_ENABLE] BOOLEAN DEFAULT 0")
    + QStringLiteral(",[FISHEYE_VIEW_MODE] INTEGER NOT NULL DEFAULT 0")
    + QStringLiteral(",[FISHEYE_VIEW_PARAM] TEXT")
    + QStringLiteral(",[FISHEYE_FILE_ENABLE] BOOLEAN DEFAULT 0")
    + QStringLiteral(",[FISHEYE_FILE_LENSTYPE] VARCHAR(40) ")
    + QStringLiteral(",[FISHEYE_FILE_LOCATION] INTEGER NOT NULL DEFAULT 0")
    + QStringLiteral(",[FISHEYE_FILE_ROLL_ANGLE] REAL DEFAULT 0.0")
    + QStringLiteral(")");

// The 29 columns stand in the same order as in the CREATE statement. Save binds them by number
// from 1 and ReadRow reads them from 0, so a value bound as n is read as n - 1: FISHEYE_VIEW_PARAM
// is bound as 25 and read as 24. A new column has to be added in all four places.
const QString InsertStatement = QStringLiteral("INSERT INTO [T_LAYOUT_ITEM]")
    + QStringLiteral("(LAYOUT_ITEM_ID,LAYOUT_ID,ITEM_TYPE,ITEM_ID,PARENT_ID,COLUMN,COLUMN_COUNT,ROW,"
                     "ROW_COUNT,ROTATION,DISPLAY_INFO,ZOOM_TARGET_NX,ZOOM_TARGET_NY,"
                     "ZOOM_TARGET_NWIDTH,ZOOM_TARGET_NHEIGHT,ZOOM_TARGET_ID,BRIGHTNESS,CONTRAST,"
                     "IMAGE_BACKGROUND,IMAGE_OPACITY,FILL_MODE,STREAM_PROFILE,"
                     "FISHEYE_DEWARP_ENABLE,FISHEYE_VIEW_MODE,FISHEYE_VIEW_PARAM,"
                     "FISHEYE_FILE_ENABLE,FISHEYE_FILE_LENSTYPE,FISHEYE_FILE_LOCATION, "
                     "FISHEYE_FILE_ROLL_ANGLE) ")
    + QStringLiteral("VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                     "?, ?, ?, ?, ?, ?)");

std::string Text(const QSqlQuery& query, int column)
{
    return query.value(column).toString().toStdString();
}

// Runs a SELECT and then a DELETE with the same filter and values, so the layouts reported are
// those of the rows removed. The filter becomes part of the SQL text and must be a fixed condition
// with one placeholder per entry of values.
void RemoveAndCollect(QSqlDatabase* database, const QString& filter, const QVariantList& values,
                      std::set<std::string>& layoutIDs)
{
    QSqlQuery select(*database);
    PrepareOrThrow(select, QStringLiteral("SELECT * FROM [T_LAYOUT_ITEM] WHERE ") + filter);
    for (const QVariant& value : values)
        select.addBindValue(value);
    ExecOrThrow(select);
    while (select.next())
        layoutIDs.insert(Text(select, 1));
    // The test looks at the whole set, not at this call's finds: ids left in it by an earlier call
    // let the DELETE run, which then removes nothing if no row matches.
    if (layoutIDs.empty())
        return;
    QSqlQuery remove(*database);
    PrepareOrThrow(remove, QStringLiteral("DELETE FROM [T_LAYOUT_ITEM] WHERE ") + filter);
    for (const QVariant& value : values)
        remove.addBindValue(value);
    ExecOrThrow(remove);
}
} // namespace

// Only the two statements of a layout save live as long as the object; the reads and the
// collecting removals make a QSqlQuery per call.
LayoutItemTable::LayoutItemTable(QSqlDatabase* database)
    : m_database(database)
    , m_insert(database, InsertStatement, &ManagementDatabaseException::Throw)
    , m_removeByLayout(database, QStringLiteral("DELETE FROM [T_LAYOUT_ITEM] WHERE LAYOUT_ID=?"),
                       &ManagementDatabaseException::Throw)
{
}

void LayoutItemTable::ReleaseStatements()
{
    m_insert.Release();
    m_removeByLayout.Release();
}

void LayoutItemTable::CreateTable()
{
    CreateTableIfMissing(m_database, QStringLiteral("T_LAYOUT_ITEM"), kLayoutItemTableCreate);
}

// Gives an object whose single member, positions, is an array of objects with pan, tilt and zoom.
// An empty list still gives the object, with an empty array.
std::string LayoutItemTable::PositionsToJson(const std::vector<FisheyePosition>& positions)
{
    JsonWriter writer;
    writer.StartObject();
    writer.Member("positions").StartArray();
    for (const FisheyePosition& position : positions) {
        writer.StartObject();
        writer.Member("pan").WriteDouble(position.pan);
        writer.Member("tilt").WriteDouble(position.tilt);
        writer.Member("zoom").WriteDouble(position.zoom);
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    return writer.GetString();
}

std::vector<FisheyePosition> LayoutItemTable::PositionsFromJson(const std::string& json)
{
    std::vector<FisheyePosition> positions;
    JsonReader reader(json.c_str());
    // With count at 0 from the start, a text without a readable array runs no round of the loop
    // and gives an empty list.
    std::size_t count = 0;
    reader.StartObject();
    reader.Member("positions").StartArray(&count);
    // The announced count is kept even when an element is damaged: later
    // elements then read as zeros, as the reader stops at its first error.
    for (std::size_t i = 0; i < count; ++i) {
        FisheyePosition position;
        reader.StartObject();
        reader.Member("pan").ReadDouble(position.pan);
        reader.Member("tilt").ReadDouble(position.tilt);
        reader.Member("zoom").ReadDouble(position.zoom);
        reader.EndObject();
        positions.push_back(position);
    }
    reader.EndArray();
    reader.EndObject();
    return positions;
}

void LayoutItemTable::Save(const std::string& layoutID, const LayoutItem& item)
{
    // This must come before the switch below, whose default branch would otherwise store any
    // unknown type as a local resource.
    if (item.itemType < 0 || item.itemType > 4)
        throw ManagementDatabaseException("Query:" + InsertStatement.toStdString() +
                                          ", Error:unknown layout item type " +
                                          std::to_string(item.itemType) + ".");
    // Bound until Run returns.
    const std::string positions = PositionsToJson(item.fisheyePositions);
    // Static, so it outlives the binding; a temporary empty string would be gone before Run.
    static const std::string Empty;
    SqliteStatement& insert = m_insert;
    // All 29 parameters are bound on each call, and each branch of the switch sets both 4 and 5,
    // so the reused statement carries no value over from the item before.
    insert.Begin();
    insert.BindText(1, item.layoutItemID);
    insert.BindText(2, layoutID);
    insert.BindInt(3, item.itemType);
    switch (item.itemType) {
    case 0:
    case 3:
        // Types 0 and 3 have the channel in ITEM_ID and the device in PARENT_ID, which is what
        // RemoveByParent and RemoveByParentAndItem match on.
        insert.BindText(4, item.channelID);
        insert.BindText(5, item.deviceID);
        break;
    case 1:
        insert.BindText(4, item.webpageID);
        insert.BindText(5, Empty);
        break;
    default: // 2 and 4
        insert.BindText(4, item.localResource);
        insert.BindText(5, Empty);
        break;
    }
    insert.BindInt(6, item.column);
    insert.BindInt(7, item.columnCount);
    insert.BindInt(8, item.row);
    insert.BindInt(9, item.rowCount);
    insert.BindInt(10, item.rotation);
    insert.BindBool(11, item.displayInfo);
    insert.BindFloat(12, item.zoomTargetNX);
    insert.BindFloat(13, item.zoomTargetNY);
    insert.BindFloat(14, item.zoomTargetNWidth);
    insert.BindFloat(15, item.zoomTargetNHeight);
    insert.BindText(16, item.zoomTargetID);
    insert.BindFloat(17, item.brightness);
    insert.BindFloat(18, item.contrast);
    insert.BindBool(19, item.imageBackground);
    insert.BindFloat(20, item.imageOpacity);
    insert.BindInt(21, item.fillMode);
    insert.BindInt(22, item.streamProfile);
    insert.BindBool(23, item.fisheyeDewarpEnable);
    insert.BindInt(24, item.fisheyeViewMode);
    insert.BindWholeText(25, positions);
    insert.BindBool(26, item.fisheyeFileEnable);
    insert.BindText(27, item.fisheyeFileLensType);
    insert.BindInt(28, item.fisheyeFileLocation);
    insert.BindFloat(29, item.fisheyeFileRollAngle);
    insert.Run();
}

LayoutItem LayoutItemTable::ReadRow(const QSqlQuery& query, PositionsMemo& memo)
{
    LayoutItem item;
    item.layoutItemID = Text(query, 0);
    item.itemType = query.value(2).toInt();
    // Mirrors the switch in Save. A stored type outside 0 to 4 is no error here: the item comes
    // back with its type, but no channel, web page or resource is read.
    switch (item.itemType) {
    case 0:
    case 3:
        item.channelID = Text(query, 3);
        item.deviceID = Text(query, 4);
        break;
    case 1:
        item.webpageID = Text(query, 3);
        break;
    case 2:
    case 4:
        item.localResource = Text(query, 3);
        break;
    default:
        break;
    }
    item.column = query.value(5).toInt();
    item.columnCount = query.value(6).toInt();
    item.row = query.value(7).toInt();
    item.rowCount = query.value(8).toInt();
    item.rotation = query.value(9).toInt();
    item.displayInfo = query.value(10).toBool();
    item.zoomTargetNX = query.value(11).toFloat();
    item.zoomTargetNY = query.value(12).toFloat();
    item.zoomTargetNWidth = query.value(13).toFloat();
    item.zoomTargetNHeight = query.value(14).toFloat();
    item.zoomTargetID = Text(query, 15);
    item.brightness = query.value(16).toFloat();
    item.contrast = query.value(17).toFloat();
    item.imageBackground = query.value(18).toBool();
    item.imageOpacity = query.value(19).toFloat();
    item.fillMode = query.value(20).toInt();
    item.streamProfile = query.value(21).toInt();
    item.fisheyeDewarpEnable = query.value(22).toBool();
    item.fisheyeViewMode = query.value(23).toInt();
    // Most items hold the same document (no positions, mostly), and
    // building it is the dearest part of a row: parse a text only when it
    // differs from the last one.
    std::string positions = Text(query, 24);
    if (!memo.valid || positions != memo.json) {
        // Parse first, as the move on the next line gives the text away. valid is false on a new
        // memo, so the first row is parsed even if its text is empty.
        memo.positions = PositionsFromJson(positions);
        memo.json = std::move(positions);
        memo.valid = true;
    }
    // A copy, since the next row may need the memo's list again.
    item.fisheyePositions = memo.positions;
    item.fisheyeFileEnable = query.value(25).toBool();
    item.fisheyeFileLensType = Text(query, 26);
    item.fisheyeFileLocation = query.value(27).toInt();
    item.fisheyeFileRollAngle = query.value(28).toFloat();
    return item;
}

void LayoutItemTable::Get(const std::string& layoutID, std::list<LayoutItem>& items)
{
    QSqlQuery query(*m_database);
    // Has to be set before the query runs; rows are then read once from front to back, without Qt
    // caching the ones passed.
    query.setForwardOnly(true);
    PrepareOrThrow(query, QStringLiteral("SELECT * FROM [T_LAYOUT_ITEM] WHERE LAYOUT_ID=?"));
    query.addBindValue(ToText(layoutID));
    ExecOrThrow(query);
    PositionsMemo memo;
    while (query.next())
        items.push_back(ReadRow(query, memo));
}

void LayoutItemTable::GetAll(std::map<std::string, std::list<LayoutItem>>& byLayout)
{
    // One pass in row order, so each layout's list is in the order Get
    // gives; a layout's rows usually follow each other, so the map is
    // searched only when the layout changes.
    QSqlQuery query(*m_database);
    query.setForwardOnly(true);
    PrepareOrThrow(query, QStringLiteral("SELECT * FROM [T_LAYOUT_ITEM] ORDER BY rowid"));
    ExecOrThrow(query);
    std::string layoutID;
    std::list<LayoutItem>* items = nullptr;
    PositionsMemo memo;
    while (query.next()) {
        std::string rowLayoutID = Text(query, 1);
        // The null test makes the first row fetch its list whatever its id. For rows L1, L1, L2,
        // L1 the map is searched at the first, third and fourth, and the last row joins the list
        // begun by the first.
        if (!items || rowLayoutID != layoutID) {
            layoutID = std::move(rowLayoutID);
            // Pointers to values of a std::map stay valid when other keys are added.
            items = &byLayout[layoutID];
        }
        items->push_back(ReadRow(query, memo));
    }
}

// To store a layout again, this has to run before Save, which never replaces: an item id still in
// the table would make the insert throw.
void LayoutItemTable::RemoveByLayout(const std::string& layoutID)
{
    m_removeByLayout.Begin();
    m_removeByLayout.BindText(1, layoutID);
    m_removeByLayout.Run();
}

void LayoutItemTable::RemoveByParentAndItem(const std::string& parentID, std::string itemID,
                                            std::set<std::string>& layoutIDs)
{
    RemoveAndCollect(m_database, QStringLiteral("PARENT_ID=? AND ITEM_ID=?"),
                     {ToText(parentID), ToText(itemID)}, layoutIDs);
}

void LayoutItemTable::RemoveByItem(std::string itemID, std::set<std::string>& layoutIDs)
{
    // ITEM_ID holds a channel, web page or local resource depending on the type, and the filter
    // takes no account of which.
    RemoveAndCollect(m_database, QStringLiteral("ITEM_ID=?"), {ToText(itemID)}, layoutIDs);
}

void LayoutItemTable::RemoveByParent(const std::string& parentID, std::set<std::string>& layoutIDs)
{
    // Save gives items of types 1, 2 and 4 an empty PARENT_ID, so a device id finds only types 0
    // and 3.
    RemoveAndCollect(m_database, QStringLiteral("PARENT_ID=?"), {ToText(parentID)}, layoutIDs);
}

} // namespace Corvane::Core
