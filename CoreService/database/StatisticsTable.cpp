/*
 * Keeps one row of usage counters per machine id and seeds that row when the table is first made.
 * CreateTable runs first: it asks the injected clock and machine id source for the row's identity,
 * so both are consulted only on the run that creates the table. Get then fills a Statistics
 * record, including the machine id, and Update writes the counters back to the row with that id. A
 * caller therefore normally loads with Get, changes the counters and passes the same record to
 * Update.
 */
#include "StatisticsTable.h"

#include "ManagementTableSupport.h"

#include <QDateTime>
#include <QNetworkInterface>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace Corvane::Core {

namespace {
const QString kStatisticsTableName = QStringLiteral("T_STATISTICS");
const QString kStatisticsTableCreate = QStringLiteral(
    "CREATE TABLE [T_STATISTICS] ([MACHINE_ID] VARCHAR(40) NOT NULL UNIQUE PRIMARY KEY"
    ",[INSTALLED_UTC] INTEGER NOT NULL "
    ",[EXECUTION_COUNT] INTEGER NOT NULL "
    ",[EXECUTION_MINUTES] INTEGER NOT NULL "
    ",[LAYOUT_OPEN_COUNT] INTEGER NOT NULL "
    ",[CHANNEL_OPEN_COUNT] INTEGER NOT NULL "
    ",[MEDIA_OPEN_COUNT] INTEGER NOT NULL "
    ",[AVERAGE_RESPONSE_TIME] INTEGER NOT NULL)");
} // namespace

// An empty std::function tests false, so leaving out either argument selects the built-in source.
// Passing a callable replaces it, for example with a fixed time.
StatisticsTable::StatisticsTable(QSqlDatabase* database, Clock clock, MachineIdSource machineId)
    : m_database(database)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentSecsSinceEpoch(); }))
    , m_machineId(machineId ? std::move(machineId) : MachineIdSource(&StatisticsTable::HostMachineId))
{
}

std::string StatisticsTable::HostMachineId()
{
    for (const QNetworkInterface& networkInterface : QNetworkInterface::allInterfaces()) {
        const QString address = networkInterface.hardwareAddress();
        if (!address.isEmpty())
            return address.toStdString();
    }
    return {};
}

void StatisticsTable::CreateTable()
{
    // Must be read before the next call, because afterwards the table is there in both cases and
    // the first row would never be written.
    const bool existed = m_database->tables(QSql::Tables).contains(kStatisticsTableName, Qt::CaseSensitive);
    CreateTableIfMissing(m_database, kStatisticsTableName, kStatisticsTableCreate);
    if (existed)
        return;

    QSqlQuery query(*m_database);
    PrepareOrThrow(query, QStringLiteral(
        "INSERT OR REPLACE INTO [T_STATISTICS] (MACHINE_ID,INSTALLED_UTC,EXECUTION_COUNT,EXECUTION_MINUTES,"
        "LAYOUT_OPEN_COUNT,CHANNEL_OPEN_COUNT,MEDIA_OPEN_COUNT,AVERAGE_RESPONSE_TIME) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    // The column is NOT NULL: a host without a hardware address stores the
    // empty text, never NULL.
    QString machineId = QString::fromStdString(m_machineId());
    if (machineId.isNull())
        machineId = QLatin1String("");
    query.addBindValue(machineId);
    // Bound as a 64-bit integer explicitly, so the seconds count keeps its full width whatever
    // type std::int64_t is on the platform.
    query.addBindValue(QVariant::fromValue<qlonglong>(m_clock()));
    // The execution count starts at 1, not 0. The loop then supplies zeros for EXECUTION_MINUTES
    // to AVERAGE_RESPONSE_TIME: 3 values bound so far plus 5 make the 8 placeholders.
    query.addBindValue(1);
    for (int i = 0; i < 5; ++i)
        query.addBindValue(0);
    ExecOrThrow(query);
}

void StatisticsTable::Get(Statistics& statistics)
{
    QSqlQuery query(*m_database);
    // The fields are read by position, so the indexes 0 to 7 below depend on the column order in
    // kStatisticsTableCreate.
    ExecOrThrow(query, QStringLiteral("SELECT * FROM [T_STATISTICS]"));
    while (query.next()) {
        statistics.machineId = query.value(0).toString().toStdString();
        statistics.installedUtc = query.value(1).toInt();
        statistics.executionCount = query.value(2).toInt();
        statistics.executionMinutes = query.value(3).toInt();
        statistics.layoutOpenCount = query.value(4).toInt();
        statistics.channelOpenCount = query.value(5).toInt();
        statistics.mediaOpenCount = query.value(6).toInt();
        statistics.averageResponseTime = query.value(7).toInt();
    }
}

void StatisticsTable::Update(const Statistics& statistics)
{
    QSqlQuery query(*m_database);
    // INSTALLED_UTC is left out on purpose of the SET list, so the installation time from
    // CreateTable survives each update. Values bind by position: six counters first, the machine
    // id last.
    PrepareOrThrow(query, QStringLiteral("UPDATE [T_STATISTICS] ") +
                              QStringLiteral("SET EXECUTION_COUNT=?,EXECUTION_MINUTES=?,LAYOUT_OPEN_COUNT=?,"
                                             "CHANNEL_OPEN_COUNT=?,MEDIA_OPEN_COUNT=?,AVERAGE_RESPONSE_TIME=? ") +
                              QStringLiteral("WHERE MACHINE_ID=?"));
    query.addBindValue(statistics.executionCount);
    query.addBindValue(statistics.executionMinutes);
    query.addBindValue(statistics.layoutOpenCount);
    query.addBindValue(statistics.channelOpenCount);
    query.addBindValue(statistics.mediaOpenCount);
    query.addBindValue(statistics.averageResponseTime);
    query.addBindValue(QString::fromStdString(statistics.machineId));
    ExecOrThrow(query);
}

} // namespace Corvane::Core
