#pragma once

// T_FILE: present in every file created new; nothing reads or writes it.
// Pattern: see CloudTable.h.

class QSqlDatabase;

namespace Corvane::Core {

class FileTable
{
public:
    explicit FileTable(QSqlDatabase* database);
    void CreateTable();

private:
    QSqlDatabase* m_database;
};

} // namespace Corvane::Core
