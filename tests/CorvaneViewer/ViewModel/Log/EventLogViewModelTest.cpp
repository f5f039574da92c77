// The event log table over the stand-in core: rows and texts from the
// worker, sort and filters, CSV, bookmarks, and the recorders' event search
// with late replies, cancel and newer searches.

#include "LogTestFixture.h"

#include "LanguageResources.h"

#include <AuditLogViewModel.h>
#include <EventLogThread.h>
#include <EventLogViewModel.h>
#include <SystemLogViewModel.h>
#include <LogCsvWriter.h>

#include <Events/DeviceAddBookmarksEvent.h>
#include <Events/DeviceRemoveBookmarksEvent.h>
#include <Locale/QLocaleManager.h>
#include <QCoreServiceEvent.h>
#include <Requests/DeviceSearchRequests.h>
#include <Responses/DeviceSearchResponses.h>
#include <Responses/ServiceLogResponses.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QStringList>
#include <QTranslator>
#include <QVariantMap>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <utility>
#include <vector>

using namespace LogTest;

namespace {

// Runs the event log table model against a scripted core and checks what a user would see. A test
// sets the core's answer, starts a search, waits for searchFinished and then reads the rows as
// comma-joined columns, so one string comparison covers both contents and order. EventSearchTest
// adds a gate that holds back chosen recorder answers, which lets a test decide whether a reply
// comes before or after a newer search or a cancel. The EventLogThread tests at the end call the
// worker's text functions and its hand-over directly, without a model.
class EventLogTest : public LogFixture
{
protected:
    void SetUp() override
    {
        LogFixture::SetUp();
        m_model = std::make_unique<EventLogViewModel>(m_bridge.get());
        // In Fatal mode the tester aborts the run at the first inconsistent index, row count or
        // change signal, so each test here also checks the model's contract while it searches,
        // sorts and filters.
        m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get(),
                                                               QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void TearDown() override
    {
        // The order matters: the tester watches the model, and the model was built on the
        // fixture's bridge, so each goes before the thing it depends on.
        m_tester.reset();
        m_model.reset();
        LogFixture::TearDown();
    }

    // Sets the reply for the following log requests until it is called again. Each reply gets its
    // own copy of the records, so changes made to one reply's rows cannot leak into the next
    // search. The deleted-device map is shared between replies, and a null map leaves that field
    // of the response as constructed.
    void AnswerLog(std::vector<EventLog> records,
                   std::shared_ptr<std::map<std::string, DeletedDevice>> deleted = nullptr)
    {
        auto shared = std::make_shared<std::vector<EventLog>>(std::move(records));
        m_core->SetAnswer("GetEventLog", [shared, deleted](const std::shared_ptr<RequestBase>&) {
            auto response = std::make_shared<GetEventLogResponse>();
            response->eventLogs = std::make_shared<std::vector<EventLog>>(*shared);
            if (deleted)
                response->deletedDevices = deleted;
            return response;
        });
    }

    // Runs a local search and waits for its end.
    bool SearchDB()
    {
        // The spy is connected before the search starts, so an end signalled from within the call
        // is counted too. A failed search also ends with this signal; the result says only that
        // the search ended, not that it found rows.
        QSignalSpy finished(m_model.get(), &EventLogViewModel::searchFinished);
        m_model->searchFromDB(QDateTime::fromMSecsSinceEpoch(0), QDateTime::fromMSecsSinceEpoch(4000000000000), true,
                              {}, true, {});
        return BridgeTest::WaitFor([&] { return finished.count() > 0; });
    }

    // Five events, newest first, with times 1000 ms apart so that a time identifies its row.
    // Channel 1 of d1 occurs twice, and d9 gets a name only when a test also passes a
    // deleted-device map. The fourth and fifth rows carry no parameters and so have an empty
    // description.
    std::vector<EventLog> Sample()
    {
        return {MakeEvent(5000, "d1", "1", "MotionDetection", {{"Zone", "1"}}, {{"Level", "high"}}),
                MakeEvent(4000, "d2", "1", "AlarmInput", {{"Port", "2"}}),
                MakeEvent(3000, "d1", "2", "Tampering", {}, {{"Note", "Door OPEN"}}),
                MakeEvent(2000, "d1", "1", "MotionDetection"),
                MakeEvent(1000, "d9", "4", "Videoloss")};
    }

    std::unique_ptr<EventLogViewModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

TEST_F(EventLogTest, RowsCarryTheWorkersTextsNewestFirst)
{
    AnswerLog(Sample(), Deleted("d9", "Old NVR", {{"4", "Back door"}}));
    // SearchDB has a spy of its own that is gone when it returns; this one keeps the signal's
    // arguments for the checks on the camera list and the type set below.
    QSignalSpy finished(m_model.get(), &EventLogViewModel::searchFinished);
    ASSERT_TRUE(SearchDB());
    ASSERT_EQ(m_model->rowCount(), 5);
    EXPECT_EQ(m_model->totalCount(), 5);
    EXPECT_EQ(Column(*m_model, 2), "Lobby,Gate,Yard,Lobby,Back door [Deleted]");
    // Source parameters come before data parameters, joined by " , ", while Column puts a bare
    // comma between rows. The two commas at the end therefore stand for the empty descriptions of
    // the last two rows.
    EXPECT_EQ(Column(*m_model, 4), "Zone=1 , Level=high,Port=2,Note=Door OPEN,,");
    EXPECT_EQ(Column(*m_model, 1),
              Corvane::QLocaleManager::getInstance()->getDateTimeFromMsec(5000).toStdString() + "," +
                  Corvane::QLocaleManager::getInstance()->getDateTimeFromMsec(4000).toStdString() + "," +
                  Corvane::QLocaleManager::getInstance()->getDateTimeFromMsec(3000).toStdString() + "," +
                  Corvane::QLocaleManager::getInstance()->getDateTimeFromMsec(2000).toStdString() + "," +
                  Corvane::QLocaleManager::getInstance()->getDateTimeFromMsec(1000).toStdString());
    EXPECT_EQ(Column(*m_model, 0, EventLogViewModel::IsDeletedChannelRole), "false,false,false,false,true");
    EXPECT_EQ(Column(*m_model, 0, EventLogViewModel::DeviceIdRole), "d1,d2,d1,d1,d9");
    EXPECT_EQ(Column(*m_model, 0, EventLogViewModel::ServiceTimeRole), "5000,4000,3000,2000,1000");

    // One camera-list entry per channel, in order of first occurrence.
    const auto cameras = finished.first().at(0).value<QVector<QStringList>>();
    // Five rows give four entries because the row at 2000 repeats channel 1 of d1. The d9 entry is
    // thus at index 3, although its row is at index 4.
    ASSERT_EQ(cameras.size(), 4);
    EXPECT_EQ(cameras.at(0), (QStringList{"d1", "1", "Deleted", "Deleted"}));
    EXPECT_EQ(cameras.at(3), (QStringList{"d9", "4", "Old NVR [Deleted]", "Back door [Deleted]"}));
    // The types arrive as a set: MotionDetection occurs in two rows but counts once, and the order
    // carries no meaning.
    EXPECT_EQ(finished.first().at(1).value<QSet<QString>>(),
              (QSet<QString>{"MotionDetection", "AlarmInput", "Tampering", "Videoloss"}));
}

// The tables' headers call sort from QML: it must be invokable (the model
// base class does not declare it so).
TEST(LogTableModels, SortIsInvokableFromQml)
{
    for (const QMetaObject* meta : {&EventLogViewModel::staticMetaObject,
                                    &AuditLogViewModel::staticMetaObject,
                                    &SystemLogViewModel::staticMetaObject}) {
        // The lookup needs the normalized signature, without spaces or parameter names, and gives
        // -1 when the meta-object has no such method.
        const int index = meta->indexOfMethod("sort(int,Qt::SortOrder)");
        ASSERT_GE(index, 0) << meta->className();
        // Method is the kind given to Q_INVOKABLE functions; a signal or a slot of the same
        // signature would report another kind.
        EXPECT_EQ(meta->method(index).methodType(), QMetaMethod::Method) << meta->className();
        // A default argument gives the method a second, shorter entry in the meta-object, and that
        // entry is what a call with the column alone needs.
        EXPECT_GE(meta->indexOfMethod("sort(int)"), 0) << meta->className() << ": the default order";
    }
}

TEST_F(EventLogTest, SortsBothWaysAndFilters)
{
    AnswerLog(Sample());
    ASSERT_TRUE(SearchDB());
    m_model->sort(1, Qt::AscendingOrder);
    EXPECT_EQ(Column(*m_model, 0, EventLogViewModel::ServiceTimeRole), "1000,2000,3000,4000,5000");
    m_model->sort(2, Qt::DescendingOrder);
    // Ten characters cover just the start of the column: "Yard,Lobby" is the first two names. The
    // two Lobby rows tie, so the rest is left out of the check.
    EXPECT_EQ(Column(*m_model, 2).substr(0, 10), "Yard,Lobby");
    m_model->sort(2, Qt::AscendingOrder);
    // This search had no deleted-device map, so the d9 row is named plain "Deleted", which sorts
    // ahead of "Gate".
    EXPECT_EQ(Column(*m_model, 2).substr(0, 10), "Deleted,Ga");

    // One filter call and the service times of the rows it should leave, in shown order. An empty
    // channel or event list sets no limit.
    struct Case
    {
        const char* label;
        QStringList channels;
        QStringList events;
        QString description;
        const char* times;
    };
    // The conditions are combined with "and". In the last case the channels keep 5000, 4000 and
    // 2000, the type drops 4000, and "level" is found only in "Level=high" of the row at 5000. A
    // channel is named as device and channel id joined by an underscore, so "d1" alone matches
    // none of d1's rows.
    const Case cases[] = {
        {"description in capitals matches small letters", {}, {}, "door open", "3000"},
        {"channel pair", {"d1_1"}, {}, "", "5000,2000"},
        {"channel without separator matches nothing", {"d1"}, {}, "", ""},
        {"type", {}, {"MotionDetection", "AlarmInput"}, "", "5000,4000,2000"},
        {"all three", {"d1_1", "d2_1"}, {"MotionDetection"}, "level", "5000"},
    };
    // The expected times are listed newest first, so the order is set once here and has to survive
    // each filter call.
    m_model->sort(1, Qt::DescendingOrder);
    for (const Case& c : cases) {
        // Each call filters the whole result again rather than the rows left by the previous call:
        // the type case shows three rows right after a case that showed none.
        m_model->filter(c.channels, c.events, c.description);
        EXPECT_EQ(Column(*m_model, 0, EventLogViewModel::ServiceTimeRole), c.times) << c.label;
        // The total follows the filter; it is the number of rows shown, not the number the search
        // found.
        EXPECT_EQ(m_model->totalCount(), m_model->rowCount()) << c.label;
    }
}

TEST_F(EventLogTest, CsvHoldsTheShownRowsQuotedWhereNeeded)
{
    // Each record brings one reason for special treatment. The first description, a=x,y , b=say
    // "hi", holds commas and quotes, so the field is quoted and its inner quotes are doubled. The
    // second holds a line break, which stays as it is inside the quotes. The third gets a type
    // that starts with "=", which comes out with an apostrophe in front.
    std::vector<EventLog> records = {MakeEvent(3000, "d1", "1", "MotionDetection", {{"a", "x,y"}, {"b", "say \"hi\""}}),
                                     MakeEvent(2000, "d1", "2", "Tampering", {{"note", "line\nbreak"}}),
                                     MakeEvent(1000, "d2", "1", "AlarmInput")};
    records[2].sourceParameters.clear();
    records[2].dataParameters.clear();
    records[2].type = "=cmd";
    AnswerLog(records);
    ASSERT_TRUE(SearchDB());
    // The date texts go through CsvField as well, because the locale's format may itself contain a
    // comma and would then be quoted in the file.
    const QString date1 = Corvane::Viewer::CsvField(Corvane::QLocaleManager::getInstance()->getDateTimeFromMsec(3000));
    const QString date2 = Corvane::Viewer::CsvField(Corvane::QLocaleManager::getInstance()->getDateTimeFromMsec(2000));
    const QString date3 = Corvane::Viewer::CsvField(Corvane::QLocaleManager::getInstance()->getDateTimeFromMsec(1000));
    QSignalSpy exported(m_model.get(), &EventLogViewModel::exportFinished);
    ASSERT_TRUE(m_model->exportCSV(m_dir.path(), "out.csv"));
    // QSignalSpy::wait sees only signals that arrive while it waits, so the count is looked at
    // first in case the export has already ended.
    ASSERT_TRUE(exported.count() > 0 || exported.wait(10000));
    // Taking the entry out empties the spy, so the next wait and count refer to the next export
    // alone.
    EXPECT_TRUE(exported.takeFirst().at(0).toBool());
    // The file starts with the UTF-8 byte order mark, then the header and one line per row, each
    // ended by a bare line feed. The whole file is compared byte for byte, so a change to the
    // header text has to be made here too.
    const QByteArray expected = QByteArray("\xEF\xBB\xBF") + "Date&Time,Device Name,Event Type,Decsription\n" +
                                date1.toUtf8() + ",Lobby,MotionDetection,\"a=x,y , b=say \"\"hi\"\"\"\n" +
                                date2.toUtf8() + ",Yard,Tampering,\"note=line\nbreak\"\n" + date3.toUtf8() +
                                ",Gate,'=cmd,\n";
    EXPECT_EQ(ReadFile(m_dir.filePath("out.csv")), expected);

    // A filter that keeps nothing: the header alone.
    m_model->filter({}, {"None"}, QString());
    EXPECT_EQ(m_model->totalCount(), 0);
    ASSERT_TRUE(m_model->exportCSV(m_dir.path(), "empty.csv"));
    ASSERT_TRUE(exported.count() > 0 || exported.wait(10000));
    EXPECT_TRUE(exported.takeFirst().at(0).toBool());
    EXPECT_EQ(ReadFile(m_dir.filePath("empty.csv")),
              QByteArray("\xEF\xBB\xBF") + "Date&Time,Device Name,Event Type,Decsription\n");
    EXPECT_FALSE(m_model->exportCSV(m_dir.filePath("missing/folder"), "x.csv"));
    // An export that cannot start reports from within the call, before it returns false, so no
    // event loop has to run first. The signal carries the success flag, the full path that was
    // asked for and the reason.
    ASSERT_EQ(exported.count(), 1); // says why at once
    EXPECT_FALSE(exported.at(0).at(0).toBool());
    EXPECT_EQ(exported.at(0).at(1).toString(), m_dir.filePath("missing/folder/x.csv"));
    EXPECT_FALSE(exported.at(0).at(2).toString().isEmpty());
}

TEST_F(EventLogTest, HoverNotifiesTheRowsBetween)
{
    AnswerLog(Sample());
    ASSERT_TRUE(SearchDB());
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    m_model->setHoveredRow(1, true);
    // Moving the hover from row 1 to row 4 sends a single change whose range runs from the old row
    // to the new one. Both need repainting, one to lose the highlight and the other to gain it.
    m_model->setHoveredRow(4, true);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(0).toModelIndex().row(), 1);
    EXPECT_EQ(changed.at(1).at(1).toModelIndex().row(), 4);
    // A leave for row 1 that comes after row 4 was entered is ignored: it sends no signal and must
    // not clear the newer hover.
    m_model->setHoveredRow(1, false);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(m_model->data(m_model->index(4, 0), EventLogViewModel::HoveredRole).toBool());
}

TEST_F(EventLogTest, FailedOrEmptyNewerSearchNeverShowsOlderRows)
{
    AnswerLog(Sample());
    ASSERT_TRUE(SearchDB());
    ASSERT_EQ(m_model->rowCount(), 5);
    // The search still ends with its signal when the core reports an error, and the five rows of
    // the earlier search have to be gone by then.
    m_core->SetErrorCode("GetEventLog", static_cast<ErrorCode>(9));
    ASSERT_TRUE(SearchDB());
    EXPECT_EQ(m_model->rowCount(), 0);
    EXPECT_EQ(m_model->totalCount(), 0);

    // A build handed over before a newer search's clear is dropped when it
    // arrives: the newer search's empty answer stays.
    std::vector<EventLog> many;
    // 20000 rows with distinct texts make the build long enough that the newer search can begin
    // while the worker is still busy with it.
    for (int i = 0; i < 20000; ++i)
        many.push_back(MakeEvent(100000 - i, "d1", "1", "MotionDetection", {{"n", std::to_string(i)}}));
    AnswerLog(many);
    // Called directly rather than through SearchDB, because waiting for the end of this search
    // would let its rows arrive before the newer one starts.
    m_model->searchFromDB(QDateTime::fromMSecsSinceEpoch(0), QDateTime::fromMSecsSinceEpoch(1), true, {}, true, {});
    m_core->Drain();
    Pump(); // the reply is handed to the worker
    // The answer is switched only after the first request has been answered, so the first search
    // carries the many rows and the second none.
    AnswerLog({});
    ASSERT_TRUE(SearchDB());
    // Gives the older build about 400 ms to finish and deliver its result. Checking at once could
    // pass merely because the stale rows had not come in yet.
    for (int i = 0; i < 40; ++i) {
        Pump();
        QThread::msleep(10);
    }
    EXPECT_EQ(m_model->rowCount(), 0);
}

TEST_F(EventLogTest, BookmarkEventsMarkAndUnmarkTheirRows)
{
    AnswerLog(Sample());
    ASSERT_TRUE(SearchDB());
    // With no bookmark set, all rows tie on this column, so a sort that keeps the order of ties
    // changes nothing.
    m_model->sort(0, Qt::DescendingOrder);
    EXPECT_EQ(Column(*m_model, 0, EventLogViewModel::ServiceTimeRole), "5000,4000,3000,2000,1000")
        << "without bookmarks the order stays";

    auto add = std::make_shared<Corvane::Device::DeviceAddBookmarksEvent>();
    Bookmark bookmark;
    bookmark.bookmarkID = "bk1";
    // An event's id is its device, channel and time joined by hyphens, so this names the third
    // sample row.
    bookmark.eventLogID = "d1-2-3000";
    add->bookmarks.push_back(bookmark);
    // The slot is called by name through the meta-object, so renaming it breaks these tests at run
    // time and not when they are built. The model lives on this thread, so the call runs directly
    // and the rows can be read right after it.
    m_model->metaObject()->invokeMethod(m_model.get(), "onCoreServiceEventTriggered",
                                        Q_ARG(QCoreServiceEventPtr, QCoreServiceEventPtr::create(add)));
    EXPECT_EQ(Column(*m_model, 0, EventLogViewModel::BookmarkIdRole), ",,bk1,,");
    m_model->sort(0, Qt::DescendingOrder);
    // Descending puts the marked row first and ascending puts it last; the unmarked rows keep
    // their newest-first order both times.
    EXPECT_EQ(Column(*m_model, 0, EventLogViewModel::ServiceTimeRole), "3000,5000,4000,2000,1000");
    m_model->sort(0, Qt::AscendingOrder);
    EXPECT_EQ(Column(*m_model, 0, EventLogViewModel::ServiceTimeRole), "5000,4000,2000,1000,3000");

    auto unknown = std::make_shared<Corvane::Device::DeviceRemoveBookmarksEvent>();
    // Ids that belong to no row must leave the marks alone: bk1 is still there, in the last row
    // after the ascending sort.
    unknown->bookmarkIds = {"nobody", ""};
    m_model->metaObject()->invokeMethod(m_model.get(), "onCoreServiceEventTriggered",
                                        Q_ARG(QCoreServiceEventPtr, QCoreServiceEventPtr::create(unknown)));
    EXPECT_EQ(Column(*m_model, 0, EventLogViewModel::BookmarkIdRole), ",,,,bk1");
    auto remove = std::make_shared<Corvane::Device::DeviceRemoveBookmarksEvent>();
    remove->bookmarkIds = {"bk1"};
    m_model->metaObject()->invokeMethod(m_model.get(), "onCoreServiceEventTriggered",
                                        Q_ARG(QCoreServiceEventPtr, QCoreServiceEventPtr::create(remove)));
    EXPECT_EQ(Column(*m_model, 0, EventLogViewModel::BookmarkIdRole), ",,,,");
}

// Where a row plays from, on a clock of the test's own.
TEST_F(EventLogTest, PlaybackStartsSixSecondsBeforeOrThirtyOneForAYoungEvent)
{
    const qint64 now = 1714521600000;
    // With a fixed clock the cases can sit exactly on the 30 s limit without depending on how fast
    // the test runs.
    m_model->setClock([now] { return now; });
    // The service time decides how old an event is, while the expected start is counted back from
    // the device time.
    struct Case
    {
        const char* label;
        qint64 serviceTime;
        qint64 expected;
    };
    // Two minutes before the clock and unlike any service time below, so mixing up the two
    // arguments would give a wrong start.
    const qint64 deviceTime = now - 120000;
    // At an age of 30000 ms the start is 6 s before the device time, at 29999 ms it is 31 s
    // before. A service clock 5 s ahead gives an age of -5000 ms, which counts as young.
    const Case cases[] = {
        {"logged a minute ago", now - 60000, deviceTime - 6000},
        {"logged exactly 30 s ago", now - 30000, deviceTime - 6000},
        {"logged just under 30 s ago", now - 29999, deviceTime - 31000},
        {"logged now", now, deviceTime - 31000},
        {"service clock ahead of ours", now + 5000, deviceTime - 31000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_model->playbackStartTime(c.serviceTime, deviceTime), c.expected) << c.label;

    // The rows: the newest (5000) plays from 6 s before it; the deleted
    // channel's row, a row out of range and a row without device time play
    // nothing.
    std::vector<EventLog> records = Sample();
    // Row 3 is the one at 2000; without a device time there is no moment on the recording to start
    // from.
    records[3].deviceUtcTimeMsec = 0;
    AnswerLog(records, Deleted("d9", "Old NVR", {{"4", "Back door"}}));
    ASSERT_TRUE(SearchDB());
    const QVariantMap first = m_model->playbackRequest(0);
    EXPECT_EQ(first.value("deviceId").toString(), "d1");
    EXPECT_EQ(first.value("channelId").toString(), "1");
    EXPECT_EQ(first.value("deviceTime").toLongLong(), 5000);
    // This comes to -1000, which shows that the start is not clamped at zero.
    EXPECT_EQ(first.value("startTime").toLongLong(), 5000 - 6000);
    EXPECT_EQ(first.value("overlappedId").toInt(), -1);
    EXPECT_TRUE(m_model->playbackRequest(3).isEmpty()) << "no device time";
    EXPECT_TRUE(m_model->playbackRequest(4).isEmpty()) << "deleted channel";
    EXPECT_TRUE(m_model->playbackRequest(5).isEmpty()) << "past the last row";
    EXPECT_TRUE(m_model->playbackRequest(-1).isEmpty());
    // Rows are shown rows: after an ascending sort row 0 is the oldest.
    m_model->sort(1, Qt::AscendingOrder);
    // Row 0 is now the deleted d9 channel and row 4 the event at 5000, so the request follows the
    // shown order and not the order of the answer.
    EXPECT_TRUE(m_model->playbackRequest(0).isEmpty());
    EXPECT_EQ(m_model->playbackRequest(4).value("deviceTime").toLongLong(), 5000);
}

TEST_F(EventLogTest, BookmarkRequestsNameTheRowsEventAndItsBookmark)
{
    for (const auto& [id, marked] : std::vector<std::pair<QString, bool>>{
             {"", false}, {"00000000000000000000000000000000", false}, {"bk1", true}, {"0", true}})
        EXPECT_EQ(m_model->hasBookmark(id), marked) << id.toStdString();

    std::vector<EventLog> records = Sample();
    // Only the first row gets a bookmark, an end time and an overlap id, so the request for row 1
    // shows the unmarked case from the same search.
    records[0].bookmarkID = "bk7";
    records[0].endUtcTimeMsec = 9000;
    records[0].overlappedID = 2;
    AnswerLog(records, Deleted("d9", "Old NVR", {{"4", "Back door"}}));
    ASSERT_TRUE(SearchDB());
    const QVariantMap marked = m_model->bookmarkRequest(0);
    EXPECT_EQ(marked.value("deviceId").toString(), "d1");
    EXPECT_EQ(marked.value("channelId").toString(), "1");
    // The same device-channel-time id that bookmark events carry, which is how an added bookmark
    // finds its way back to this row.
    EXPECT_EQ(marked.value("eventLogId").toString(), "d1-1-5000");
    EXPECT_EQ(marked.value("startTime").toLongLong(), 5000);
    EXPECT_EQ(marked.value("endTime").toLongLong(), 9000);
    EXPECT_EQ(marked.value("overlappedId").toInt(), 2);
    EXPECT_EQ(marked.value("category").toString(), "EVENT");
    EXPECT_EQ(marked.value("subCategory").toString(), "MotionDetection");
    EXPECT_EQ(marked.value("bookmarkId").toString(), "bk7");
    EXPECT_TRUE(marked.value("bookmarked").toBool());
    EXPECT_FALSE(m_model->bookmarkRequest(1).value("bookmarked").toBool());
    EXPECT_TRUE(m_model->bookmarkRequest(4).isEmpty()) << "deleted channel";

    // A bookmark removed on the device: the row offers to add one again.
    auto remove = std::make_shared<Corvane::Device::DeviceRemoveBookmarksEvent>();
    remove->bookmarkIds = {"bk7"};
    m_model->metaObject()->invokeMethod(m_model.get(), "onCoreServiceEventTriggered",
                                        Q_ARG(QCoreServiceEventPtr, QCoreServiceEventPtr::create(remove)));
    // The request is built from the row's present state, so the removal shows in the next call
    // without a new search.
    EXPECT_FALSE(m_model->bookmarkRequest(0).value("bookmarked").toBool());
}

// The recorders' event search: one request per device; a gate holds the
// answers of the first search until the second has started.
class EventSearchTest : public EventLogTest
{
protected:
    // Scripts the recorder search: one result per requested channel, starting 1000 ms times the
    // channel number after the search's start. Channel 2 in a search from 7000000 gives 7002000 to
    // 7002500. A request whose start date equals heldFrom waits at the gate; -1 matches no search
    // here, so nothing is held.
    void AnswerDevices(std::int64_t heldFrom)
    {
        m_core->SetAnswer("DeviceEventSearch", [this, heldFrom](const std::shared_ptr<RequestBase>& base) {
            auto request = std::dynamic_pointer_cast<Corvane::Device::DeviceEventSearchRequest>(base);
            auto response = std::make_shared<Corvane::Device::DeviceEventSearchResponse>();
            if (request->fromDate == heldFrom)
                m_gate.wait();
            if (request->deviceID == "never")
                response->errorCode = static_cast<ErrorCode>(7);
            for (const std::string& channel : request->channelIDList) {
                Corvane::Device::EventSearchResult result;
                result.startTime = request->fromDate + 1000 * std::stoll(channel);
                result.endTime = result.startTime + 500;
                result.channelId = channel;
                result.overlappedId = 3;
                // The result repeats the first requested type, which lets a test read from the
                // rows what the model asked for.
                result.eventType = request->typeList.empty() ? "" : request->typeList.front();
                response->results.push_back(result);
            }
            return response;
        });
    }

    std::promise<void> m_release;
    // A shared future lets several held answers wait for the same release, and once released the
    // gate stays open for the rest of the test. It is initialised from m_release, so it must be
    // declared after it.
    std::shared_future<void> m_gate = m_release.get_future().share();
};

TEST_F(EventSearchTest, MergesDevicesAndIgnoresAnEarlierSearchsLateReplies)
{
    AnswerDevices(1000000);
    QSignalSpy finished(m_model.get(), &EventLogViewModel::searchFinished);
    // Three channels on two devices make two requests, and both are held because the search starts
    // at 1000000.
    m_model->searchFromDevice(QDateTime::fromMSecsSinceEpoch(1000000), QDateTime::fromMSecsSinceEpoch(2000000), false,
                              {"d1_1", "d1_2", "d2_1"}, true, {});
    EXPECT_TRUE(m_model->deviceSearchRunning());
    // Starts at 5000000, so its answer is not held. "bad" has no separator and adds no channel,
    // which leaves one request, to d2.
    m_model->searchFromDevice(QDateTime::fromMSecsSinceEpoch(5000000), QDateTime::fromMSecsSinceEpoch(6000000), false,
                              {"d2_1", "bad"}, false, {"MotionDetection"});
    // Released only now, so the first search's replies are certain to come after the second search
    // has begun.
    m_release.set_value();
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return finished.count() > 0; }));
    // Gives the first search's replies time to come in. Had they been accepted, there would be a
    // second end signal or more than one row.
    for (int i = 0; i < 10; ++i) {
        m_core->Drain();
        Pump();
    }
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(m_model->totalCount(), 1);
    // 5000000 plus 1000 for channel 1.
    EXPECT_EQ(Column(*m_model, 0, EventLogViewModel::DeviceTimeRole), "5001000");
    EXPECT_EQ(Column(*m_model, 0, EventLogViewModel::EventTypeRole), "MotionDetection");
    EXPECT_EQ(Column(*m_model, 0, EventLogViewModel::OverlapIdRole), "3");

    // Both recorders, all channels: merged by device id, then device order.
    AnswerDevices(-1);
    finished.clear();
    m_model->searchFromDevice(QDateTime::fromMSecsSinceEpoch(7000000), QDateTime::fromMSecsSinceEpoch(8000000), true,
                              {}, true, {});
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return finished.count() > 0; }));
    // The fixture's recorders bring channels 1 and 2 of d1 and channel 1 of d2. The replies may
    // come in any order, but the rows must not depend on it.
    EXPECT_EQ(Column(*m_model, 0, EventLogViewModel::DeviceIdRole), "d1,d1,d2");
    EXPECT_EQ(Column(*m_model, 0, EventLogViewModel::EventEndTimeRole), "7001500,7002500,7001500");
    EXPECT_EQ(Column(*m_model, 0, EventLogViewModel::EventTypeRole), "All,All,All");
    const auto requests = m_core->CallsOf("DeviceEventSearch");
    ASSERT_GE(requests.size(), 2u);
    // The call list still holds the earlier searches' requests, so only the newest one is looked
    // at. Searching for all types sends the single entry "All", not an empty list.
    EXPECT_EQ(std::dynamic_pointer_cast<Corvane::Device::DeviceEventSearchRequest>(requests.back().request)->typeList,
              std::vector<std::string>{"All"});
    m_model->sort(1, Qt::AscendingOrder);
    EXPECT_EQ(Column(*m_model, 0, EventLogViewModel::DeviceIdRole), "d2,d1,d1");
}

TEST_F(EventSearchTest, ZeroChannelsEndAtOnce)
{
    QSignalSpy finished(m_model.get(), &EventLogViewModel::searchFinished);
    m_model->searchFromDevice(QDateTime::fromMSecsSinceEpoch(1), QDateTime::fromMSecsSinceEpoch(2), false, {"x"},
                              true, {});
    // "x" names no channel, so there is no reply to wait for. The end is signalled within the call
    // itself, and a caller waiting for it is not left hanging.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(m_model->deviceSearchRunning());
}

TEST_F(EventSearchTest, CancelShowsWhatArrivedAndCancelsTheRest)
{
    // d1 answers at once (its request comes first), d2 is held at the gate.
    std::atomic<bool> d1Answered{false};
    // Holds back by device instead of by start date, since both requests here belong to the same
    // search. The flag is atomic because the answer may be given on another thread than the one
    // that polls it.
    m_core->SetAnswer("DeviceEventSearch", [this, &d1Answered](const std::shared_ptr<RequestBase>& base) {
        auto request = std::dynamic_pointer_cast<Corvane::Device::DeviceEventSearchRequest>(base);
        if (request->deviceID == "d2")
            m_gate.wait();
        else
            d1Answered = true;
        auto response = std::make_shared<Corvane::Device::DeviceEventSearchResponse>();
        Corvane::Device::EventSearchResult result;
        result.startTime = 42;
        result.channelId = "1";
        result.eventType = "MotionDetection";
        response->results.push_back(result);
        return response;
    });
    QSignalSpy finished(m_model.get(), &EventLogViewModel::searchFinished);
    m_model->searchFromDevice(QDateTime::fromMSecsSinceEpoch(1), QDateTime::fromMSecsSinceEpoch(2), false,
                              {"d1_1", "d2_1"}, true, {});
    // The flag is set before the answer is returned, so it proves only that d1's answer is on its
    // way; the pumping below lets it reach the model.
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return d1Answered.load(); }));
    // Let d1's answer arrive while d2 is still held.
    for (int i = 0; i < 20; ++i) {
        Pump();
        QThread::msleep(5);
    }
    // Cancelled while d2 is still at the gate, so d2's reply, released next, arrives for a search
    // that has already been given up.
    m_model->cancelSearch();
    m_release.set_value();
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return finished.count() > 0; }));
    for (int i = 0; i < 10; ++i) {
        m_core->Drain();
        Pump();
    }
    EXPECT_FALSE(m_model->deviceSearchRunning());
    EXPECT_EQ(finished.count(), 1);
    // d2 answers with a result as well, so a second row here would mean that a reply was taken in
    // after the cancel.
    EXPECT_EQ(Column(*m_model, 0, EventLogViewModel::DeviceIdRole), "d1");
    const auto cancels = m_core->CallsOf("DeviceSmartSearchCancel");
    // Only the device still owing an answer is told to stop; d1 had finished and gets no cancel
    // request.
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<Corvane::Device::DeviceRequestBase>(cancels.front().request)->deviceID, "d2");
}

TEST(EventLogThreadTest, TextsOfRangesDescriptionsAndDeletedChannels)
{
    UseEnglishDates();
    Corvane::QLocaleManager* locale = Corvane::QLocaleManager::getInstance();
    EventLog ranged = MakeEvent(1700000000000, "d", "1", "X");
    // Five seconds after the start and on the same day, so the end is shown as a time without
    // repeating the date.
    ranged.endUtcTimeMsec = 1700000005000;
    const QString endDate = locale->getDateFromMsec(ranged.endUtcTimeMsec);
    QString end = locale->getDateTimeFromMsec(ranged.endUtcTimeMsec);
    // What remains after taking out the date brings its own separator along, so the expected text
    // adds " ~" with no space after it.
    end.remove(endDate);
    EXPECT_EQ(EventLogThread::dateTimeText(ranged), locale->getDateTimeFromMsec(ranged.deviceUtcTimeMsec) + " ~" + end);
    // An end three days later is written in full, date included.
    ranged.endUtcTimeMsec = 1700000000000 + 3 * 86400000LL;
    EXPECT_EQ(EventLogThread::dateTimeText(ranged), locale->getDateTimeFromMsec(ranged.deviceUtcTimeMsec) + " ~ " +
                                                        locale->getDateTimeFromMsec(ranged.endUtcTimeMsec));
    // Without an end time a single moment is shown, and it is the service time, not the device
    // time that begins a range.
    ranged.endUtcTimeMsec = 0;
    EXPECT_EQ(EventLogThread::dateTimeText(ranged), locale->getDateTimeFromMsec(ranged.serviceUtcTimeMsec));

    EXPECT_EQ(EventLogThread::getDescription(MakeEvent(1, "d", "1", "X")), "");
    // The parameters sit in a map, so they come out in the order of their names and not in the
    // order they were added.
    EXPECT_EQ(EventLogThread::getDescription(MakeEvent(1, "d", "1", "X", {}, {{"b", "2"}, {"a", "1"}})), "a=1 , b=2");
    // Plain ASCII rows are joined as bytes, any other row text by text; both
    // read as each name and value decoded on its own.
    struct Case
    {
        const char* name;
        std::map<std::string, std::string> source;
        std::map<std::string, std::string> data;
        QString expected;
    };
    const Case cases[] = {
        {"both lists", {{"Zone", "1"}}, {{"Level", "high"}}, QStringLiteral("Zone=1 , Level=high")},
        {"empty name and value", {{"", ""}}, {{"k", ""}}, QStringLiteral("= , k=")},
        {"UTF-8", {{"\xEA\xB5\xAC\xEC\x97\xAD", "1"}}, {}, QString::fromUtf8("\xEA\xB5\xAC\xEC\x97\xAD=1")},
        {"malformed at a name's end",
         {{"a\xE2\x82", "1"}},
         {{"b", "\xC3"}},
         QString::fromUtf8("a\xE2\x82") + QStringLiteral("=1 , b=") + QString::fromUtf8("\xC3")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EventLogThread::getDescription(MakeEvent(1, "d", "1", "X", c.source, c.data)), c.expected) << c.name;
    EXPECT_EQ(EventLogThread::getEventName("NoSuchType"), "NoSuchType");
}

// The type column shows the English catalogue's text of the type's key
// (after the device-name renames), the raw name where the catalogue has none.
TEST(EventLogThreadTest, TypesShowTheCataloguesTexts)
{
    // The catalogues are read from a resource path, so the resources have to be initialised before
    // the first load.
    Corvane::Viewer::initLanguageResources();
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral(":/CorvaneLanguage/lang_en.qm")));
    ASSERT_TRUE(QCoreApplication::installTranslator(&english));
    // Different types may share a text, as the two tampering types do. A dotted type has an entry
    // of its own: ObjectDetection.Person names its group, VideoAnalysis.Loitering does not.
    // Vendor.Custom has none and stays as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"MotionDetection", "Motion detection"},
        {"Tampering", "Tampering detection"},
        {"TamperingDetection", "Tampering detection"},
        {"VideoAnalysis", "Video analytics"},
        {"Videoloss", "Video loss"},
        {"NetworkAlarmInput", "Alarm in (Camera)"},
        {"DeviceSystemDisconnected", "Device disconnected"},
        {"DeviceRecordingStatus", "Save error status"},
        {"Normal", "Continuous recording"},
        {"ObjectDetection.Person", "Object detection: Person"},
        {"Videoloss.End", "Video loss end"},
        {"VideoAnalysis.Loitering", "Loitering"},
        {"Vendor.Custom", "Vendor.Custom"},
        {"", ""},
    };
    for (const auto& [type, text] : cases)
        EXPECT_EQ(EventLogThread::getEventName(QString::fromLatin1(type)).toStdString(), text) << type;
    QCoreApplication::removeTranslator(&english);
    // With the translator gone the raw name comes back, so the text is looked up on each call and
    // not remembered. The loop below also relies on no catalogue being left installed.
    EXPECT_EQ(EventLogThread::getEventName(QStringLiteral("MotionDetection")), "MotionDetection");

    // Every language's catalogue gives a readable text, never the raw name.
    const QStringList catalogues = QDir(QStringLiteral(":/CorvaneLanguage")).entryList({QStringLiteral("*.qm")});
    // A wrong resource path would give an empty list and the loop would then pass without checking
    // anything; the lower bound prevents that.
    EXPECT_GE(catalogues.size(), 23);
    for (const QString& file : catalogues) {
        QTranslator language;
        ASSERT_TRUE(language.load(QStringLiteral(":/CorvaneLanguage/") + file)) << file.toStdString();
        QCoreApplication::installTranslator(&language);
        EXPECT_NE(EventLogThread::getEventName(QStringLiteral("DeviceSystemDisconnected")), "DeviceSystemDisconnected")
            << file.toStdString();
        // Removed before the next file is loaded, so a catalogue that lacks the text cannot borrow
        // it from the one before.
        QCoreApplication::removeTranslator(&language);
    }
}

TEST(EventLogThreadTest, HandOverDuringABuildIsBuiltNextAndDestructionReturns)
{
    std::vector<EventLog> many;
    // Enough rows to keep the worker busy while the next two hand-overs are made.
    for (int i = 0; i < 30000; ++i)
        many.push_back(MakeEvent(i, "d", std::to_string(i % 7), "T", {{"k", std::to_string(i)}}));
    auto first = std::make_shared<std::vector<EventLog>>(many);
    auto second = std::make_shared<std::vector<EventLog>>(std::vector<EventLog>{MakeEvent(1, "d", "1", "T")});
    auto third = std::make_shared<std::vector<EventLog>>(std::vector<EventLog>{MakeEvent(2, "d", "1", "T")});
    {
        EventLogThread thread(nullptr);
        // Declared after the thread, so the spy is destroyed first and never outlives the object
        // it watches.
        QSignalSpy done(&thread, &EventLogThread::processCompleted);
        thread.process(nullptr, first);
        thread.process(nullptr, second); // replaced before it is taken
        thread.process(nullptr, third);
        // The signal hands back the same vector that was passed in, so comparing pointers tells
        // which hand-over was built, whatever its rows hold.
        auto builtLast = [&] {
            return done.count() > 0 &&
                   done.last().at(0).value<std::shared_ptr<std::vector<EventLog>>>() == third;
        };
        ASSERT_TRUE(BridgeTest::WaitFor(builtLast));
        // Allows a surplus completion to show up before the signals are counted.
        QThread::msleep(50);
        Pump();
        // `first` at most once (when the worker took it before the
        // hand-overs), `second` never, `third` last.
        ASSERT_LE(done.count(), 2);
        EXPECT_TRUE(builtLast());
        for (const QList<QVariant>& emitted : done)
            EXPECT_NE(emitted.at(0).value<std::shared_ptr<std::vector<EventLog>>>(), second);
        // Destroyed while a build runs: it ends after that build.
        thread.process(nullptr, first);
    }
    SUCCEED();
}

} // namespace
