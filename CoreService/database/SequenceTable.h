#pragma once

// T_SEQUENCE: sequences of layouts, owned by a user (USERNAME holds the
// owner's user id). Pattern: see CloudTable.h.

#include <Records/SequenceLayout.h>

#include <list>
#include <map>
#include <string>

class QSqlDatabase;

namespace Corvane::Core {

class SequenceTable
{
public:
    explicit SequenceTable(QSqlDatabase* database);

    void CreateTable();
    // Adds every stored sequence not already in `sequences`; items empty.
    void GetAll(std::map<std::string, SequenceLayout>& sequences);
    // Writes the sequence row; items go through SequenceItemTable::Save.
    void Save(const SequenceLayout& sequence);
    void Remove(const std::string& sequenceID);
    // Appends the owner's sequence ids; deletes when the list is not empty.
    void RemoveByUserName(const std::string& userName, std::list<std::string>& sequenceIDs);

private:
    QSqlDatabase* m_database;
};

} // namespace Corvane::Core
