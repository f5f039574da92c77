#include "LayoutTable.h"

#include "ManagementDatabaseException.h"
#include "ManagementTableSupport.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace Corvane::Core {

LayoutTable::LayoutTable(QSqlDatabase* database)
    : m_database(database)
    , m_save(database,
             QStringLiteral("INSERT OR REPLACE INTO [T_LAYOUT]             "
                            "(LAYOUT_ID,USERNAME,NAME,LOCKED,CELL_WIDTH,CELL_HEIGHT,CELL_SPACING,FILL_MODE,"
                            "STREAM_PROFILE)             VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             &ManagementDatabaseException::Throw)
{
}

void LayoutTable::CreateTable()
{
    CreateTableIfMissing(m_database, QStringLiteral("T_LAYOUT"),
                         QStringLiteral("CREATE TABLE [T_LAYOUT]("
                                        "[LAYOUT_ID] VARCHAR(40) NOT NULL UNIQUE PRIMARY KEY"
                                        "                ,[USERNAME] VARCHAR(40)"
                                        "                ,[NAME] TEXT"
                                        "                ,[LOCKED] BOOLEAN NOT NULL DEFAULT 0"
                                        "                ,[CELL_WIDTH] REAL NOT NULL DEFAULT 160"
                                        "                ,[CELL_HEIGHT] REAL NOT NULL DEFAULT 90"
                                        "                ,[CELL_SPACING] REAL NOT NULL DEFAULT 0.0"
                                        "                ,[FILL_MODE] INTEGER NOT NULL DEFAULT 1"
                                        "                ,[STREAM_PROFILE] INTEGER NOT NULL DEFAULT 1"
                                        "                )"));
}

void LayoutTable::GetAll(std::map<std::string, Layout>& layouts)
{
    QSqlQuery query(*m_database);
    ExecOrThrow(query, QStringLiteral("SELECT * FROM [T_LAYOUT]"));
    while (query.next()) {
        Layout layout;
        layout.layoutID = query.value(0).toString().toStdString();
        layout.userName = query.value(1).toString().toStdString();
        layout.name = query.value(2).toString().toStdString();
        layout.locked = query.value(3).toBool();
        layout.cellWidth = query.value(4).toFloat();
        layout.cellHeight = query.value(5).toFloat();
        layout.cellSpacing = query.value(6).toFloat();
        layout.fillMode = query.value(7).toInt();
        layout.streamProfile = query.value(8).toInt();
        layouts.emplace(layout.layoutID, std::move(layout));
    }
}

void LayoutTable::Save(const Layout& layout)
{
    m_save.Begin();
    m_save.BindText(1, layout.layoutID);
    m_save.BindText(2, layout.userName);
    m_save.BindText(3, layout.name);
    m_save.BindBool(4, layout.locked);
    m_save.BindFloat(5, layout.cellWidth);
    m_save.BindFloat(6, layout.cellHeight);
    m_save.BindFloat(7, layout.cellSpacing);
    m_save.BindInt(8, layout.fillMode);
    m_save.BindInt(9, layout.streamProfile);
    m_save.Run();
}

void LayoutTable::ReleaseStatements()
{
    m_save.Release();
}

void LayoutTable::Remove(const std::string& layoutID)
{
    QSqlQuery query(*m_database);
    PrepareOrThrow(query, QStringLiteral("DELETE FROM [T_LAYOUT] WHERE LAYOUT_ID=?"));
    query.addBindValue(ToText(layoutID));
    ExecOrThrow(query);
}

void LayoutTable::RemoveByUserName(const std::string& userName, std::list<std::string>& layoutIDs)
{
    QSqlQuery select(*m_database);
    PrepareOrThrow(select, QStringLiteral("SELECT * FROM [T_LAYOUT] WHERE USERNAME=?"));
    select.addBindValue(ToText(userName));
    ExecOrThrow(select);
    while (select.next())
        layoutIDs.push_back(select.value(0).toString().toStdString());
    if (layoutIDs.empty())
        return;
    QSqlQuery remove(*m_database);
    PrepareOrThrow(remove, QStringLiteral("DELETE FROM [T_LAYOUT] WHERE USERNAME=?"));
    remove.addBindValue(ToText(userName));
    ExecOrThrow(remove);
}

} // namespace Corvane::Core
