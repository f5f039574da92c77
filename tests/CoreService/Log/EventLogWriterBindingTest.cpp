// The event-log writer binds its rows through SQLite's own interface on the
// Qt driver's connection. What it stores must be exactly what the Qt SQL
// layer stored (the oracle below binds the same row as QSqlQuery did), the
// rows must read back through the usual reader, and entries still pending
// when the manager closes must be written with the connection closed
// cleanly afterwards.

#include "LogTestSupport.h"

#include <database/EventLogParameters.h>
#include <database/EventLogTable.h>
#include <database/LogDatabase.h>
#include <database/LogDatabaseException.h>
#include <Requests/GetEventLogRequest.h>

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace Corvane::Core;
using CorvaneTest::LogManagerHarness;
using CorvaneTest::Sqlite3;
using CorvaneTest::TempDir;

namespace {

EventLog Entry(const std::string& id, std::int64_t time, const std::string& text, bool isStart)
{
    EventLog log;
    log.eventLogID = id;
    log.serviceUtcTimeMsec = time;
    log.deviceUtcTimeMsec = -time;
    log.type = "Motion " + text;
    log.deviceID = "dev " + text;
    log.channelID = text;
    log.isChannel = true;
    log.isStart = isStart;
    log.sourceParameters["Name"] = text;
    log.dataParameters["Zone " + text] = text;
    return log;
}

// Texts the writer must store exactly as before: plain, other scripts,
// characters outside the basic plane, a malformed sequence, a NUL inside,
// and nothing at all.
const std::vector<std::string> Texts = {
    "plain-1",
    "Caméra d'entrée",
    "\xEC\xB9\xB4\xEB\xA9\x94\xEB\x9D\xBC 2\xE5\x8F\xB7",
    "\xF0\x9F\x93\xB7 \xF0\x9F\x9A\xA8",
    "bad \xFF\xFE\xC3 end",
    std::string("nul\0inside", 10),
    "",
};

// Inserts `log` into `table` as the Qt SQL layer did for T_EVENT_LOG.
void SaveThroughQt(QSqlDatabase& connection, const QString& table, const EventLog& log)
{
    QSqlQuery query(connection);
    ASSERT_TRUE(query.prepare(QStringLiteral("INSERT INTO [%1] (EVENT_LOG_ID,CREATE_TIME,DEVICE_TIME,TYPE,DEVICE_ID,"
                                             "CHANNEL_ID,IS_START,PARAMETERS) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                                  .arg(table)));
    query.addBindValue(QString::fromStdString(log.eventLogID));
    query.addBindValue(QVariant::fromValue<qlonglong>(log.serviceUtcTimeMsec));
    query.addBindValue(QVariant::fromValue<qlonglong>(log.deviceUtcTimeMsec));
    query.addBindValue(QString::fromStdString(log.type));
    query.addBindValue(QString::fromStdString(log.deviceID));
    query.addBindValue(QString::fromStdString(log.channelID));
    query.addBindValue(log.isStart);
    query.addBindValue(
        QString::fromStdString(EventLogParameters::Write(log.sourceParameters, log.dataParameters)));
    ASSERT_TRUE(query.exec());
}

// Every stored value with its storage class, in insertion order.
std::string Dump(const std::string& file, const std::string& table)
{
    return Sqlite3(file, "SELECT typeof(EVENT_LOG_ID), hex(EVENT_LOG_ID), typeof(CREATE_TIME), CREATE_TIME,"
                         " typeof(DEVICE_TIME), DEVICE_TIME, hex(TYPE), hex(DEVICE_ID), typeof(CHANNEL_ID),"
                         " hex(CHANNEL_ID), typeof(IS_START), IS_START, hex(PARAMETERS) FROM " +
                             table + " ORDER BY ROWID;");
}

std::shared_ptr<std::vector<EventLog>> ReadAll(LogDatabase& database)
{
    auto request = std::make_shared<GetEventLogRequest>();
    request->fromTime = INT64_MIN;
    request->toTime = INT64_MAX;
    auto logs = std::make_shared<std::vector<EventLog>>();
    database.Run([&] { database.GetEventLogTable().Get(request, logs); });
    return logs;
}

void ExpectSameEntry(const EventLog& read, const EventLog& saved, bool withParameters = true)
{
    EXPECT_EQ(read.eventLogID, saved.eventLogID);
    EXPECT_EQ(read.serviceUtcTimeMsec, saved.serviceUtcTimeMsec);
    EXPECT_EQ(read.deviceUtcTimeMsec, saved.deviceUtcTimeMsec);
    EXPECT_EQ(read.type, saved.type);
    EXPECT_EQ(read.deviceID, saved.deviceID);
    EXPECT_EQ(read.channelID, saved.channelID);
    EXPECT_EQ(read.isStart, saved.isStart);
    if (!withParameters)
        return;
    EXPECT_EQ(read.sourceParameters, saved.sourceParameters);
    EXPECT_EQ(read.dataParameters, saved.dataParameters);
}

} // namespace

TEST(EventLogWriterBindingTest, StoresExactlyWhatTheQtLayerStoredAndReadsBack)
{
    TempDir dir;
    LogDatabase database;
    ASSERT_TRUE(database.Open(QString::fromStdString(dir.path())));
    std::vector<EventLog> entries;
    for (std::size_t i = 0; i < Texts.size(); ++i)
        entries.push_back(Entry("id-" + std::to_string(i), 1700000000000 + static_cast<std::int64_t>(i),
                                Texts[i], i % 2 == 0));
    entries.push_back(Entry("extremes", INT64_MAX, "x", false));
    entries.back().deviceUtcTimeMsec = INT64_MIN;

    database.Run([&] {
        QSqlDatabase connection = QSqlDatabase::database(database.ConnectionName(), false);
        QSqlQuery create(connection);
        ASSERT_TRUE(create.exec(QStringLiteral(
            "CREATE TABLE [QT_EVENT_LOG]( [EVENT_LOG_ID] VARCHAR(40) PRIMARY KEY,[CREATE_TIME] INTEGER,"
            "[DEVICE_TIME] INTEGER,[TYPE] VARCHAR(128),[DEVICE_ID] VARCHAR(40),[CHANNEL_ID] VARCHAR(40),"
            "[IS_START] BOOLEAN NOT NULL DEFAULT 1,[PARAMETERS] TEXT)")));
        database.Transaction();
        for (const EventLog& entry : entries) {
            database.GetEventLogTable().Save(entry);
            SaveThroughQt(connection, QStringLiteral("QT_EVENT_LOG"), entry);
        }
        database.Commit();
    });

    const std::string file = dir.file("log.sqlite");
    const std::string stored = Dump(file, "T_EVENT_LOG");
    EXPECT_EQ(stored, Dump(file, "QT_EVENT_LOG"));
    EXPECT_NE(stored.find("|integer|"), std::string::npos);

    // Valid text reads back as saved; the malformed one as the Qt layer
    // always stored it (its bad bytes replaced). The parameters' reader
    // ends a text at a NUL, so that entry's parameters are left out here
    // (they are stored whole, as the dump above shows).
    const auto logs = ReadAll(database);
    ASSERT_EQ(logs->size(), entries.size());
    for (const EventLog& entry : entries) {
        const auto read = std::find_if(logs->begin(), logs->end(),
                                       [&](const EventLog& log) { return log.eventLogID == entry.eventLogID; });
        ASSERT_NE(read, logs->end()) << entry.eventLogID;
        if (entry.channelID.find('\xFF') == std::string::npos)
            ExpectSameEntry(*read, entry, entry.channelID.find('\0') == std::string::npos);
        else
            EXPECT_EQ(read->channelID, QString::fromStdString(entry.channelID).toStdString());
    }
    database.Close();
}

TEST(EventLogWriterBindingTest, PendingEntriesAreWrittenAtCloseAndTheFileIsClosedCleanly)
{
    // A period far beyond the test: every entry is still pending at Close.
    LogManagerHarness h(std::chrono::hours(1));
    ASSERT_TRUE(h.manager->OpenDatabase());
    std::vector<EventLog> entries;
    for (int i = 0; i < 300; ++i) {
        const EventLog entry = Entry("pending-" + std::to_string(i), 1700000000000 + i,
                                     Texts[static_cast<std::size_t>(i) % 4], i % 3 == 0);
        entries.push_back(entry);
        h.manager->AddEventLog(std::make_shared<EventLog>(entry));
    }
    EXPECT_EQ(h.Count("T_EVENT_LOG"), 0);
    h.manager->Close();

    // The statement was finalised before the connection closed: the last
    // connection's close folds the write-ahead log into the file and
    // removes it, which SQLite refuses while a statement is still alive.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(h.DatabasePath() + "-wal")));

    LogDatabase database;
    ASSERT_TRUE(database.Open(QString::fromStdString(h.dir.path())));
    const auto logs = ReadAll(database);
    database.Close();
    ASSERT_EQ(logs->size(), entries.size());
    // Newest first.
    for (std::size_t i = 0; i < entries.size(); ++i)
        ExpectSameEntry((*logs)[logs->size() - 1 - i], entries[i]);
}
