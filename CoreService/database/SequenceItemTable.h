#pragma once

// T_SEQUENCE_ITEM: the steps of the sequences (no key: the caller removes a
// sequence's rows before writing them again). Pattern: see CloudTable.h.

#include <Records/SequenceLayout.h>

#include <list>
#include <set>
#include <string>

class QSqlDatabase;

namespace Corvane::Core {

class SequenceItemTable
{
public:
    explicit SequenceItemTable(QSqlDatabase* database);

    void CreateTable();
    void Save(const SequenceLayout& sequence, const SequenceLayoutItem& item);
    // Appends the sequence's items in row order (not sorted by `order`).
    void Get(const std::string& sequenceID, std::list<SequenceLayoutItem>& items);
    void RemoveBySequence(const std::string& sequenceID);
    // Adds the ids of the sequences that show the layout; deletes those
    // items when the set is then not empty.
    void RemoveByLayout(const std::string& layoutID, std::set<std::string>& sequenceIDs);

private:
    QSqlDatabase* m_database;
};

} // namespace Corvane::Core
