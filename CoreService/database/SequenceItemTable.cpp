/*
 * Stores the layouts of a sequence as rows of T_SEQUENCE_ITEM, one row per item. Get and
 * RemoveByLayout select all columns and take values by position, so both depend on the column
 * order in CreateTable.
 */
#include "SequenceItemTable.h"

#include "ManagementTableSupport.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace Corvane::Core {

SequenceItemTable::SequenceItemTable(QSqlDatabase* database)
    : m_database(database)
{
}

void SequenceItemTable::CreateTable()
{
    // The table has no key or UNIQUE constraint, so saving the same item twice leaves two rows.
    // Code that rewrites a sequence has to call RemoveBySequence before Save.
    CreateTableIfMissing(m_database, QStringLiteral("T_SEQUENCE_ITEM"),
                         QStringLiteral("CREATE TABLE [T_SEQUENCE_ITEM]("
                                        "[SEQUENCE_ITEM_ID] VARCHAR(40) NOT NULL"
                                        ",[SEQUENCE_ID] VARCHAR(40) NOT NULL"
                                        ",[LAYOUT_ID] TEXT"
                                        ",[DELAY_MS] INTEGER NOT NULL"
                                        ",[WORK_ORDER] INTEGER NOT NULL)"));
}

void SequenceItemTable::Save(const SequenceLayout& sequence, const SequenceLayoutItem& item)
{
    QSqlQuery query(*m_database);
    PrepareOrThrow(query, QStringLiteral("INSERT INTO [T_SEQUENCE_ITEM] "
                                         "(SEQUENCE_ITEM_ID,SEQUENCE_ID,LAYOUT_ID,DELAY_MS,WORK_ORDER) "
                                         "VALUES (?, ?, ?, ?, ?)"));
    query.addBindValue(ToText(item.sequenceItemID));
    query.addBindValue(ToText(sequence.sequenceID));
    query.addBindValue(ToText(item.layoutID));
    query.addBindValue(item.delayMs);
    query.addBindValue(item.order);
    ExecOrThrow(query);
}

void SequenceItemTable::Get(const std::string& sequenceID, std::list<SequenceLayoutItem>& items)
{
    QSqlQuery query(*m_database);
    // Without ORDER BY the row order is up to SQLite; a caller that needs the playing order must
    // sort by the order field.
    PrepareOrThrow(query, QStringLiteral("SELECT * FROM [T_SEQUENCE_ITEM] WHERE SEQUENCE_ID=?"));
    query.addBindValue(ToText(sequenceID));
    ExecOrThrow(query);
    while (query.next()) {
        SequenceLayoutItem item;
        item.sequenceItemID = query.value(0).toString().toStdString();
        item.layoutID = query.value(2).toString().toStdString();
        item.delayMs = query.value(3).toInt();
        item.order = query.value(4).toInt();
        // Items are appended, so whatever the list already held stays in front.
        items.push_back(std::move(item));
    }
}

void SequenceItemTable::RemoveBySequence(const std::string& sequenceID)
{
    QSqlQuery query(*m_database);
    PrepareOrThrow(query, QStringLiteral("DELETE FROM [T_SEQUENCE_ITEM] WHERE SEQUENCE_ID=?"));
    query.addBindValue(ToText(sequenceID));
    ExecOrThrow(query);
}

// Collects the affected sequence ids before deleting, because afterwards no row links them to the
// layout. The remaining items keep their WORK_ORDER: removing 2 from 1, 2, 3 leaves 1 and 3.
void SequenceItemTable::RemoveByLayout(const std::string& layoutID,
                                       std::set<std::string>& sequenceIDs)
{
    QSqlQuery select(*m_database);
    PrepareOrThrow(select, QStringLiteral("SELECT * FROM [T_SEQUENCE_ITEM] WHERE LAYOUT_ID=?"));
    select.addBindValue(ToText(layoutID));
    ExecOrThrow(select);
    while (select.next())
        sequenceIDs.insert(select.value(1).toString().toStdString());
    // This tests the caller's set, not the matches alone. If the set came in filled, the DELETE
    // runs even without a match and simply removes nothing.
    if (sequenceIDs.empty())
        return;
    QSqlQuery remove(*m_database);
    PrepareOrThrow(remove, QStringLiteral("DELETE FROM [T_SEQUENCE_ITEM] WHERE LAYOUT_ID=?"));
    remove.addBindValue(ToText(layoutID));
    ExecOrThrow(remove);
}

} // namespace Corvane::Core
