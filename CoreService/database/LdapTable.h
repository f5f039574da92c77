#pragma once

// T_LDAP of the management database: the LDAP server settings. The bind
// password is never stored.

#include <Records/LdapSetting.h>

class QSqlDatabase;

namespace Corvane::Core {

class LdapTable
{
public:
    explicit LdapTable(QSqlDatabase* database);

    void CreateTable();
    // Overwrites the stored fields from every row (the last wins); the bind
    // password is not touched; an empty table leaves `setting` as it was.
    void Get(LdapSetting& setting);
    // Deletes every row.
    void Remove();
    // Inserts one row (callers Remove first to keep one row).
    void Save(const LdapSetting& setting);

private:
    QSqlDatabase* m_database;
};

} // namespace Corvane::Core
