/*
 * Stores the group tree as rows that each name their parent, and follows those links both ways:
 * down to gather everything below a group, up to refuse a move that would close a loop. Both walks
 * keep a set of ids already met, so they end even when the stored rows form a loop. Remove takes
 * out a single row, so a caller clearing a subtree needs the ids from GetDescendants first.
 */
#include "GroupTable.h"

#include "ManagementDatabaseException.h"
#include "ManagementTableSupport.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace Corvane::Core {

GroupTable::GroupTable(QSqlDatabase* database)
    : m_database(database)
{
}

void GroupTable::CreateTable()
{
    CreateTableIfMissing(m_database, QStringLiteral("T_GROUP"),
                         QStringLiteral("CREATE TABLE [T_GROUP] ("
                                        "[GROUP_ID] VARCHAR(40) PRIMARY KEY, "
                                        "[NAME] TEXT, "
                                        "[PARENT_GROUP_ID] VARCHAR(40))"));
}

void GroupTable::GetAll(std::map<std::string, Group>& groups)
{
    QSqlQuery query(*m_database);
    ExecOrThrow(query, QStringLiteral("SELECT * FROM [T_GROUP]"));
    while (query.next()) {
        Group group;
        group.groupID = query.value(0).toString().toStdString();
        group.name = query.value(1).toString().toStdString();
        group.parentGroupID = query.value(2).toString().toStdString();
        groups.emplace(group.groupID, std::move(group));
    }
}

void GroupTable::GetDescendants(const std::string& groupID, std::list<std::string>& descendants)
{
    // Starting with groupID in the set keeps it out of its own result when a stored loop leads
    // back to it.
    std::set<std::string> seen{groupID};
    CollectDescendants(groupID, descendants, seen);
}

void GroupTable::CollectDescendants(const std::string& groupID,
                                    std::list<std::string>& descendants,
                                    std::set<std::string>& seen)
{
    QSqlQuery query(*m_database);
    PrepareOrThrow(query, QStringLiteral("SELECT * FROM [T_GROUP] WHERE PARENT_GROUP_ID=?"));
    query.addBindValue(ToText(groupID));
    ExecOrThrow(query);
    while (query.next()) {
        std::string child = query.value(0).toString().toStdString();
        if (!seen.insert(child).second)
            continue;
        // Recursing before the push puts the lower groups first: with C below B below A, the list
        // for A is C, B. The push also comes last because it moves child away.
        CollectDescendants(child, descendants, seen);
        descendants.push_back(std::move(child));
    }
}

void GroupTable::Save(const Group& group)
{
    // Walk up from the new parent; meeting the group itself means a loop.
    std::set<std::string> seen;
    std::string ancestor = ToText(group.parentGroupID).toStdString();
    while (!ancestor.empty() && seen.insert(ancestor).second) {
        // Example: B lies below A, and A is saved with parent B. The first round reads B's parent,
        // A; the second finds it equal to the group and throws, before anything is written.
        if (ancestor == ToText(group.groupID).toStdString())
            throw ManagementDatabaseException("Group " + group.groupID +
                                              " cannot be placed below itself.");
        QSqlQuery parent(*m_database);
        PrepareOrThrow(parent,
                       QStringLiteral("SELECT PARENT_GROUP_ID FROM [T_GROUP] WHERE GROUP_ID=?"));
        parent.addBindValue(ToText(ancestor));
        ExecOrThrow(parent);
        // A parent with no row ends the walk as a root does, so it is accepted.
        ancestor = parent.next() ? parent.value(0).toString().toStdString() : std::string();
    }

    QSqlQuery query(*m_database);
    PrepareOrThrow(query, QStringLiteral("INSERT OR REPLACE INTO [T_GROUP] "
                                         "(GROUP_ID,NAME,PARENT_GROUP_ID) VALUES (?, ?, ?)"));
    query.addBindValue(ToText(group.groupID));
    query.addBindValue(ToText(group.name));
    query.addBindValue(ToText(group.parentGroupID));
    ExecOrThrow(query);
}

void GroupTable::Remove(const std::string& groupID)
{
    QSqlQuery query(*m_database);
    PrepareOrThrow(query, QStringLiteral("DELETE FROM [T_GROUP] WHERE GROUP_ID=?"));
    query.addBindValue(ToText(groupID));
    ExecOrThrow(query);
}

} // namespace Corvane::Core
