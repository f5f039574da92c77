// The three log pages and the search window, loaded as the viewer loads
// them. The pages' table models answer through a bridge over the stand-in
// core, which returns log entries as the core's log queries do. Screenshots
// are saved under Xvfb.

#include "LogTestFixture.h"

#include "LanguageResources.h"

#include <AuditLogViewModel.h>
#include <CorvaneStyleRegistration.h>
#include <EventLogViewModel.h>
#include <FilterTreeRegistration.h>
#include <LogManagerAuditRecords.h>
#include <LogRegistration.h>
#include <ResourceTreeRegistration.h>
#include <SearchParentWindow.h>
#include <SetupTreeRegistration.h>
#include <SystemLogViewModel.h>
#include <ViewerRegistration.h>

#include <Requests/GetSystemLogRequest.h>
#include <Responses/ServiceLogResponses.h>

#include <QuickScreens.h>

#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPointF>
#include <QProcess>
#include <QProcessEnvironment>
#include <QQmlApplicationEngine>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QTranslator>
#include <QUrl>
#include <QtQml>

#include <array>
#include <functional>
#include <memory>

using namespace LogTest;

namespace {

using CorvaneTest::FindQuickItem;
using CorvaneTest::RunThisTestUnderXvfb;
using CorvaneTest::SaveWindowShot;
using CorvaneTest::WaitForGui;
using CorvaneTest::WaitForPolished;
using CorvaneTest::CanGrabWindows;

// QML creates the models with nothing but a parent, so the bridge has to reach their constructor
// through this global. It does not own the bridge; the fixture sets it before a page loads and
// clears it before the bridge is destroyed.
QCoreServiceManager* g_bridge = nullptr;

// The pages' models, made by QML, on the test's bridge.
template <class Model>
class OnTestBridge : public Model
{
public:
    // The global is read once, at construction: a model keeps the bridge that was current when its
    // page was loaded.
    explicit OnTestBridge(QObject* parent = nullptr)
        : Model(g_bridge, parent)
    {
    }
};

// The records of `all` that lie in the request's range, as the core's log
// queries answer: a page that asks for the wrong days shows the wrong rows.
template <class Request, class Record, class Time>
std::shared_ptr<std::vector<Record>> InAskedRange(const std::shared_ptr<RequestBase>& base,
                                                  const std::vector<Record>& all, Time timeOf)
{
    // A request of another type gets an empty list rather than a null one, so the page shows no
    // rows and the row counts fail. Both ends of the range count as inside.
    auto rows = std::make_shared<std::vector<Record>>();
    const auto request = std::dynamic_pointer_cast<Request>(base);
    if (!request)
        return rows;
    for (const Record& record : all)
        if (timeOf(record) >= request->fromTime && timeOf(record) <= request->toTime)
            rows->push_back(record);
    return rows;
}

// Noon of the day `days` before today, local time.
std::int64_t NoonDaysAgo(int days)
{
    // Noon keeps the record well away from either midnight, so it belongs to that day alone, even
    // where the clock changes by an hour.
    return QDateTime(QDate::currentDate().addDays(-days), QTime(12, 0)).toMSecsSinceEpoch();
}

// The days before today on which each page's stand-in log holds one more
// row besides today's three.
constexpr int kOlderDays[] = {2, 5, 7};

// Gives every page test the same three logs. Each log holds six records, three from the last
// seconds and three from earlier days, and the answers return just those in the range a page asks
// for.
class LogScreens : public LogFixture
{
protected:
    void SetUp() override
    {
        // The base goes first because it creates the bridge that the global then points to.
        LogFixture::SetUp();
        g_bridge = m_bridge.get();
        // QML types are registered for the whole process while the fixture is built anew for each
        // test, so a static flag keeps this to the first SetUp.
        static bool registered = false;
        if (!registered) {
            registered = true;
            Corvane::Viewer::registerViewerTypes();
            Corvane::Viewer::RegisterCorvaneStyle();
            Corvane::Viewer::RegisterSetupTreeTypes();
            Corvane::Viewer::RegisterFilterTreeTypes();
            registerResourceTreeTypes();
            Corvane::Viewer::RegisterLogViews();
            Corvane::Viewer::RegisterLogTableMetaTypes();
            // Each model is registered under the module and name given here, so a page that
            // imports it gets the subclass bound to the test's bridge without any change to the
            // page.
            qmlRegisterType<OnTestBridge<EventLogViewModel>>("Corvane.EventLogViewModel", 1, 0, "EventLogViewModel");
            qmlRegisterType<OnTestBridge<AuditLogViewModel>>("Corvane.AuditLogViewModel", 1, 0, "AuditLogViewModel");
            qmlRegisterType<OnTestBridge<SystemLogViewModel>>("Corvane.SystemLogViewModel", 1, 0,
                                                               "SystemLogViewModel");
        }
        // The newest three records of each log are one, two and three seconds old, so their order
        // in the table follows the order they are added here.
        const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
        std::vector<EventLog> events;
        events.push_back(MakeEvent(now - 1000, "d1", "1", "MotionDetection", {{"Zone", "1"}}, {{"Level", "80"}}));
        events.push_back(MakeEvent(now - 2000, "d2", "1", "AlarmInput", {{"Port", "2"}}));
        // The cache has no "d9", so its names come from the deleted devices sent along with the
        // answer. The note holds markup, "=" and a comma, to be shown as plain text.
        events.push_back(MakeEvent(now - 3000, "d9", "4", "Tampering", {{"Note", "<b>=1,2</b>"}}));
        std::vector<AuditLog> audits;
        // This login has no item, and the page is expected to show "Service" in its device column.
        audits.push_back(MakeAudit(now - 1000, "admin", "User Login", 0, "", "", AuditLoginDetail(true, now - 1000, 0)));
        audits.push_back(MakeAudit(now - 2000, "Service", "Device Status", 1, "d1", "", AuditOperationDetail(4)));
        audits.push_back(MakeAudit(now - 3000, "admin", "Watching Live", 2, "1", "d1",
                                   AuditPeriodDetail(now - 60000, now - 3000)));
        std::vector<EventLog> systems;
        systems.push_back(MakeEvent(now - 1000, "d1", "", "SystemEvent.HDDFull", {{"SystemID", "1"}}));
        systems.push_back(MakeEvent(now - 2000, "d2", "", "SystemEvent.CoreService.DeviceDisconnectedWithError"));
        systems.push_back(MakeEvent(now - 3000, "d7", "", "SystemEvent.IFrameMode", {}, {{"CPU", "91"}}));
        // One record per older day goes into each log, so a page that asked for too wide a range
        // would show more than three rows.
        for (const int days : kOlderDays) {
            const std::int64_t noon = NoonDaysAgo(days);
            events.push_back(MakeEvent(noon, "d1", "1", "MotionDetection"));
            audits.push_back(MakeAudit(noon, "admin", "User Login", 0, "", "", AuditLoginDetail(true, noon, 0)));
            systems.push_back(MakeEvent(noon, "d1", "", "SystemEvent.HDDFull", {{"SystemID", "1"}}));
        }
        const auto eventTime = [](const EventLog& record) { return record.serviceUtcTimeMsec; };
        // The records are captured by value, since the answer is called long after SetUp has
        // returned and its vectors are gone.
        m_core->SetAnswer("GetEventLog", [events, eventTime](const std::shared_ptr<RequestBase>& request) {
            auto response = std::make_shared<GetEventLogResponse>();
            response->eventLogs = InAskedRange<GetEventLogRequest>(request, events, eventTime);
            // The deleted device comes with each answer, whether or not a row of "d9" lies in the
            // asked range.
            response->deletedDevices = Deleted("d9", "Old NVR", {{"4", "Back door"}});
            return response;
        });
        m_core->SetAnswer("GetAuditLog", [audits](const std::shared_ptr<RequestBase>& request) {
            auto response = std::make_shared<GetAuditLogResponse>();
            // Audit entries carry their time in another field than events, so the range filter is
            // given its own accessor.
            response->auditLogs = InAskedRange<GetAuditLogRequest>(
                request, audits, [](const AuditLog& record) { return record.createTime; });
            return response;
        });
        m_core->SetAnswer("GetSystemLog", [systems, eventTime](const std::shared_ptr<RequestBase>& request) {
            auto response = std::make_shared<GetSystemLogResponse>();
            response->systemLogs = InAskedRange<GetSystemLogRequest>(request, systems, eventTime);
            response->deletedDevices = Deleted("d7", "Gone NVR");
            return response;
        });
    }
    void TearDown() override
    {
        // Cleared before the base destroys the bridge, so the global does not outlive what it
        // points to.
        g_bridge = nullptr;
        LogFixture::TearDown();
    }
};

// Loads each page in a view of its own and checks the rows, the columns and the result count that
// follow from the search the page starts by itself. No search is asked for here.
TEST_F(LogScreens, PagesShowTheirRows)
{
    struct Page
    {
        const char* document;
        const char* shot;
        int columns;
        // The text expected in the newest row's device column. On the event page that column holds
        // the channel, hence "Lobby" rather than the recorder.
        QString firstDevice;
    };
    const Page pages[] = {{"qrc:/Setup/Log/EventLogView.qml", "event_log", 5, "Lobby"},
                          {"qrc:/Setup/Log/AuditLogView.qml", "audit_log", 5, "Service"},
                          {"qrc:/Setup/Log/SystemLogView.qml", "system_log", 4, "Recorder A"}};
    for (const Page& page : pages) {
        // Made anew for each page, so a page and its model are gone before the next one loads.
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(1240, 560);
        view.setSource(QUrl(QString::fromLatin1(page.document)));
        // A document from the resources loads at once, so the status can be checked without
        // waiting; errors in the QML show up here.
        ASSERT_EQ(view.status(), QQuickView::Ready) << page.document;
        view.show();
        QQuickItem* table = FindQuickItem(view.rootObject(), QStringLiteral("logTable"));
        ASSERT_NE(table, nullptr) << page.document;
        auto* model = qvariant_cast<QAbstractItemModel*>(table->property("model"));
        ASSERT_NE(model, nullptr) << page.document;
        // The answer comes back through the event loop, so the rows are waited for. Three of the
        // log's six records are from today.
        ASSERT_TRUE(WaitForGui([&] { return model->rowCount() == 3; })) << page.document;
        EXPECT_EQ(model->columnCount(), page.columns);
        // The four-column system table has the device one place further left than the two tables
        // with five columns.
        const int deviceColumn = page.columns == 5 ? 2 : 1;
        EXPECT_EQ(model->data(model->index(0, deviceColumn)).toString(), page.firstDevice) << page.document;
        QQuickItem* count = FindQuickItem(view.rootObject(), QStringLiteral("logResultCount"));
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count->property("text").toString(), QStringLiteral("3 results"));
        if (CanGrabWindows()) {
            EXPECT_TRUE(SaveWindowShot(&view, QStringLiteral(CORVANE_LOG_SCREENSHOTS), QString::fromLatin1(page.shot)));
        }
    }
    // Where windows can't be grabbed, the checks above have already run without a picture. The
    // test is then handed on by its full name, which must match the suite and test name.
    if (!CanGrabWindows())
        RunThisTestUnderXvfb("LogScreens.PagesShowTheirRows");
}

// The system log page in English: types and descriptions in the
// catalogue's words, a known device without a name shown by its (empty)
// name rather than as the service or a removed device, and the search of
// today reaching its last millisecond.
TEST_F(LogScreens, TheSystemLogShowsTheCataloguesWordsAndSearchesWholeDays)
{
    Corvane::Viewer::initLanguageResources();
    // Installed before the page loads, so that its texts are looked up in English from the start.
    // It is removed again below, before later tests compare untranslated texts.
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral(":/CorvaneLanguage/lang_en.qm")));
    ASSERT_TRUE(QCoreApplication::installTranslator(&english));
    auto unnamed = std::make_shared<FullInfoEvent>();
    unnamed->devices["d1"] = MakeDevice("d1", "Recorder A", {{"1", "Lobby"}, {"2", "Yard"}});
    unnamed->devices["d2"] = MakeDevice("d2", "Recorder B", {{"1", "Gate"}});
    // Known to the cache but nameless, which has to be told apart from a device the cache does not
    // know.
    unnamed->devices["d3"] = MakeDevice("d3", "", {{"1", "Hall"}});
    m_bridge->DB()->UpdateByEvent(unnamed);
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    // Six records a second apart, newest first, so row n of the table is the n-th record added
    // here.
    auto systems = std::make_shared<std::vector<EventLog>>();
    systems->push_back(MakeEvent(now - 1000, "d1", "", "SystemEvent.HDDFull", {{"SystemID", "1"}}));
    systems->push_back(MakeEvent(now - 2000, "d3", "", "SystemEvent.FanError", {{"SystemID", "2"}}));
    systems->push_back(MakeEvent(now - 3000, "d3", "", "SystemEvent.CoreService.DeviceDisconnectedByService"));
    // Marked as the service's own but tied to "d3": the device column must still show that
    // device's empty name, not "Service".
    systems->back().isService = true;
    systems->push_back(MakeEvent(now - 4000, "d2", "", "SystemEvent.RAIDDegrade", {{"SystemID", "0"}}));
    systems->push_back(MakeEvent(now - 5000, "d1", "", "SystemEvent.FullFrameMode"));
    // A type without the "SystemEvent." prefix of the others, which still has to find its words in
    // the catalogue.
    systems->push_back(MakeEvent(now - 6000, "d1", "", "AlarmInput", {{"SystemID", "4"}}));
    // Takes the place of the answer given in SetUp, and must be set before the page loads and
    // searches. It returns all six records whatever range is asked; the range is checked from the
    // recorded call further down.
    m_core->SetAnswer("GetSystemLog", [systems](const std::shared_ptr<RequestBase>&) {
        auto response = std::make_shared<GetSystemLogResponse>();
        response->systemLogs = systems;
        return response;
    });
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1240, 560);
    view.setSource(QUrl(QStringLiteral("qrc:/Setup/Log/SystemLogView.qml")));
    ASSERT_EQ(view.status(), QQuickView::Ready);
    view.show();
    QQuickItem* table = FindQuickItem(view.rootObject(), QStringLiteral("logTable"));
    ASSERT_NE(table, nullptr);
    auto* model = qvariant_cast<QAbstractItemModel*>(table->property("model"));
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(WaitForGui([&] { return model->rowCount() == 6; })) << model->rowCount();
    // Columns 1 to 3 of each row: device, type and description. Column 0 is left out of the
    // comparison.
    const std::vector<std::array<const char*, 3>> rows = {
        {"Recorder A", "Disk full", "HDD (1)"},
        {"", "Fan error", "Fan (2)"},
        {"", "Disconnected", "Disconnected by the user."},
        {"Recorder B", "RAID degraded", "RAID array (0)"},
        {"Recorder A", "CPU usage stabilized (play all frames)", ""},
        {"Recorder A", "Alarm input", "Alarm input (4)"},
    };
    for (int row = 0; row < 6; ++row)
        for (int column = 1; column < 4; ++column)
            EXPECT_EQ(model->data(model->index(row, column)).toString().toStdString(), rows[row][column - 1])
                << "row " << row << " column " << column;
    if (CanGrabWindows())
        EXPECT_TRUE(SaveWindowShot(&view, QStringLiteral(CORVANE_LOG_SCREENSHOTS), QStringLiteral("system_log_english")));
    QCoreApplication::removeTranslator(&english);

    // The page searched today, from its first to its last millisecond.
    const auto calls = m_core->CallsOf("GetSystemLog");
    ASSERT_FALSE(calls.empty());
    // The cast is unchecked and relies on the call name, under which the core recorded the
    // request. The latest call is the one looked at.
    const auto request = std::static_pointer_cast<Corvane::Core::GetSystemLogRequest>(calls.back().request);
    const QDateTime midnight(QDate::currentDate(), QTime(0, 0));
    EXPECT_EQ(request->fromTime, midnight.toMSecsSinceEpoch());
    // Both ends of the range are inclusive, so the day ends one millisecond before the next
    // midnight. Adding a calendar day instead of 24 hours keeps this right on days when the clock
    // changes.
    EXPECT_EQ(request->toTime, midnight.addDays(1).toMSecsSinceEpoch() - 1);
    if (!CanGrabWindows())
        RunThisTestUnderXvfb("LogScreens.TheSystemLogShowsTheCataloguesWordsAndSearchesWholeDays");
}

// The log bar's calendar: today is the last day it offers; a range picked
// later day first sets both editors in order.
TEST_F(LogScreens, TheCalendarSetsBothDaysUpToToday)
{
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1240, 560);
    view.setSource(QUrl(QStringLiteral("qrc:/Setup/Log/AuditLogView.qml")));
    ASSERT_EQ(view.status(), QQuickView::Ready);
    view.show();
    // The clicks below go to positions in the window, so it has to be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The pop-up lies on the window's overlay, beside the page.
    const auto find = [&](const QString& name) { return FindQuickItem(&view, name); };
    const QDate today = QDate::currentDate();
    // Day cells are named by their date: 5 March 2024 is "corvaneCalendarDay_20240305". A null
    // result means that the months on show don't contain the day, which the steps below use to
    // decide whether to turn the page.
    const auto day = [&](const QDate& date) {
        return find(QStringLiteral("corvaneCalendarDay_") + date.toString(QStringLiteral("yyyyMMdd")));
    };
    // Waits until the item is visible and clicks its centre, converted from the item's to the
    // window's coordinates. A failed assertion ends this lambda, not the test that called it.
    const auto click = [&](QQuickItem* item) {
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(WaitForGui([&] { return item->isVisible(); }));
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier,
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    };
    const auto text = [&](const char* name) { return find(QLatin1String(name))->property("text").toString(); };

    click(find(QStringLiteral("logCalendarButton")));
    ASSERT_TRUE(WaitForGui([&] { return day(today) && day(today)->isVisible(); }));
    // On the last day of a month tomorrow may not be on the page shown, so the calendar is turned
    // forward once to find it.
    if (!day(today.addDays(1)))
        click(find(QStringLiteral("corvaneCalendarNextMonth")));
    ASSERT_NE(day(today.addDays(1)), nullptr);
    EXPECT_FALSE(day(today.addDays(1))->property("inRange").toBool());
    // Undoes that step where it has taken today out of view.
    if (!day(today))
        click(find(QStringLiteral("corvaneCalendarPrevMonth")));
    // The later day is picked first, so the calendar has to put the two in order itself.
    click(day(today));
    // Twenty days are fewer than any month has, so the day lies in this month or the one before.
    // The limit of two steps keeps a missing day from looping for ever.
    for (int back = 0; back < 2 && !day(today.addDays(-20)); ++back)
        click(find(QStringLiteral("corvaneCalendarPrevMonth")));
    click(day(today.addDays(-20)));
    // The second pick closes the calendar. Both a hidden pop-up and one that can no longer be
    // found count as closed.
    ASSERT_TRUE(WaitForGui([&] {
        QQuickItem* calendar = find(QStringLiteral("corvaneCalendar"));
        return !calendar || !calendar->isVisible();
    }));
    // The day picked second is the earlier one and must stand in the "from" editor.
    EXPECT_EQ(text("logFromDate"), today.addDays(-20).toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(text("logToDate"), today.toString(QStringLiteral("yyyy-MM-dd")));
}

// Each page shows the rows of the days chosen in its bar and no others:
// today's at first, then, after a range picked on the calendar and Search,
// the rows of those days (the stand-in core answers only the range asked).
TEST_F(LogScreens, EachPageShowsTheRowsOfTheChosenDays)
{
    const char* const documents[] = {"qrc:/Setup/Log/EventLogView.qml", "qrc:/Setup/Log/AuditLogView.qml",
                                     "qrc:/Setup/Log/SystemLogView.qml"};
    const QDate today = QDate::currentDate();
    for (const char* document : documents) {
        // Adds the page's document to every failure in this round, including those raised inside
        // the lambdas.
        SCOPED_TRACE(document);
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(1240, 560);
        view.setSource(QUrl(QString::fromLatin1(document)));
        ASSERT_EQ(view.status(), QQuickView::Ready);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        const auto find = [&](const QString& name) { return FindQuickItem(&view, name); };
        QQuickItem* table = find(QStringLiteral("logTable"));
        ASSERT_NE(table, nullptr);
        auto* model = qvariant_cast<QAbstractItemModel*>(table->property("model"));
        ASSERT_NE(model, nullptr);
        // Today's three rows, none of the days before.
        // (One answer fills the table: a wider range would show more at once.)
        EXPECT_TRUE(WaitForGui([&] { return model->rowCount() == 3; })) << model->rowCount();

        const auto day = [&](const QDate& date) {
            return find(QStringLiteral("corvaneCalendarDay_") + date.toString(QStringLiteral("yyyyMMdd")));
        };
        const auto click = [&](QQuickItem* item) {
            ASSERT_NE(item, nullptr);
            ASSERT_TRUE(WaitForGui([&] { return item->isVisible(); }));
            QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier,
                              item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        };
        // Turns back at most two months until the day is on the page. Five days back from today
        // reach no further than the month before, so that is enough.
        const auto pick = [&](const QDate& date) {
            for (int back = 0; back < 2 && !day(date); ++back)
                click(find(QStringLiteral("corvaneCalendarPrevMonth")));
            click(day(date));
        };
        // From five days back to two days back: the rows of those two days.
        click(find(QStringLiteral("logCalendarButton")));
        ASSERT_TRUE(WaitForGui([&] { return day(today) && day(today)->isVisible(); }));
        pick(today.addDays(-2));
        // The earlier day comes second, as the order of the picks must not matter.
        pick(today.addDays(-5));
        ASSERT_TRUE(WaitForGui([&] {
            QQuickItem* calendar = find(QStringLiteral("corvaneCalendar"));
            return !calendar || !calendar->isVisible();
        }));
        EXPECT_EQ(find(QStringLiteral("logFromDate"))->property("text").toString(),
                  today.addDays(-5).toString(QStringLiteral("yyyy-MM-dd")));
        EXPECT_EQ(find(QStringLiteral("logToDate"))->property("text").toString(),
                  today.addDays(-2).toString(QStringLiteral("yyyy-MM-dd")));
        // Picking days sets the editors; the new range is searched when this button is clicked.
        click(find(QStringLiteral("logSearchButton")));
        // Of the older records those two and five days back lie in the range, both of its end days
        // included. The one seven days back and today's three fall outside, which leaves two rows.
        EXPECT_TRUE(WaitForGui([&] { return model->rowCount() == 2; })) << model->rowCount();
        QQuickItem* count = find(QStringLiteral("logResultCount"));
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count->property("text").toString(), QStringLiteral("2 results"));
    }
}

// Takes one search window through its life: hidden at first, shown by the host's signal, switched
// between pages, maximised and restored, used for a search and closed. Each step starts from the
// state the one before it left.
TEST_F(LogScreens, SearchWindowOpensSwitchesPagesAndDrags)
{
    Corvane::Viewer::SearchParentWindow host(nullptr, nullptr);
    ASSERT_NE(host.engine(), nullptr);
    ASSERT_FALSE(host.engine()->rootObjects().isEmpty());
    QQuickWindow* window = nullptr;
    for (QObject* root : host.engine()->rootObjects())
        if (!window)
            window = root->findChild<QQuickWindow*>(QStringLiteral("eventSearchView"));
    ASSERT_NE(window, nullptr);
    // Building the host loads the window without showing it; the signal below does that.
    EXPECT_FALSE(window->isVisible());
    emit host.eventSearchView_SetVisible(true);
    ASSERT_TRUE(WaitForGui([&] { return window->isVisible(); }));
    // Under a display server the window is mapped, placed and sized later;
    // clicks go to where its items are then.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->minimumSize(), QSize(1220, 660));
    EXPECT_EQ(window->title(), QStringLiteral("Event Search"));

    // The menu offers three pages; the text page comes only by number.
    QQuickItem* title = FindQuickItem(window->contentItem(), QStringLiteral("eventSearchTitle"));
    ASSERT_NE(title, nullptr);
    emit host.eventSearchView_SetSearchMenu(3);
    // Checked without waiting: the signal's handler runs within the emit, so the title has already
    // changed.
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Text search"));
    // A function written in QML takes its untyped arguments as QVariant, so the number has to be
    // passed as one for the call to be found.
    QMetaObject::invokeMethod(window, "setSearchMenu", Q_ARG(QVariant, 0));
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Event Search"));
    QQuickItem* menuButton = FindQuickItem(window->contentItem(), QStringLiteral("eventSearchMenuButton"));
    ASSERT_NE(menuButton, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      menuButton->mapToScene(QPointF(menuButton->width() / 2, menuButton->height() / 2)).toPoint());
    // A pop-up is a plain object and not an item, so it is found by findChild. The search for its
    // entries then starts from its content item.
    QObject* popup = window->findChild<QObject*>(QStringLiteral("contentSelectPopup"));
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(WaitForGui([&] { return popup->property("opened").toBool(); }));
    QQuickItem* menuItems = popup->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(menuItems, nullptr);
    // Page 3, reached by number above, must have no entry of its own in the menu.
    EXPECT_EQ(FindQuickItem(menuItems, QStringLiteral("contentSelectEntry_3")), nullptr);
    QQuickItem* entry = FindQuickItem(menuItems, QStringLiteral("contentSelectEntry_2"));
    ASSERT_NE(entry, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      entry->mapToScene(QPointF(entry->width() / 2, entry->height() / 2)).toPoint());
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Smart search"));
    // Back to the first page, whose result view the search at the end needs.
    QMetaObject::invokeMethod(window, "setSearchMenu", Q_ARG(QVariant, 0));

    // A double click on the title bar maximises and restores: on the laid-out
    // window, with the page menu gone.
    ASSERT_TRUE(WaitForGui([&] { return !popup->property("visible").toBool(); }));
    // Item positions are settled once the window has been laid out, and the point computed below
    // depends on them.
    ASSERT_TRUE(WaitForPolished(window));
    QQuickItem* drag = FindQuickItem(window->contentItem(), QStringLiteral("eventSearchTitleDrag"));
    ASSERT_NE(drag, nullptr);
    // Halfway across the bar and 20 pixels below its top edge. The same point serves both double
    // clicks.
    const QPoint inBar = drag->mapToScene(QPointF(drag->width() / 2, 20)).toPoint();
    // Under a display server the window's state comes back from it later.
    const auto stateIs = [&](const char* state) {
        return WaitForGui([&] { return window->property("windowState").toString() == QLatin1String(state); });
    };
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, inBar);
    EXPECT_TRUE(stateIs("maximized")) << window->property("windowState").toString().toStdString() << " after a double click at "
                                      << inBar.x() << "," << inBar.y() << " of a " << window->width() << "x"
                                      << window->height() << " window";
    // Sent after the wait for "maximized", so the two double clicks are not taken in the same
    // state.
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, inBar);
    EXPECT_TRUE(stateIs("normal")) << window->property("windowState").toString().toStdString();

    // The event search page searches both recorders and shows what they found.
    m_core->SetAnswer("DeviceEventSearch", [](const std::shared_ptr<RequestBase>& base) {
        auto request = std::dynamic_pointer_cast<Corvane::Device::DeviceEventSearchRequest>(base);
        auto response = std::make_shared<Corvane::Device::DeviceEventSearchResponse>();
        // One result for each channel asked for, so the number of rows tells how many channels the
        // page really searched.
        for (const std::string& channel : request->channelIDList) {
            Corvane::Device::EventSearchResult result;
            // An hour after the start of the asked range and five seconds long, which lies well
            // inside the day searched below.
            result.startTime = request->fromDate + 3600000;
            result.endTime = result.startTime + 5000;
            result.channelId = channel;
            result.eventType = "MotionDetection";
            response->results.push_back(result);
        }
        return response;
    });
    QQuickItem* result = FindQuickItem(window->contentItem(), QStringLiteral("eventSearchResultView"));
    ASSERT_NE(result, nullptr);
    // Each entry joins a device and a channel ID by "_": "d1_2" is channel 2 of "d1". The three
    // stand for all channels in the cache.
    const QStringList channels{"d1_1", "d1_2", "d2_1"};
    // The arguments are matched by type, so the lists too are wrapped in a QVariant. The range is
    // the last 24 hours.
    QMetaObject::invokeMethod(result, "search", Q_ARG(QVariant, QDateTime::currentDateTime().addDays(-1)),
                              Q_ARG(QVariant, QDateTime::currentDateTime()), Q_ARG(QVariant, false),
                              Q_ARG(QVariant, QVariant(channels)), Q_ARG(QVariant, true),
                              Q_ARG(QVariant, QStringList{}));
    auto* model = qvariant_cast<QAbstractItemModel*>(result->property("tableModel"));
    ASSERT_NE(model, nullptr);
    // Two channels of "d1" and one of "d2" with a result each make three rows, so both recorders
    // have answered.
    ASSERT_TRUE(WaitForGui([&] { return model->rowCount() == 3; }));
    if (CanGrabWindows()) {
        EXPECT_TRUE(SaveWindowShot(window, QStringLiteral(CORVANE_LOG_SCREENSHOTS), QStringLiteral("event_search")));
    }
    // The host's closing signal must hide the window, which is waited for before the host is
    // destroyed.
    emit host.closeAll();
    ASSERT_TRUE(WaitForGui([&] { return !window->isVisible(); }));
    if (!CanGrabWindows())
        RunThisTestUnderXvfb("LogScreens.SearchWindowOpensSwitchesPagesAndDrags");
}

} // namespace
