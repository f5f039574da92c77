/*
 * Passes the T_FILE name and its CREATE statement, with an id key, a path and a blob, to the
 * CreateTableIfMissing helper.
 */
#include "FileTable.h"

#include "ManagementTableSupport.h"

namespace Corvane::Core {

FileTable::FileTable(QSqlDatabase* database)
    : m_database(database)
{
}

void FileTable::CreateTable()
{
    CreateTableIfMissing(m_database, QStringLiteral("T_FILE"),
                         QStringLiteral("CREATE TABLE [T_FILE]([FILE_ID] VARCHAR(40) NOT NULL UNIQUE "
                                        "PRIMARY KEY,[PATH] TEXT,[DATA] BLOB)"));
}

} // namespace Corvane::Core
