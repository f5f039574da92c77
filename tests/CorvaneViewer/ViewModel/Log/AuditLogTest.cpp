// The audit log: the sentences of every audit type from the details the
// core's writer stores, broken details, the rows' own records under the
// filters, and the CSV.

#include "LogTestFixture.h"

#include <AuditLogDetail.h>
#include <AuditLogThread.h>
#include <AuditLogViewModel.h>

#include <Locale/QLocaleManager.h>
#include <LogManagerAuditRecords.h>
#include <Responses/ServiceLogResponses.h>

#include <QDateTime>
#include <QSignalSpy>

using namespace LogTest;
using namespace Corvane::Viewer;

namespace {

// Builds expected text through the same locale manager call the fixture's language setting acts
// on, so no date format is spelled out in the expected sentences.
QString Time(std::int64_t msec)
{
    return Corvane::QLocaleManager::getInstance()->getDateTimeFromMsec(msec);
}

TEST(AuditLogDetailTest, EveryTypeReadsAsItsSentence)
{
    // Has to run before the first Time() call: the expected strings below are built once, and a
    // later change of locale would leave them in another format than the sentences under test.
    // This test has no fixture to set the locale for it.
    UseEnglishDates();
    const std::int64_t t1 = 1700000000000;
    // One minute (60000 ms) after t1, so that start and end are different moments.
    const std::int64_t t2 = 1700000060000;
    // Carries the closing full stop of the period sentences. The login sentence ends without one
    // and so spells out its times itself.
    const QString range = Time(t1) + " to " + Time(t2) + ".";
    struct Case
    {
        const char* type;
        std::string detail;
        QString sentence;
    };
    // Types recur where the detail changes the sentence. A time of 0 reads as "-", and a failed
    // login drops its times altogether. Among the broken details, reading stops at the first bad
    // field: a numeric operationType leaves the name empty too, giving "User() is updated.", while
    // a good "Added" followed by a null name still gives "User() is added.". Likewise a bad start
    // time leaves the valid end time 5 as "-".
    const Case cases[] = {
        {"User Login", AuditLoginDetail(true, t1, t2), "User login. StartTime: " + Time(t1) + " , EndTime: " + Time(t2)},
        {"User Login", AuditLoginDetail(true, t1, 0), "User login. StartTime: " + Time(t1) + " , EndTime: -"},
        {"User Login", AuditLoginDetail(false, t1, t2), "User login failed."},
        {"Backup Settings", AuditSuccessDetail(true), "System configuration has been backed up."},
        {"Backup Settings", AuditSuccessDetail(false), "System configuration failed to back up."},
        {"Restore Settings", AuditSuccessDetail(true), "System configuration has been restored."},
        {"Initialize Settings", AuditSuccessDetail(false), "System configuration failed to reset."},
        {"Log Settings", "{}", ""},
        {"User Settings", AuditOperationDetail(1, "userName", "ann"), "User(ann) is added."},
        {"User Settings", AuditOperationDetail(2, "userName", "ann"), "User(ann) is deleted."},
        {"User Settings", AuditOperationDetail(3, "userName", "ann"), "User(ann) is updated."},
        {"User Group Settings", AuditOperationDetail(1, "userGroupName", "ops"), "User group(ops) is added."},
        {"Event Rule Settings", AuditOperationDetail(2, "eventRuleName", "r1"), "EventRule(r1) is deleted."},
        {"Schedule Settings", AuditOperationDetail(0, "scheduleName", "s"), "Schedule(s) is updated."},
        {"Device Settings", AuditOperationDetail(1), "Device is added."},
        {"Channel Settings", AuditOperationDetail(2), "Channel is deleted."},
        {"Device Status", AuditOperationDetail(3), "Connect Device."},
        {"Device Status", AuditOperationDetail(5), "Disconnect Device."},
        {"Device Status", "{}", "Connect Device."},
        {"PTZ Control", AuditPeriodDetail(t1, t2), "PTZcontrol occurred from " + range},
        {"Watching Live", AuditPeriodDetail(t1, t2, 2), "User watched live video from " + range},
        {"Watching Playback", AuditPeriodDetail(t1, t2), "User played video from " + range},
        {"Exporting Video", AuditPeriodDetail(0, 0), "Exported from - to -."},
        {"Software upgrade", AuditSuccessDetail(false), "Software upgrade is tried"},
        // Broken details give the defaults, never a failure.
        {"User Settings", R"({"userName":"ann"})", "User() is updated."},
        {"User Settings", R"({"operationType":1,"userName":"ann"})", "User() is updated."},
        {"User Settings", R"({"operationType":"Added","userName":null})", "User() is added."},
        {"User Login", "not json", "User login failed."},
        {"PTZ Control", R"({"startUtcTimeMsec":"x","endUtcTimeMsec":5})", "PTZcontrol occurred from - to -."},
        {"Unknown Type", "{}", ""},
    };
    // Type and detail are both printed on failure, because the type alone does not identify a row
    // of the table.
    for (const Case& c : cases)
        EXPECT_EQ(AuditDescription(c.type, c.detail), c.sentence) << c.type << " " << c.detail;
}

// The round trip over 0 to 5 can only hold if each of the six values has a word of its own.
// Anything else falls back to Updated in both directions: the value 9 has no word, and "added"
// fails because the match is case-sensitive.
TEST(AuditLogDetailTest, ChangeWordsRoundTrip)
{
    for (int value = 0; value <= 5; ++value)
        EXPECT_EQ(static_cast<int>(StringToChangeType(ChangeTypeToString(static_cast<ChangeType>(value)))), value);
    EXPECT_EQ(ChangeTypeToString(static_cast<ChangeType>(9)), "Updated");
    EXPECT_EQ(StringToChangeType("added"), ChangeType::Updated);
}

class AuditLogTest : public LogFixture
{
protected:
    void SetUp() override
    {
        LogFixture::SetUp();
        m_model = std::make_unique<AuditLogViewModel>(m_bridge.get());
        // In Fatal mode a breach of the item model rules, such as a wrong row signal during a
        // filter or sort, ends the run at once instead of passing unnoticed.
        m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get(),
                                                               QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Newest first, with times inside the 0 to 10000 range that Search() asks for. "Future
        // Type" at index 1 gets no row, so rows 0 to 4 stand for records 0, 2, 3, 4 and 5. The
        // comma in "x, y" is there for the CSV test, and d7 is known only as a deleted device.
        m_records = {
            MakeAudit(9000, "Service", "Device Status", 1, "d1", "", AuditOperationDetail(3)),
            MakeAudit(8000, "admin", "Future Type", 0, "", "", "{}"),
            MakeAudit(7000, "admin", "Watching Live", 2, "1", "d1", AuditPeriodDetail(0, 0)),
            MakeAudit(6000, "bob", "User Settings", 0, "", "", AuditOperationDetail(1, "userName", "x, y")),
            MakeAudit(5000, "admin", "Channel Settings", 2, "3", "d7", AuditOperationDetail(2)),
            MakeAudit(4000, "service", "Device Settings", 1, "d7", "", AuditOperationDetail(2)),
        };
    }
    void TearDown() override
    {
        // The tester watches the model and the model was given a raw bridge pointer, so they go in
        // this order, before the base class takes its turn.
        m_tester.reset();
        m_model.reset();
        LogFixture::TearDown();
    }

    bool Search()
    {
        auto shared = std::make_shared<std::vector<AuditLog>>(m_records);
        auto deleted = Deleted("d7", "Gone NVR", {{"3", "Dock"}});
        // The lambda holds its own shared pointers, so the answer stays usable after Search() has
        // returned.
        m_core->SetAnswer("GetAuditLog", [shared, deleted](const std::shared_ptr<RequestBase>&) {
            auto response = std::make_shared<GetAuditLogResponse>();
            response->auditLogs = shared;
            response->deletedDevices = deleted;
            return response;
        });
        // Created before the search starts so that the signal cannot be missed, and anew each time
        // so that the count begins at 0. It is a member because tests read the signal's arguments
        // afterwards.
        m_finished = std::make_unique<QSignalSpy>(m_model.get(), &AuditLogViewModel::searchFinished);
        m_model->search(QDateTime::fromMSecsSinceEpoch(0), QDateTime::fromMSecsSinceEpoch(10000));
        return BridgeTest::WaitFor([&] { return m_finished->count() > 0; });
    }

    std::vector<AuditLog> m_records;
    std::unique_ptr<AuditLogViewModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    std::unique_ptr<QSignalSpy> m_finished;
};

TEST_F(AuditLogTest, RowsTargetsAndFilterSources)
{
    ASSERT_TRUE(Search());
    EXPECT_EQ(m_model->totalCount(), 6) << "counts records, also those without a row";
    // "Service" and "service" are kept as written, as two different users.
    EXPECT_EQ(Column(*m_model, 1), "Service,admin,bob,admin,service");
    EXPECT_EQ(Column(*m_model, 2), "Recorder A,Lobby,Service,Dock [Deleted],Gone NVR [Deleted]");
    EXPECT_EQ(Column(*m_model, 4),
              "Connect Device.,User watched live video from - to -.,User(x, y) is added.,Channel is deleted.,"
              "Device is deleted.");
    const QVariantList args = m_finished->first();
    EXPECT_EQ(args.at(0).value<QSet<QString>>(), (QSet<QString>{"Service", "admin", "bob", "service"}));
    const auto cameras = args.at(1).value<QVector<QStringList>>();
    ASSERT_EQ(cameras.size(), 5);
    // Each entry holds device id, channel id, device name and channel name. The names stay empty
    // for d1 and its channel and are filled in for the deleted d7.
    EXPECT_EQ(cameras.at(0), (QStringList{"d1", "", "", ""}));
    EXPECT_EQ(cameras.at(1), (QStringList{"d1", "1", "", ""}));
    EXPECT_EQ(cameras.at(2), (QStringList{"Service", "", "Service", ""}));
    EXPECT_EQ(cameras.at(3), (QStringList{"d7", "3", "Gone NVR [Deleted]", "Dock [Deleted]"}));
    // "Future Type" is absent, since a filter on it could match no row.
    EXPECT_EQ(args.at(2).value<QSet<QString>>(),
              (QSet<QString>{"Device Status", "Watching Live", "User Settings", "Channel Settings", "Device Settings"}));
}

TEST_F(AuditLogTest, FiltersReadEachRowsOwnRecord)
{
    ASSERT_TRUE(Search());
    struct Case
    {
        const char* label;
        // An entry in channels is "Service", a device id, or device and channel ids joined as
        // "d7_3". It is matched against the target, not the user: "Service" finds bob's row, not
        // the one by the user "Service". An empty list or description does not restrict.
        QStringList users, channels, types;
        QString description;
        const char* users_shown;
    };
    // The unknown type at record 1 gets no row: a filter reading records by
    // row number would test the wrong record from row 1 on.
    const Case cases[] = {
        {"service keeps service rows only", {}, {"Service"}, {}, "", "bob"},
        {"a device id keeps the device's own rows", {}, {"d7"}, {}, "", "service"},
        {"device and channel", {}, {"d1_1", "d7_3"}, {}, "", "admin,admin"},
        {"users exactly", {"admin"}, {}, {}, "", "admin,admin"},
        {"log type", {}, {}, {"Watching Live"}, "", "admin"},
        {"description ignores case", {}, {}, {}, "DELETED", "admin,service"},
    };
    for (const Case& c : cases) {
        m_model->filter(c.users, c.channels, c.types, c.description);
        EXPECT_EQ(Column(*m_model, 1), c.users_shown) << c.label;
        // After a filter the total equals the rows shown, unlike the 6 right after the search.
        EXPECT_EQ(m_model->totalCount(), m_model->rowCount()) << c.label;
    }
    m_model->filter({}, {}, {}, {});
    m_model->sort(0, Qt::AscendingOrder);
    EXPECT_EQ(Column(*m_model, 1), "service,admin,bob,admin,Service");
    m_model->sort(1, Qt::DescendingOrder);
    // Holds only if sorting ignores case, as "Service" would otherwise come after "admin" in
    // descending order. Lowering the result leaves the order of the two equal names open.
    EXPECT_EQ(QString::fromStdString(Column(*m_model, 1)).toLower().toStdString(), "service,service,bob,admin,admin");
    m_model->sort(4, Qt::DescendingOrder);
    EXPECT_EQ(m_model->rowCount(), 0);
}

TEST_F(AuditLogTest, CsvLinesHaveFiveFields)
{
    ASSERT_TRUE(Search());
    QSignalSpy exported(m_model.get(), &AuditLogViewModel::exportFinished);
    ASSERT_TRUE(m_model->exportCSV(m_dir.path(), "audit.csv"));
    // The count is checked first because wait() only notices a signal that arrives after it is
    // called.
    ASSERT_TRUE(exported.count() > 0 || exported.wait(10000));
    const QList<QByteArray> lines = ReadFile(m_dir.filePath("audit.csv")).split('\n');
    ASSERT_EQ(lines.size(), 7); // header, five rows, the empty rest after the last "\n"
    // The three leading bytes are the UTF-8 byte order mark.
    EXPECT_EQ(lines.at(0), QByteArray("\xEF\xBB\xBF") + "Date&Time,User,Device Name,Log Type,Decsription");
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(lines.at(i).count(','), 4) << lines.at(i).constData();
    // The comma inside the name becomes a space, which next to the existing one makes two. That
    // keeps this line at four commas.
    EXPECT_TRUE(lines.at(3).endsWith(",User(x  y) is added."));
}

TEST_F(AuditLogTest, AFailedNewerSearchDropsTheOlderRows)
{
    ASSERT_TRUE(Search());
    ASSERT_EQ(m_model->rowCount(), 5);
    m_core->SetErrorCode("GetAuditLog", static_cast<ErrorCode>(9));
    // A fresh spy is needed: m_finished already counts the first search and would end the wait
    // immediately. The signal is expected for a failed search as well.
    QSignalSpy finished(m_model.get(), &AuditLogViewModel::searchFinished);
    m_model->search(QDateTime::fromMSecsSinceEpoch(0), QDateTime::fromMSecsSinceEpoch(10000));
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return finished.count() > 0; }));
    EXPECT_EQ(m_model->rowCount(), 0);
    EXPECT_EQ(m_model->totalCount(), 0);
}

TEST_F(AuditLogTest, WithoutTheCacheDeviceAndChannelRecordsGetNoRow)
{
    // Drives the worker directly, with a null pointer where the cache would be.
    AuditLogThread thread(nullptr);
    QSignalSpy done(&thread, &AuditLogThread::processCompleted);
    thread.startProcess(nullptr, std::make_shared<std::vector<AuditLog>>(m_records));
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return done.count() > 0; }));
    const auto rows = done.first().at(1).value<QSharedPointer<QVector<QVector<QVariant>>>>();
    const auto records = done.first().at(9).value<QSharedPointer<QVector<int>>>();
    ASSERT_EQ(rows->size(), 1);
    // Only bob's "User Settings" record, at index 3, has target type 0 and a known type. Records
    // 0, 2, 4 and 5 point at a device or channel, and record 1 has the unknown type.
    EXPECT_EQ(*records, QVector<int>{3});
    // The users of the rowless records still feed the user tree.
    EXPECT_EQ(done.first().at(6).value<QSet<QString>>(), (QSet<QString>{"Service", "admin", "bob", "service"}));
}

} // namespace
