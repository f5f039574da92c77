/*
 * Checks the event log table: which entries a request selects and in what order, how columns are
 * converted, and how the parameters are stored as JSON text. Most tests save entries or insert raw
 * rows, then read them through Get with a time range and optional type and channel filters. The
 * time range includes both ends, and results come newest first, with the later saved entry ahead
 * when times are equal. Unlike an update, saving an id that exists throws and keeps the old row.
 */
#include "SqliteTestConnection.h"

#include <database/EventLogTable.h>
#include <database/LogDatabaseException.h>
#include <Requests/GetEventLogRequest.h>

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QVariant>

#include <cstdint>
#include <string>
#include <vector>

using namespace Corvane::Core;

namespace {

// Text that would close a literal and run a second statement if it were pasted into the SQL. As a
// type it must match only the entry that holds exactly this text.
const std::string Quoted = "O'Brien'); DROP TABLE T_EVENT_LOG;--";
const std::string QuotedDevice = "x' OR '1'='1";

// The device time lies 5 ms before the service time, so that the two columns cannot be mixed up
// unnoticed: 9000 is stored with 8995.
EventLog Entry(const std::string& id, std::int64_t time, const std::string& type, const std::string& device,
               const std::string& channel)
{
    EventLog log;
    log.eventLogID = id;
    log.serviceUtcTimeMsec = time;
    log.deviceUtcTimeMsec = time - 5;
    log.type = type;
    log.deviceID = device;
    log.channelID = channel;
    log.isStart = true;
    return log;
}

// Starts a test with five entries: three of type Motion, one Tampering and one whose type and
// device are SQL text. Channel 1 occurs under several devices, so a filter on the channel alone
// would select too much.
class EventLogTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        table.CreateTable();
        // e3 is saved after e2 with the same time, so it must come first.
        for (const EventLog& log : {Entry("e1", 1000, "Motion", "A", "1"), Entry("e2", 2000, "Tampering", "A", "2"),
                                    Entry("e3", 2000, "Motion", "B", "1"), Entry("e4", 3000, Quoted, QuotedDevice, "1"),
                                    Entry("e5", 4000, "Motion", "A", "1")})
            table.Save(log);
    }

    // Returns the ids in the order Get delivers them, so a comparison checks the selection and the
    // sorting at once.
    std::vector<std::string> Ids(const GetEventLogRequest& request)
    {
        auto logs = std::make_shared<std::vector<EventLog>>();
        table.Get(std::make_shared<GetEventLogRequest>(request), logs);
        std::vector<std::string> ids;
        for (const auto& log : *logs)
            ids.push_back(log.eventLogID);
        return ids;
    }

    CorvaneTest::SqliteTestConnection connection;
    EventLogTable table{connection.database()};
};

} // namespace

TEST_F(EventLogTableTest, FiltersSelectTheRightEntriesNewestFirst)
{
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    using Names = std::vector<std::string>;
    struct Case
    {
        const char* name;
        std::int64_t from;
        std::int64_t to;
        bool allChannel;
        Pairs channels;
        bool allEvent;
        Names events;
        Names expected;
    };
    // Types in a list are alternatives, and so are pairs, but time, types and pairs must hold
    // together. Entry e2 is on A/2 yet is Tampering, so Motion with that pair finds nothing. In
    // the combined case e1 is too old and e2 fails both filters, which leaves e5 and e3. An empty
    // list filters nothing, even with its flag off.
    const Case cases[] = {
        {"everything", 0, 5000, true, {}, true, {}, {"e5", "e4", "e3", "e2", "e1"}},
        {"bounds inclusive", 2000, 3000, true, {}, true, {}, {"e4", "e3", "e2"}},
        {"from after to", 3000, 2000, true, {}, true, {}, {}},
        {"one type", 0, 5000, true, {}, false, {"Motion"}, {"e5", "e3", "e1"}},
        {"two types", 0, 5000, true, {}, false, {"Tampering", "Motion"}, {"e5", "e3", "e2", "e1"}},
        {"empty type list", 0, 5000, true, {}, false, {}, {"e5", "e4", "e3", "e2", "e1"}},
        {"all-types flag wins", 0, 5000, true, {}, true, {"Motion"}, {"e5", "e4", "e3", "e2", "e1"}},
        {"one pair", 0, 5000, false, {{"A", "1"}}, true, {}, {"e5", "e1"}},
        {"two pairs", 0, 5000, false, {{"A", "1"}, {"B", "1"}}, true, {}, {"e5", "e3", "e1"}},
        {"pair is device and channel", 0, 5000, false, {{"A", "3"}, {"B", "2"}}, true, {}, {}},
        {"empty pair list", 0, 5000, false, {}, true, {}, {"e5", "e4", "e3", "e2", "e1"}},
        {"all-channels flag wins", 0, 5000, true, {{"B", "1"}}, true, {}, {"e5", "e4", "e3", "e2", "e1"}},
        {"types and pairs together", 0, 5000, false, {{"A", "2"}}, false, {"Motion"}, {}},
        {"time, type and pair", 1500, 5000, false, {{"A", "1"}, {"B", "1"}}, false, {"Motion"}, {"e5", "e3"}},
        {"quoted type matches literally", 0, 5000, true, {}, false, {Quoted}, {"e4"}},
        {"quoted device matches literally", 0, 5000, false, {{QuotedDevice, "1"}}, true, {}, {"e4"}},
        {"SQL words in a type", 0, 5000, true, {}, false, {"Motion' OR '1'='1"}, {}},
        {"SQL words in a pair", 0, 5000, false, {{"A' OR 1=1 --", "1"}}, true, {}, {}},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so no filter carries over from the one before.
        GetEventLogRequest request;
        request.fromTime = c.from;
        request.toTime = c.to;
        request.allChannel = c.allChannel;
        request.channels = c.channels;
        request.allEvent = c.allEvent;
        request.events = c.events;
        EXPECT_EQ(Ids(request), c.expected) << c.name;
    }
    // The filters with SQL text in them must not have dropped the table or removed a row.
    EXPECT_EQ(connection.Sql("SELECT count(*) FROM T_EVENT_LOG;"), "5");
}

TEST_F(EventLogTableTest, EntriesSavedOutOfTimeOrderStillReadNewestFirst)
{
    // e6 is older than what came before it; e7 ties with e5 and, saved
    // later, comes before it.
    table.Save(Entry("e6", 1500, "Motion", "A", "1"));
    table.Save(Entry("e7", 4000, "Motion", "A", "1"));
    GetEventLogRequest request;
    // fromTime keeps its default here, which has to be no later than 1000 for e1 to appear.
    request.toTime = 5000;
    request.allChannel = request.allEvent = true;
    // The times in this order are 4000, 4000, 3000, 2000, 2000, 1500 and 1000.
    EXPECT_EQ(Ids(request), (std::vector<std::string>{"e7", "e5", "e4", "e3", "e2", "e6", "e1"}));
    request.fromTime = 1500;
    request.toTime = 2000;
    // e3 and e2 lie on the upper limit and e6 on the lower one; both limits count as inside.
    EXPECT_EQ(Ids(request), (std::vector<std::string>{"e3", "e2", "e6"}));
}

// Rows another program may have written: every column reads as the Qt
// driver's QVariant read it (texts as UTF-8 after its UTF-16 decoding,
// numbers and flags through QVariant's conversions).
TEST_F(EventLogTableTest, OddlyStoredValuesReadAsTheQtDriverReadThem)
{
    struct Case
    {
        const char* name;
        // In order: id, service time, device time, type, device, channel, start flag, parameters.
        // The numbers passed to reference.value below are positions in this list.
        const char* row; // SQL literals of the eight columns
    };
    // The rows put values of the wrong kind into columns: blobs and numbers where text belongs,
    // text where numbers belong, and byte sequences that are not valid UTF-8, such as X'41C3',
    // which ends in a lead byte with nothing after it.
    const Case cases[] = {
        {"plain", "'a',5,4,'Motion','D','1',1,NULL"},
        {"UTF-8", "'\xED\x95\x9C',5,4,'\xEC\x9B\x80','\xEC\x9E\xA5','\xEC\xB1\x84',0,''"},
        {"malformed UTF-8", "CAST(X'41C3' AS TEXT),5,4,CAST(X'FF80' AS TEXT),CAST(X'C328' AS TEXT),'1',1,NULL"},
        {"NULLs", "'n',5,NULL,NULL,NULL,NULL,0,NULL"},
        {"blob and numbers in texts", "X'4142',5,4,12,3.5,X'00',1,NULL"},
        {"texts in numbers", "'t','5',' 4','x','D','1','true',NULL"},
        {"flag words", "'f',5,'abc','x','D','1','false',NULL"},
        {"reals", "'r',5.7,4.2,'x','D','1',0.4,NULL"},
        {"large flag", "'l',5,-9223372036854775808,'x','D','1',2,NULL"},
    };
    for (const Case& c : cases) {
        // Empties the table first, so the row of this case is the only one for both readers.
        connection.Sql(std::string("DELETE FROM T_EVENT_LOG; INSERT INTO T_EVENT_LOG VALUES(") + c.row + ");");
        // Reads the same row through the Qt driver, so the expected values come from its
        // conversions and are not written out by hand.
        QSqlQuery reference(*connection.database());
        ASSERT_TRUE(reference.exec(QStringLiteral("SELECT * FROM T_EVENT_LOG"))) << c.name;
        ASSERT_TRUE(reference.next()) << c.name;
        const auto text = [&reference](int column) { return reference.value(column).toString().toStdString(); };

        GetEventLogRequest request;
        // The service times in the cases are 5 or 5.7, so a limit of 10 takes them in.
        request.toTime = 10;
        request.allChannel = request.allEvent = true;
        auto logs = std::make_shared<std::vector<EventLog>>();
        table.Get(std::make_shared<GetEventLogRequest>(request), logs);
        // An assertion and not an expectation, because the element access below needs the entry to
        // exist.
        ASSERT_EQ(logs->size(), 1u) << c.name;
        const EventLog& read = (*logs)[0];
        EXPECT_EQ(read.eventLogID, text(0)) << c.name;
        EXPECT_EQ(read.serviceUtcTimeMsec, reference.value(1).toLongLong()) << c.name;
        EXPECT_EQ(read.deviceUtcTimeMsec, reference.value(2).toLongLong()) << c.name;
        EXPECT_EQ(read.type, text(3)) << c.name;
        EXPECT_EQ(read.deviceID, text(4)) << c.name;
        EXPECT_EQ(read.channelID, text(5)) << c.name;
        EXPECT_EQ(read.isStart, reference.value(6).toBool()) << c.name;
    }
}

TEST_F(EventLogTableTest, RowsReadBackAsChannelEntries)
{
    EventLog saved = Entry("x", 9000, "Motion", "D", "7");
    // These three flags are set opposite to what must come back: they have no column, and an entry
    // that is read is marked as a channel entry. isStart does have one, so its false survives.
    saved.isDevice = true;
    saved.isChannel = false;
    saved.isService = true;
    saved.isStart = false;
    table.Save(saved);

    GetEventLogRequest request;
    request.fromTime = 9000;
    // Both limits equal the entry's own time, which keeps the entries from SetUp out of the
    // result.
    request.toTime = 9000;
    request.allChannel = request.allEvent = true;
    auto logs = std::make_shared<std::vector<EventLog>>();
    table.Get(std::make_shared<GetEventLogRequest>(request), logs);
    ASSERT_EQ(logs->size(), 1u);
    const EventLog& read = (*logs)[0];
    EXPECT_TRUE(read.isChannel);
    EXPECT_FALSE(read.isDevice);
    EXPECT_FALSE(read.isService);
    EXPECT_FALSE(read.isStart);
    EXPECT_EQ(read.serviceUtcTimeMsec, 9000);
    EXPECT_EQ(read.deviceUtcTimeMsec, 8995);
    EXPECT_EQ(read.deviceID, "D");
    EXPECT_EQ(read.channelID, "7");
}

TEST_F(EventLogTableTest, ParametersRoundTripAndAreStoredPrettyPrinted)
{
    EventLog saved = Entry("p", 8000, "Motion", "A", "1");
    // Given as b before a, but the map sorts by key, so a is written first; the check of the
    // stored text relies on that.
    saved.sourceParameters = {{"b", "2"}, {"a", "1"}};
    saved.dataParameters = {{"quote\"s", "line\nbreak"}, {"unicode", "\xED\x95\x9C\xEA\xB8\x80"}};
    table.Save(saved);
    table.Save(Entry("empty", 8001, "Motion", "A", "1"));

    // An entry without parameters still gets the full object with two empty lists, not NULL or an
    // empty text.
    EXPECT_EQ(connection.Sql("SELECT PARAMETERS FROM T_EVENT_LOG WHERE EVENT_LOG_ID='empty';"),
              "{\n    \"sourceParameters\": [],\n    \"dataParameters\": []\n}");
    // The first 60 characters end right after the a of the first name, which is enough to show the
    // indentation and the sorting.
    EXPECT_EQ(connection.Sql("SELECT substr(PARAMETERS, 1, 60) FROM T_EVENT_LOG WHERE EVENT_LOG_ID='p';"),
              std::string("{\n    \"sourceParameters\": [\n        {\n            \"name\": \"a\",").substr(0, 60));

    GetEventLogRequest request;
    request.fromTime = 8000;
    request.toTime = 8001;
    request.allChannel = request.allEvent = true;
    auto logs = std::make_shared<std::vector<EventLog>>();
    table.Get(std::make_shared<GetEventLogRequest>(request), logs);
    ASSERT_EQ(logs->size(), 2u);
    // Newest first puts the entry saved at 8001 at index 0 and the one at 8000 at index 1.
    EXPECT_TRUE((*logs)[0].sourceParameters.empty());
    EXPECT_TRUE((*logs)[0].dataParameters.empty());
    EXPECT_EQ((*logs)[1].sourceParameters, saved.sourceParameters);
    EXPECT_EQ((*logs)[1].dataParameters, saved.dataParameters);
}

TEST_F(EventLogTableTest, MalformedParametersReadAsFarAsTheyGo)
{
    using Map = std::map<std::string, std::string>;
    struct Case
    {
        const char* name;
        const char* column; // SQL literal
        Map source;
        Map data;
    };
    // The source list decides: if it is missing or not an array, nothing is read, even when a good
    // data list is present. If only the data list is missing, the source entries are kept. The
    // order of the two members does not matter.
    const Case cases[] = {
        {"null", "NULL", {}, {}},
        {"empty", "''", {}, {}},
        {"no JSON", "'not json'", {}, {}},
        {"source missing", "'{\"dataParameters\":[{\"name\":\"d\",\"value\":\"2\"}]}'", {}, {}},
        {"source no array", "'{\"sourceParameters\":{},\"dataParameters\":[]}'", {}, {}},
        {"members swapped",
         "'{\"dataParameters\":[{\"name\":\"d\",\"value\":\"2\"}],\"sourceParameters\":[{\"name\":\"s\",\"value\":\"1\"}]}'",
         {{"s", "1"}},
         {{"d", "2"}}},
        {"later duplicate wins",
         "'{\"sourceParameters\":[{\"name\":\"s\",\"value\":\"1\"},{\"name\":\"s\",\"value\":\"9\"}],\"dataParameters\":[]}'",
         {{"s", "9"}},
         {}},
        {"data missing", "'{\"sourceParameters\":[{\"name\":\"s\",\"value\":\"1\"}]}'", {{"s", "1"}}, {}},
    };
    for (const Case& c : cases) {
        // The literal goes into the eighth column unchanged, so a case can store NULL or broken
        // JSON that Save would not write. The row has time 1, inside the limit of 10.
        connection.Sql(std::string("DELETE FROM T_EVENT_LOG; INSERT INTO T_EVENT_LOG VALUES('m',1,1,'T','A','1',1,") +
                       c.column + ");");
        GetEventLogRequest request;
        request.toTime = 10;
        request.allChannel = request.allEvent = true;
        auto logs = std::make_shared<std::vector<EventLog>>();
        table.Get(std::make_shared<GetEventLogRequest>(request), logs);
        ASSERT_EQ(logs->size(), 1u) << c.name;
        EXPECT_EQ((*logs)[0].sourceParameters, c.source) << c.name;
        EXPECT_EQ((*logs)[0].dataParameters, c.data) << c.name;
    }
}

TEST_F(EventLogTableTest, RemoveBeforeIsInclusiveAndDuplicateIdsThrow)
{
    // Takes e1 at 1000 and also e2 and e3, which lie exactly on the limit.
    table.RemoveBefore(2000);
    // The inner query sorts the ids, since group_concat alone promises no order.
    EXPECT_EQ(connection.Sql("SELECT group_concat(EVENT_LOG_ID) FROM (SELECT EVENT_LOG_ID FROM T_EVENT_LOG "
                             "ORDER BY EVENT_LOG_ID);"),
              "e4,e5");
    // Differs from the stored e5 in time, type, device and channel, so the query that follows
    // would show an overwrite: the type must still be Motion.
    EXPECT_THROW(table.Save(Entry("e5", 1, "Other", "Z", "9")), LogDatabaseException);
    EXPECT_EQ(connection.Sql("SELECT TYPE FROM T_EVENT_LOG WHERE EVENT_LOG_ID='e5';"), "Motion");
}
