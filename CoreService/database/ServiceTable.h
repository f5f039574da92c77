#pragma once

// T_SERVICE: the one service row of the installation. Pattern: see
// CloudTable.h.

#include <Records/ServiceInformation.h>

class QSqlDatabase;

namespace Corvane::Core {

class ServiceTable
{
public:
    explicit ServiceTable(QSqlDatabase* database);

    void CreateTable();
    // The last row read wins; no row leaves `info` as it was.
    void Get(ServiceInformation& info);
    void Save(const ServiceInformation& info);

private:
    QSqlDatabase* m_database;
};

} // namespace Corvane::Core
