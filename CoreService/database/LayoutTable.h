#pragma once

// T_LAYOUT: one row per layout; USERNAME holds the owner's user id.
// Pattern: see CloudTable.h; the row's INSERT is kept prepared for layout
// saves (SqliteStatement.h).

#include "SqliteStatement.h"

#include <Records/Layout.h>

#include <list>
#include <map>
#include <string>

class QSqlDatabase;

namespace Corvane::Core {

class LayoutTable
{
public:
    explicit LayoutTable(QSqlDatabase* database);

    void CreateTable();
    // Adds every stored layout not already in `layouts`; items empty.
    void GetAll(std::map<std::string, Layout>& layouts);
    // Writes the layout row; items go through LayoutItemTable::Save.
    void Save(const Layout& layout);
    void Remove(const std::string& layoutID);
    // Appends the owner's layout ids; deletes when the list is not empty.
    void RemoveByUserName(const std::string& userName, std::list<std::string>& layoutIDs);
    // Drops the kept INSERT of Save; call before the connection closes.
    void ReleaseStatements();

private:
    QSqlDatabase* m_database;
    SqliteStatement m_save;
};

} // namespace Corvane::Core
