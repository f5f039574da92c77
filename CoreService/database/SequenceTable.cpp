/*
 * Stores and reads the rows of T_SEQUENCE, one per sequence, through Qt SQL queries on a
 * connection this class only points to. Save binds its values in the order of its column list, and
 * GetAll reads them back by position, so both depend on the column order in CreateTable. Rows of
 * other tables are not touched here, so the items of a removed sequence have to be removed
 * separately.
 */
#include "SequenceTable.h"

#include "ManagementTableSupport.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace Corvane::Core {

SequenceTable::SequenceTable(QSqlDatabase* database)
    : m_database(database)
{
}

void SequenceTable::CreateTable()
{
    CreateTableIfMissing(m_database, QStringLiteral("T_SEQUENCE"),
                         QStringLiteral("CREATE TABLE [T_SEQUENCE]("
                                        "[SEQUENCE_ID] VARCHAR(40) NOT NULL UNIQUE PRIMARY KEY"
                                        ",[NAME] TEXT"
                                        ",[USERNAME] VARCHAR(40) NOT NULL"
                                        ",[SETTINGS_MANUAL] BOOL NOT NULL DEFAULT 0)"));
}

void SequenceTable::GetAll(std::map<std::string, SequenceLayout>& sequences)
{
    QSqlQuery query(*m_database);
    // The star returns the columns in table order: 0 is the id, 1 the name, 2 the user, 3 the
    // manual flag. A column inserted before the last one would shift these reads.
    ExecOrThrow(query, QStringLiteral("SELECT * FROM [T_SEQUENCE]"));
    while (query.next()) {
        SequenceLayout sequence;
        sequence.sequenceID = query.value(0).toString().toStdString();
        sequence.name = query.value(1).toString().toStdString();
        sequence.userName = query.value(2).toString().toStdString();
        sequence.settingsManual = query.value(3).toBool();
        // The pair builds its key before its value, so the id is copied before the sequence is
        // moved from.
        sequences.emplace(sequence.sequenceID, std::move(sequence));
    }
}

void SequenceTable::Save(const SequenceLayout& sequence)
{
    QSqlQuery query(*m_database);
    PrepareOrThrow(query, QStringLiteral("INSERT OR REPLACE INTO [T_SEQUENCE] "
                                         "(SEQUENCE_ID,NAME,USERNAME,SETTINGS_MANUAL) "
                                         "VALUES (?, ?, ?, ?)"));
    query.addBindValue(ToText(sequence.sequenceID));
    query.addBindValue(ToText(sequence.name));
    query.addBindValue(ToText(sequence.userName));
    query.addBindValue(sequence.settingsManual);
    ExecOrThrow(query);
}

void SequenceTable::Remove(const std::string& sequenceID)
{
    QSqlQuery query(*m_database);
    PrepareOrThrow(query, QStringLiteral("DELETE FROM [T_SEQUENCE] WHERE SEQUENCE_ID=?"));
    query.addBindValue(ToText(sequenceID));
    ExecOrThrow(query);
}

void SequenceTable::RemoveByUserName(const std::string& userName,
                                     std::list<std::string>& sequenceIDs)
{
    // The ids are collected before the delete, because afterwards no row is left to tell the
    // caller which sequences went.
    QSqlQuery select(*m_database);
    PrepareOrThrow(select, QStringLiteral("SELECT * FROM [T_SEQUENCE] WHERE USERNAME=?"));
    select.addBindValue(ToText(userName));
    ExecOrThrow(select);
    while (select.next())
        sequenceIDs.push_back(select.value(0).toString().toStdString());
    if (sequenceIDs.empty())
        return;
    QSqlQuery remove(*m_database);
    PrepareOrThrow(remove, QStringLiteral("DELETE FROM [T_SEQUENCE] WHERE USERNAME=?"));
    remove.addBindValue(ToText(userName));
    ExecOrThrow(remove);
}

} // namespace Corvane::Core
