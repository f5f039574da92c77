// Inserting event-log rows through EventLogTable against the same rows piped
// to the sqlite3 tool as one SQL script: 200,000 rows in transactions of
// 1,000, WAL journal, synchronous NORMAL on both sides. Prints both times
// and their ratio (ours / sqlite3). Run with scripts/bench.sh EventLogInsert.

#include "TestSupport.h"

#include <database/EventLogTable.h>
#include <database/LogDatabase.h>

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <string>

using namespace Corvane::Core;

namespace {

// Must be a multiple of BatchSize. Both sides run RowCount / BatchSize = 200 whole batches, so a
// remainder would not be inserted although the printed rates count it.
constexpr int RowCount = 200000;
constexpr int BatchSize = 1000;

// Depends on i alone, so both sides insert identical rows without sharing a list.
EventLog Row(int i)
{
    EventLog log;
    // The large base keeps the last group at 12 digits: row 5 ends in 100000000005. Each ID has
    // the same length and is distinct, as the primary key requires.
    log.eventLogID = "00000000-0000-4000-8000-" + std::to_string(100000000000LL + i);
    log.serviceUtcTimeMsec = 1700000000000LL + i;
    log.deviceUtcTimeMsec = log.serviceUtcTimeMsec - 20;
    log.type = "MotionDetection";
    log.deviceID = "5f1c7c9e-2a0b-4c3d-9e8f-00166cabcdef";
    // Cycles through channels 1 to 16; row 15 gets 16 and row 16 gets 1 again.
    log.channelID = std::to_string(i % 16 + 1);
    log.isStart = i % 2 == 0;
    log.sourceParameters = {{"Channel", log.channelID}};
    log.dataParameters = {{"State", log.isStart ? "True" : "False"}};
    return log;
}

// Makes an SQL text literal by doubling each single quote inside it: it's becomes 'it''s'.
std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        quoted += c;
        if (c == '\'')
            quoted += '\'';
    }
    return quoted + "'";
}

// The same PARAMETERS text the table writes.
std::string Parameters(const EventLog& log)
{
    // The indentation and line breaks are part of the stored text, so a change in how the table
    // writes its JSON has to be repeated here. Values go in without JSON escaping, which suits the
    // channel number and True or False but not text with quotes or backslashes.
    return "{\n    \"sourceParameters\": [\n        {\n            \"name\": \"Channel\",\n            \"value\": \"" +
           log.channelID +
           "\"\n        }\n    ],\n    \"dataParameters\": [\n        {\n            \"name\": \"State\",\n"
           "            \"value\": \"" +
           (log.isStart ? std::string("True") : std::string("False")) + "\"\n        }\n    ]\n}";
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Returns the seconds taken, or -1 when the database can't be opened; main tests for a negative
// value before it divides.
double OurInsert(const CorvaneTest::TempDir& dir)
{
    LogDatabase database;
    if (!database.Open(QString::fromStdString(dir.path()))) {
        std::fprintf(stderr, "cannot open the log database\n");
        return -1;
    }
    // Started after Open, so the time covers building the rows, saving them and the commits.
    const auto start = std::chrono::steady_clock::now();
    database.Run([&] {
        for (int batch = 0; batch < RowCount / BatchSize; ++batch) {
            database.Transaction();
            // Batch 3 covers rows 3000 to 3999, the same split as in the script for the tool.
            for (int i = batch * BatchSize; i < (batch + 1) * BatchSize; ++i)
                database.GetEventLogTable().Save(Row(i));
            database.Commit();
        }
    });
    return Seconds(start);
}

double ToolInsert(const CorvaneTest::TempDir& dir)
{
    // The synchronous setting belongs to a connection, so the script has to set it itself. The
    // tool starts on a new file, so the table is created here too.
    std::string script = "PRAGMA synchronous=NORMAL;\nPRAGMA journal_mode=WAL;\n"
                         "CREATE TABLE [T_EVENT_LOG]( [EVENT_LOG_ID] VARCHAR(40) PRIMARY KEY,[CREATE_TIME] INTEGER,"
                         "[DEVICE_TIME] INTEGER,[TYPE] VARCHAR(128),[DEVICE_ID] VARCHAR(40),[CHANNEL_ID] VARCHAR(40),"
                         "[IS_START] BOOLEAN NOT NULL DEFAULT 1,[PARAMETERS] TEXT);\n";
    for (int batch = 0; batch < RowCount / BatchSize; ++batch) {
        script += "BEGIN;\n";
        for (int i = batch * BatchSize; i < (batch + 1) * BatchSize; ++i) {
            const EventLog log = Row(i);
            script += "INSERT INTO [T_EVENT_LOG] (EVENT_LOG_ID,CREATE_TIME,DEVICE_TIME,TYPE,DEVICE_ID,CHANNEL_ID,"
                      "IS_START,PARAMETERS) VALUES (" +
                      Quote(log.eventLogID) + "," + std::to_string(log.serviceUtcTimeMsec) + "," +
                      std::to_string(log.deviceUtcTimeMsec) + "," + Quote(log.type) + "," + Quote(log.deviceID) +
                      "," + Quote(log.channelID) + "," + (log.isStart ? "1" : "0") + "," + Quote(Parameters(log)) +
                      ");\n";
        }
        script += "COMMIT;\n";
    }
    // The script is finished and on disk before the clock starts. The measured time is that of the
    // tool: starting, reading and parsing the SQL, and running it.
    const std::string scriptPath = dir.file("insert.sql");
    CorvaneTest::WriteFile(scriptPath, script);

    const auto start = std::chrono::steady_clock::now();
    std::string output;
    const int rc = CorvaneTest::RunCommand("sqlite3 -batch " + dir.file("tool.sqlite") + " < " + scriptPath +
                                               " > /dev/null",
                                           &output, true);
    const double seconds = Seconds(start);
    if (rc != 0) {
        std::fprintf(stderr, "sqlite3 failed: %s\n", output.c_str());
        return -1;
    }
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Separate directories, so neither side finds the other's file.
    CorvaneTest::TempDir ours;
    CorvaneTest::TempDir tool;
    const double ourSeconds = OurInsert(ours);
    const double toolSeconds = ToolInsert(tool);
    if (ourSeconds < 0 || toolSeconds < 0)
        return 1;
    std::printf("EventLogInsert: %d rows in batches of %d\n", RowCount, BatchSize);
    std::printf("  EventLogTable::Save  %.3f s (%.0f rows/s)\n", ourSeconds, RowCount / ourSeconds);
    std::printf("  sqlite3 script       %.3f s (%.0f rows/s)\n", toolSeconds, RowCount / toolSeconds);
    // Above 1 the table is slower than the tool: 3.0 s against 2.0 s prints 1.50.
    std::printf("  ratio ours/sqlite3   %.2f\n", ourSeconds / toolSeconds);
    return 0;
}
