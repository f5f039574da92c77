// The text, smart and event search pages in the search window, loaded as
// the viewer loads them. Their models answer through a bridge over the
// stand-in core, whose recorders have tills of their own (one in EUC-KR).
// Screenshots are saved under Xvfb.

#include "LogTestFixture.h"

#include <CorvaneStyleRegistration.h>
#include <EventLogViewModel.h>
#include <FilterTreeRegistration.h>
#include <LogTableTypes.h>
#include <BookmarkModel.h>
#include <LogRegistration.h>
#include <MediaControllerRegistration.h>
#include <BestShotItemModel.h>
#include <BestShotListModel.h>
#include <ObjectSearchRegistration.h>
#include <ObjectSearchViewModel.h>
#include <ResourceTreeRegistration.h>
#include <SearchParentWindow.h>
#include <SearchRegistration.h>
#include <SetupTreeRegistration.h>
#include <SmartSearchViewModel.h>
#include <TextItemViewModel.h>
#include <TextSearchViewModel.h>
#include <ViewerRegistration.h>
#include <ViewingGridRegistration.h>
#include <WindowObjectRegistry.h>

#include <Requests/DeviceBookmarkRequests.h>
#include <Requests/DeviceSearchRequests.h>
#include <Responses/DeviceSearchResponses.h>

#include <QuickScreens.h>

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QPointF>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTest>
#include <QVariant>
#include <QtQml>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace LogTest;

namespace {

using CorvaneTest::CanGrabWindows;
using CorvaneTest::FindQuickItem;
using CorvaneTest::RunThisTestUnderXvfb;
using CorvaneTest::SaveWindowShot;
using CorvaneTest::WaitForGui;

// Not owned: SetUp points it at the fixture's bridge and TearDown clears it. QML creates its
// models itself and can pass no bridge to them, so a global is how they get one. It must be set
// before a window is loaded, as the models read it once, while they are constructed.
QCoreServiceManager* g_bridge = nullptr;

// The pages' models, made by QML, on the test's bridge.
template <class Model>
class OnTestBridge : public Model
{
public:
    // QML needs a type it can construct without arguments, which the default parent allows. The
    // bridge is looked up at each construction and not at registration, so types registered once
    // for the whole process still land on the bridge of the test now running.
    explicit OnTestBridge(QObject* parent = nullptr)
        : Model(g_bridge, parent)
    {
    }
};

// Builds one row of a recorder's answer in the recorder's own terms: the text as raw bytes in the
// till's character set, the channels as a comma-separated list counted from 0, and the time as
// seconds since 1970 in decimal. Turning these into what the operator reads is the job of the code
// under test.
Corvane::Device::TextSearchResult Receipt(const std::string& device, const std::string& text, const std::string& channels,
                                 const std::string& playTime)
{
    Corvane::Device::TextSearchResult row;
    row.deviceID = device;
    row.textData = text;
    row.channelIDList = channels;
    row.playTime = playTime;
    return row;
}

// Where a table at the window's default size cuts a column: each header
// must end inside the table, each named cell's text must show whole.
std::string CutColumns(QQuickItem* table, int columns, const QStringList& cells)
{
    // Collects every problem rather than stopping at the first. An empty string means that nothing
    // is cut, so callers can wait for empty() and print the same text when the wait fails.
    std::string cut;
    if (!table)
        return "no table";
    // A missing header is reported and skipped, because the lines after it use the pointer.
    for (int column = 0; column < columns; ++column) {
        QQuickItem* header = FindQuickItem(table, QStringLiteral("tableHeader_%1").arg(column));
        if (!header) {
            cut += " header " + std::to_string(column) + " missing;";
            continue;
        }
        // The right edge is mapped into the table's coordinates, as a header's own x is relative
        // to its parent. One pixel is allowed for rounding: in a table 600 wide, an edge at 600.8
        // passes and one at 602 is reported. Headers of zero width take no room and are let
        // through.
        const qreal right = header->mapToItem(table, QPointF(header->width(), 0)).x();
        if (header->width() > 0 && right > table->width() + 1)
            cut += " header " + std::to_string(column) + " ends at " + std::to_string(int(right)) + " of "
                   + std::to_string(int(table->width())) + ";";
    }
    // The Text item itself says whether it was elided. The message sets its actual width against
    // implicitWidth, the room the whole text would need, so a failure shows how many pixels are
    // short. A cell that can't be found counts as a failure too.
    for (const QString& name : cells) {
        QQuickItem* cell = FindQuickItem(table, name);
        if (!cell)
            cut += " " + name.toStdString() + " missing;";
        else if (cell->property("truncated").toBool())
            cut += " " + name.toStdString() + " elided (" + cell->property("text").toString().toStdString() + ", "
                   + std::to_string(int(cell->width())) + " of " + std::to_string(int(cell->implicitWidth()))
                   + " px);";
    }
    return cut;
}

// Shared set-up of the page tests. It registers the QML types, gives the core its answers about
// tills and receipts, and keeps g_bridge valid for the length of one test. A test adds further
// answers itself, before it triggers the search that needs them.
class SearchScreens : public LogFixture
{
protected:
    void SetUp() override
    {
        LogFixture::SetUp();
        // Taken anew for each test and outside the guard below, since the registered types outlive
        // the fixture while the bridge belongs to it.
        g_bridge = m_bridge.get();
        // QML registrations hold for the whole process, so the first test to run makes them for
        // the later ones too.
        static bool registered = false;
        if (!registered) {
            registered = true;
            Corvane::Viewer::registerViewerTypes();
            Corvane::Viewer::RegisterCorvaneStyle();
            Corvane::Viewer::RegisterSetupTreeTypes();
            Corvane::Viewer::RegisterFilterTreeTypes();
            registerResourceTreeTypes();
            Corvane::Viewer::RegisterLogViews();
            Corvane::Viewer::RegisterSearchViews();
            Corvane::Media::RegisterMediaControllerTypes();
            Corvane::Media::RegisterViewingGridTypes();
            qRegisterMetaType<QSet<QString>>("QSet<QString>");
            Corvane::Viewer::RegisterLogTableMetaTypes();
            // The class made is the wrapper, but the module and type names are those the pages
            // import, so the QML needs no change. The wrapper derives from the model, which is why
            // the tests can cast a page's tableModel to the plain model type.
            qmlRegisterType<OnTestBridge<EventLogViewModel>>("Corvane.EventLogViewModel", 1, 0, "EventLogViewModel");
            qmlRegisterType<OnTestBridge<TextSearchViewModel>>("Corvane.TextSearchViewModel", 1, 0,
                                                               "TextSearchViewModel");
            qRegisterMetaType<TextItemViewModel*>("TextItemViewModel*");
        }
        // d1: an EUC-KR till; d2: a UTF-8 one.
        m_core->SetAnswer("DeviceTextPosConf", [](const std::shared_ptr<RequestBase>& request) {
            auto response = std::make_shared<Corvane::Device::DeviceTextPosConfResponse>();
            // Both tills carry the ID "1", so only the recorder's ID tells them apart. A mix-up of
            // the two would show as a wrong till name or as text decoded with the wrong character
            // set.
            if (std::static_pointer_cast<Corvane::Device::DeviceRequestBase>(request)->deviceID == "d1")
                response->posConfList = {Corvane::Device::TextSearchItem{"1", "Front till", true, "EUC-KR", "0"}};
            else
                response->posConfList = {Corvane::Device::TextSearchItem{"1", "Bar till", true, "UTF-8", "0"}};
            return response;
        });
        m_core->SetAnswer("DeviceTextSearch", [](const std::shared_ptr<RequestBase>& request) {
            const auto& search = static_cast<const Corvane::Device::DeviceTextSearchRequest&>(*request);
            auto response = std::make_shared<Corvane::Device::DeviceTextSearchResultResponse>();
            if (search.deviceID == "d1") {
                // "영수증 1200" (receipt) and "커피 2" (coffee) in EUC-KR.
                response->results = {
                    Receipt("d1", "\xbf\xb5\xbc\xf6\xc1\xf5 1200\nTOTAL 1200", "1", "1714557600"),
                    Receipt("d1", "\xc4\xbf\xc7\xc7 2\nCASH", "0,1", "1714557660")};
            }
            response->totalResultsFound = static_cast<int>(response->results.size());
            return response;
        });
    }
    void TearDown() override
    {
        // The factories a test registers capture its local variables by reference, and those are
        // gone by now. The registry is emptied so that the next test's window can't reach them.
        Corvane::Viewer::WindowObjectRegistry::clear();
        // Cleared before the base class takes its own things down, so that the global doesn't
        // outlast the bridge it points to.
        g_bridge = nullptr;
        LogFixture::TearDown();
    }
};

TEST_F(SearchScreens, TextSearchPageShowsReceiptsAsTilesAndAsAList)
{
    Corvane::Viewer::SearchParentWindow host(nullptr, nullptr);
    QQuickWindow* window = nullptr;
    // The search window is a named child of a root object, so each root is searched and the first
    // match is kept.
    for (QObject* root : host.engine()->rootObjects()) {
        if (!window)
            window = root->findChild<QQuickWindow*>(QStringLiteral("eventSearchView"));
    }
    ASSERT_NE(window, nullptr);
    // The test drives the window through the host's signals. Menu 3 brings up the text page; the
    // tests below use 2 for the smart page and 1 for the object page.
    emit host.eventSearchView_SetVisible(true);
    emit host.eventSearchView_SetSearchMenu(3);
    ASSERT_TRUE(WaitForGui([&] { return FindQuickItem(window, QStringLiteral("textSearchContentView")) != nullptr; }));
    QQuickItem* page = FindQuickItem(window, QStringLiteral("textSearchContentView"));
    ASSERT_TRUE(WaitForGui([&] { return page->isVisible(); }));
    // The cast gives null if the page holds another type of model, which the check below turns
    // into a clean failure instead of a crash.
    auto* model = qvariant_cast<TextSearchViewModel*>(page->property("tableModel"));
    ASSERT_NE(model, nullptr);
    // Each recorder is asked for its own tills once.
    ASSERT_TRUE(WaitForGui([&] { return !model->posConfList("d1").empty() && !model->posConfList("d2").empty(); }));
    // One request for each of the two recorders. The count is read only after both lists have
    // arrived, so a request still on its way can't be overlooked.
    EXPECT_EQ(m_core->CallsOf("DeviceTextPosConf").size(), 2u);

    QQuickItem* filter = FindQuickItem(window, QStringLiteral("textSearchFilterView"));
    ASSERT_NE(filter, nullptr);
    // A function written in QML takes its arguments as QVariant, hence the wrapping. If no
    // function fits the name and arguments, the call is simply not made, and the failure shows
    // only at the wait below.
    QMetaObject::invokeMethod(filter, "setKeyword", Q_ARG(QVariant, QStringLiteral("1200")));
    QMetaObject::invokeMethod(filter, "search");
    // Both conditions are needed. The two rows come from d1 alone and may be there while d2 is
    // still being asked; searching() covers the recorder that adds no rows.
    ASSERT_TRUE(WaitForGui([&] { return model->rowCount() == 2 && !model->searching(); }));
    // Both recorders were searched for their own till, the keyword as typed.
    const auto searches = m_core->CallsOf("DeviceTextSearch");
    ASSERT_EQ(searches.size(), 2u);
    for (const auto& call : searches)
        EXPECT_EQ(std::static_pointer_cast<Corvane::Device::DeviceTextSearchRequest>(call.request)->keyword, "1200");
    // Newest first: the coffee receipt a minute after the first one.
    EXPECT_EQ(model->data(model->index(1, 0), TextSearchViewModel::TextDataIdRole).toString(),
              QString::fromUtf8("\xec\x98\x81\xec\x88\x98\xec\xa6\x9d 1200\nTOTAL 1200"));
    EXPECT_EQ(model->data(model->index(0, 0), TextSearchViewModel::TextDataIdRole).toString(),
              QString::fromUtf8("\xec\xbb\xa4\xed\x94\xbc 2\nCASH"));

    // The tiles show the receipts, decoded, as plain text.
    ASSERT_TRUE(WaitForGui([&] { return FindQuickItem(window, QStringLiteral("textItem_1")) != nullptr; }));
    // The text item is looked up inside tile 1, because its name is the same in each tile and a
    // search from the window could return another receipt's text.
    QQuickItem* tile = FindQuickItem(FindQuickItem(window, QStringLiteral("textItem_1")), QStringLiteral("textItemText"));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->property("text").toString(), QString::fromUtf8("\xec\x98\x81\xec\x88\x98\xec\xa6\x9d 1200\nTOTAL 1200"));
    // Receipt text comes from outside the viewer. With a fixed plain format, characters such as
    // angle brackets are shown as they are and not read as markup.
    EXPECT_EQ(tile->property("textFormat").toInt(), int(Qt::PlainText));
    if (CanGrabWindows()) {
        EXPECT_TRUE(SaveWindowShot(window, QStringLiteral(CORVANE_SEARCH_SCREENSHOTS), QStringLiteral("text_search_tiles")));
    }

    // "View list": the table with the recorder, till and channels.
    window->setProperty("textView", 1);
    QQuickItem* list = FindQuickItem(window, QStringLiteral("textSearchResultView"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(WaitForGui([&] { return list->isVisible(); }));
    // Cell names give the row, then the column. Row 1, column 4 is the furthest cell read below,
    // so it is waited for before the cells are used without null checks.
    ASSERT_TRUE(WaitForGui([&] { return FindQuickItem(window, QStringLiteral("textSearchCell_1_4")) != nullptr; }));
    // Row 0 is the coffee receipt, the newer one, so its channels are the "0,1" sent by the device
    // and row 1's are the "1".
    EXPECT_EQ(FindQuickItem(window, QStringLiteral("textSearchCell_0_2"))->property("text").toString(),
              QStringLiteral("Recorder A"));
    EXPECT_EQ(FindQuickItem(window, QStringLiteral("textSearchCell_0_3"))->property("text").toString(),
              QStringLiteral("Front till"));
    // Channels as the operator counts them: the device's "0,1" and "1".
    EXPECT_EQ(FindQuickItem(window, QStringLiteral("textSearchCell_0_4"))->property("text").toString(),
              QStringLiteral("1,2"));
    EXPECT_EQ(FindQuickItem(window, QStringLiteral("textSearchCell_1_4"))->property("text").toString(),
              QStringLiteral("2"));
    EXPECT_EQ(FindQuickItem(window, QStringLiteral("textSearchResultCount"))->property("text").toString(),
              QStringLiteral("2 results"));
    // The list shows the playback area above the till's live text.
    QQuickItem* side = FindQuickItem(window, QStringLiteral("textSearchSide"));
    ASSERT_NE(side, nullptr);
    // Waited for at its final width, because the table beside it is measured next and gets only
    // the room that this pane leaves.
    EXPECT_TRUE(WaitForGui([&] { return side->width() == 300; }));
    // Beside it the list shows every column, the times whole.
    QQuickItem* textTable = FindQuickItem(list, QStringLiteral("textSearchTable"));
    const QStringList times{QStringLiteral("textSearchCell_0_1"), QStringLiteral("textSearchCell_1_1")};
    // The second call runs only if the check fails. It measures again, so the message describes
    // the table as it stands after the wait has run out.
    EXPECT_TRUE(WaitForGui([&] { return CutColumns(textTable, 6, times).empty(); })) << CutColumns(textTable, 6, times);
    if (CanGrabWindows()) {
        EXPECT_TRUE(SaveWindowShot(window, QStringLiteral(CORVANE_SEARCH_SCREENSHOTS), QStringLiteral("text_search_list")));
    }
    emit host.closeAll();
    // The test ends only once the window is hidden, so the close has been handled while the host,
    // the models and the bridge still exist.
    ASSERT_TRUE(WaitForGui([&] { return !window->isVisible(); }));
    // Where windows can't be grabbed, the checks above have run without pictures, and the test is
    // run again under Xvfb for them. The string must match the suite and test name exactly, so
    // rename both together.
    if (!CanGrabWindows())
        RunThisTestUnderXvfb("SearchScreens.TextSearchPageShowsReceiptsAsTilesAndAsAList");
}

TEST_F(SearchScreens, SmartSearchPageSearchesWhatIsDrawnOnTheTile)
{
    // Channel 2 of d1 offers smart search; its search finds three hits.
    auto event = std::make_shared<FullInfoEvent>();
    // The devices are described anew, because smart search depends on a flag of the channel. The
    // loop sets it on the channels of d1, while d2 keeps what MakeDevice gave it. The database is
    // updated before the window is made, so the pages start with these devices.
    event->devices["d1"] = MakeDevice("d1", "Recorder A", {{"1", "Lobby"}, {"2", "Yard"}});
    for (auto& entry : event->devices["d1"].channels)
        entry.second.supportSmartSearch = true;
    event->devices["d2"] = MakeDevice("d2", "Recorder B", {{"1", "Gate"}});
    m_bridge->DB()->UpdateByEvent(event);
    m_core->SetAnswer("DeviceSmartSearch", [](const std::shared_ptr<RequestBase>& request) {
        const auto& search = static_cast<const Corvane::Device::DeviceSmartSearchRequest&>(*request);
        auto response = std::make_shared<Corvane::Device::DeviceSmartSearchResponse>();
        for (int i = 0; i < 3; ++i) {
            Corvane::Device::SmartSearchResult hit;
            // The hits are built from the request: its channel, and times one, two and three
            // minutes after its start. For a search from 10:00 they fall at 10:01, 10:02 and
            // 10:03, with the types 0, 1 and 2.
            hit.channelId = search.channelId;
            hit.eventTime = search.fromDate + (i + 1) * 60000;
            hit.eventType = i; // motion, entering, exiting
            response->results.push_back(hit);
        }
        return response;
    });
    SmartSearchViewModel* searchModel = nullptr;
    // Must be registered before the host is constructed, as loading the window is what asks for
    // the model. The factory also leaves the pointer in searchModel, which lets the test look at
    // the very object the page uses.
    Corvane::Viewer::WindowObjectRegistry::registerShared(QStringLiteral("smartSearchViewModel"), [&]() -> QObject* {
        searchModel = new SmartSearchViewModel(g_bridge);
        return searchModel;
    });
    // Declared before the host on purpose. Locals are destroyed in reverse order, so the host and
    // its QML go first and the model they are bound to goes after them. It can only be filled once
    // the host exists, since the model is made while the window loads.
    std::unique_ptr<SmartSearchViewModel> owner;
    Corvane::Viewer::SearchParentWindow host(nullptr, nullptr);
    owner.reset(searchModel);
    ASSERT_NE(searchModel, nullptr);
    QQuickWindow* window = nullptr;
    for (QObject* root : host.engine()->rootObjects()) {
        if (!window)
            window = root->findChild<QQuickWindow*>(QStringLiteral("eventSearchView"));
    }
    ASSERT_NE(window, nullptr);
    emit host.eventSearchView_SetVisible(true);
    emit host.eventSearchView_SetSearchMenu(2);
    ASSERT_TRUE(WaitForGui([&] { return FindQuickItem(window, QStringLiteral("smartSearchContentView")) != nullptr; }));
    QQuickItem* page = FindQuickItem(window, QStringLiteral("smartSearchContentView"));
    auto* grid = qvariant_cast<QQuickItem*>(page->property("grid"));
    ASSERT_NE(grid, nullptr);
    // Opens channel 2 of d1 in the grid. The drawing controls looked for next appear only when
    // there is a tile, and the request checked later must carry this channel.
    QMetaObject::invokeMethod(grid, "checkNewVideoChannel", Q_ARG(QVariant, QStringLiteral("d1")),
                              Q_ARG(QVariant, QStringLiteral("2")), Q_ARG(QVariant, false), Q_ARG(QVariant, 0),
                              Q_ARG(QVariant, -1), Q_ARG(QVariant, true), Q_ARG(QVariant, 0), Q_ARG(QVariant, false));
    ASSERT_TRUE(WaitForGui([&] { return FindQuickItem(window, QStringLiteral("smartSearchDrawingControls")) != nullptr; }));
    QQuickItem* controls = FindQuickItem(window, QStringLiteral("smartSearchDrawingControls"));
    auto* drawing = qvariant_cast<QObject*>(controls->property("drawing"));
    ASSERT_NE(drawing, nullptr);
    // The tile's size at the time of drawing. It turns fractions into the pixels that addPoint
    // takes, and serves again further down to show that the tile has grown.
    const qreal w = controls->width(), h = controls->height();
    // Guards against a tile that isn't laid out yet: with a width near zero, all the points would
    // fall on one another.
    ASSERT_GT(w, 50);
    // An area of interest in the middle (Motion and Exit) and a line.
    drawing->setProperty("drawMode", 2);
    // The corners of a square in the middle, given in pixels together with the size they refer to.
    // On a tile 400 wide, 0.3 and 0.7 become 120 and 280.
    for (const QPointF& p : {QPointF(0.3, 0.3), QPointF(0.7, 0.3), QPointF(0.7, 0.7), QPointF(0.3, 0.7)})
        QMetaObject::invokeMethod(drawing, "addPoint", Q_ARG(qreal, p.x() * w), Q_ARG(qreal, p.y() * h),
                                  Q_ARG(qreal, w), Q_ARG(qreal, h));
    // Switches type 2 on for shape 0, the area. Type 0 is never set here, yet the request is
    // expected to hold 0 and 2, so a new area has to start with motion.
    QMetaObject::invokeMethod(drawing, "toggleEventType", Q_ARG(int, 0), Q_ARG(int, 2));
    drawing->setProperty("drawMode", 1);
    QMetaObject::invokeMethod(drawing, "addPoint", Q_ARG(qreal, 0.1 * w), Q_ARG(qreal, 0.9 * h), Q_ARG(qreal, w),
                              Q_ARG(qreal, h));
    QMetaObject::invokeMethod(drawing, "addPoint", Q_ARG(qreal, 0.9 * w), Q_ARG(qreal, 0.8 * h), Q_ARG(qreal, w),
                              Q_ARG(qreal, h));
    // The line is addressed as 1, after the area at 0, in the order they were drawn. The 2 given
    // here must come back as the eventType of the line in the request.
    QMetaObject::invokeMethod(drawing, "setLineDirection", Q_ARG(int, 1), Q_ARG(int, 2));

    // 10:00 to 10:30 today marked on the page's timeline, then the tile's
    // search button.
    auto* controller = qvariant_cast<QQuickItem*>(page->property("mediaController"));
    ASSERT_NE(controller, nullptr);
    const QDateTime from(QDate::currentDate(), QTime(10, 0));
    // QML numbers are doubles. Milliseconds since 1970 are far below 2^53, so they pass through
    // without loss and the request can be compared for exact equality.
    controller->setProperty("selectionStartTime", double(from.toMSecsSinceEpoch()));
    controller->setProperty("selectionEndTime", double(from.addSecs(1800).toMSecsSinceEpoch()));
    QQuickItem* button = FindQuickItem(window, QStringLiteral("smartSearchRequestButton"));
    ASSERT_NE(button, nullptr);
    // Emits the button's signal directly, so this step doesn't depend on where the button lies in
    // the window.
    QMetaObject::invokeMethod(button, "clicked");
    ASSERT_TRUE(WaitForGui([&] { return searchModel->totalCount() == 3; }));
    const auto calls = m_core->CallsOf("DeviceSmartSearch");
    // Exactly one request is expected, though two recorders are known: only the channel on the
    // tile is searched. The size is asserted because the next line uses the first entry.
    ASSERT_EQ(calls.size(), 1u);
    const auto& sent = static_cast<const Corvane::Device::DeviceSmartSearchRequest&>(*calls[0].request);
    EXPECT_EQ(sent.channelId, "2");
    EXPECT_EQ(sent.fromDate, from.toMSecsSinceEpoch());
    EXPECT_EQ(sent.toDate, from.addSecs(1800).toMSecsSinceEpoch());
    ASSERT_EQ(sent.areas.size(), 1u);
    EXPECT_EQ(sent.areas[0].eventTypes, (std::vector<std::int32_t>{0, 2}));
    ASSERT_EQ(sent.lines.size(), 1u);
    EXPECT_EQ(sent.lines[0].eventType, 2);
    // The hits are handed to the timeline, which marks them.
    auto* marks = qvariant_cast<QObject*>(controller->property("smartSearchGraphModel"));
    ASSERT_NE(marks, nullptr);
    EXPECT_TRUE(WaitForGui([&] { return marks->property("graphDataCount").toInt() > 0; }));

    // The type filter keeps the entering hit only.
    QMetaObject::invokeMethod(searchModel, "filter", Q_ARG(QStringList, QStringList{QStringLiteral("Entering")}));
    EXPECT_EQ(searchModel->totalCount(), 1);
    // An empty list lifts the filter. Without this the table would keep a single row, and the wait
    // for a cell in row 2 below would fail.
    QMetaObject::invokeMethod(searchModel, "filter", Q_ARG(QStringList, QStringList{}));
    QQuickItem* resultView = FindQuickItem(window, QStringLiteral("smartSearchResultView"));
    ASSERT_NE(resultView, nullptr);
    EXPECT_TRUE(WaitForGui([&] { return resultView->width() >= 400; }));
    // The one tile fills the grid, its drawing scaled with it.
    QMetaObject::invokeMethod(grid, "setAutoFit");
    // Compared with the width measured while drawing: the controls must become more than twice as
    // wide.
    EXPECT_TRUE(WaitForGui([&] { return controls->width() > 2 * w; }));
    // The last row is waited for, so that the cell of row 0 can be used without a null check.
    ASSERT_TRUE(WaitForGui([&] { return FindQuickItem(window, QStringLiteral("smartSearchCell_2_1")) != nullptr; }));
    EXPECT_EQ(FindQuickItem(window, QStringLiteral("smartSearchCell_0_1"))->property("text").toString(),
              QStringLiteral("Motion detection"));
    QQuickItem* message = FindQuickItem(window, QStringLiteral("smartSearchMessage"));
    // A message may lie over the page and would spoil the picture. It needn't be there at all, so
    // its absence is no failure.
    if (message && message->isVisible())
        QMetaObject::invokeMethod(message, "close");
    if (CanGrabWindows()) {
        EXPECT_TRUE(SaveWindowShot(window, QStringLiteral(CORVANE_SEARCH_SCREENSHOTS), QStringLiteral("smart_search")));
    }
    emit host.closeAll();
    ASSERT_TRUE(WaitForGui([&] { return !window->isVisible(); }));
    if (!CanGrabWindows())
        RunThisTestUnderXvfb("SearchScreens.SmartSearchPageSearchesWhatIsDrawnOnTheTile");
}

// A result's bookmark button opens the result's channel in the page's own
// playback area, at the event, and the media controller's editor on a new
// bookmark of the event.
TEST_F(SearchScreens, EventSearchBookmarkOpensTheEventInThePlaybackArea)
{
    m_core->SetAnswer("DeviceEventSearch", [](const std::shared_ptr<RequestBase>& base) {
        auto request = std::dynamic_pointer_cast<Corvane::Device::DeviceEventSearchRequest>(base);
        auto response = std::make_shared<Corvane::Device::DeviceEventSearchResponse>();
        Corvane::Device::EventSearchResult result;
        // Placed one hour after the start of the search, so it lies within the day that is
        // searched. The test works out the same instant as eventTime and follows it into the
        // player and the bookmark, along with the end five seconds later and the overlapped ID 2.
        result.startTime = request->fromDate + 3600000;
        result.endTime = result.startTime + 5000;
        result.channelId = "1";
        result.overlappedId = 2;
        result.eventType = "MotionDetection";
        response->results.push_back(result);
        return response;
    });
    Corvane::Viewer::SearchParentWindow host(nullptr, nullptr);
    QQuickWindow* window = nullptr;
    for (QObject* root : host.engine()->rootObjects()) {
        if (!window)
            window = root->findChild<QQuickWindow*>(QStringLiteral("eventSearchView"));
    }
    ASSERT_NE(window, nullptr);
    emit host.eventSearchView_SetVisible(true);
    ASSERT_TRUE(WaitForGui([&] { return window->isVisible(); }));
    QQuickItem* playback = FindQuickItem(window, QStringLiteral("eventSearchPlaybackView"));
    ASSERT_NE(playback, nullptr);
    // The playback area takes no width until something is opened in it, which gives the later
    // check for 220 pixels its meaning.
    EXPECT_EQ(playback->width(), 0) << "nothing plays yet";
    QQuickItem* result = FindQuickItem(window, QStringLiteral("eventSearchResultView"));
    ASSERT_NE(result, nullptr);
    // Kept in a variable, because the event's expected time is derived from it. A second call to
    // currentDateTime() would differ by some milliseconds.
    const QDateTime from = QDateTime::currentDateTime().addDays(-1);
    // "d1_1" joins the recorder's ID and the channel's ID. The six arguments are wrapped in
    // QVariant, as the QML function expects.
    QMetaObject::invokeMethod(result, "search", Q_ARG(QVariant, from), Q_ARG(QVariant, QDateTime::currentDateTime()),
                              Q_ARG(QVariant, false), Q_ARG(QVariant, QVariant(QStringList{"d1_1"})),
                              Q_ARG(QVariant, true), Q_ARG(QVariant, QStringList{}));
    auto* model = qvariant_cast<QAbstractItemModel*>(result->property("tableModel"));
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(WaitForGui([&] { return model->rowCount() == 1; }));
    const qint64 eventTime = from.toMSecsSinceEpoch() + 3600000;
    // The recorder's events are its channels': the column says so.
    QQuickItem* header = FindQuickItem(result, QStringLiteral("tableHeader_2"));
    ASSERT_NE(header, nullptr);
    // value(0) gives null on an empty list, where indexing would be invalid, so a header without
    // children fails at the check below.
    QQuickItem* label = header->childItems().value(0);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->property("text").toString(), QStringLiteral("Channel Name"));
    EXPECT_EQ(model->data(model->index(0, 2)).toString(), QStringLiteral("Lobby"));

    ASSERT_TRUE(WaitForGui([&] { return FindQuickItem(window, QStringLiteral("eventBookmarkButton_0")) != nullptr; }));
    QQuickItem* button = FindQuickItem(window, QStringLiteral("eventBookmarkButton_0"));
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("\u2606")) << "not bookmarked";
    // A real click at the middle of the button, in scene coordinates. Unlike calling the signal,
    // it goes through the window's hit testing, so it fails if another item covers the button or
    // the button is out of view.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());

    // The channel opens in the playback area at the event, on its recording.
    ASSERT_TRUE(WaitForGui([&] { return playback->property("itemCount").toInt() == 1; }));
    EXPECT_TRUE(WaitForGui([&] { return playback->width() >= 220; })) << playback->width();
    // Beside it, at the window's default size, the table shows every column
    // and the event's time range whole.
    QQuickItem* eventTable = FindQuickItem(result, QStringLiteral("logTable"));
    EXPECT_TRUE(WaitForGui([&] { return CutColumns(eventTable, 5, {QStringLiteral("logCell_0_1")}).empty(); }))
        << CutColumns(eventTable, 5, {QStringLiteral("logCell_0_1")}) << " at " << window->width() << "x"
        << window->height();
    auto* grid = qvariant_cast<QQuickItem*>(playback->property("grid"));
    ASSERT_NE(grid, nullptr);
    // The player's parameters are reached step by step, from the grid to its focused tile, to the
    // player, to the media parameters. Each link is asserted because the next one reads a property
    // through it.
    auto* tile = qvariant_cast<QObject*>(grid->property("focusedItem"));
    ASSERT_NE(tile, nullptr);
    auto* player = qvariant_cast<QObject*>(tile->property("player"));
    ASSERT_NE(player, nullptr);
    auto* param = qvariant_cast<QObject*>(player->property("mediaParam"));
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(param->property("deviceId").toString(), QStringLiteral("d1"));
    EXPECT_EQ(param->property("channelId").toString(), QStringLiteral("1"));
    EXPECT_EQ(param->property("startTime").toLongLong(), eventTime);
    // The event's overlapped ID is handed on as the track, so that playback uses the recording the
    // event belongs to.
    EXPECT_EQ(param->property("trackId").toInt(), 2);

    // The controller's editor holds the event's bookmark.
    // The smart and text pages of the same window hold controllers of their
    // own, whose pop-ups share the window's top layer: take the playback
    // area's controller and its own editor.
    auto* controller = qvariant_cast<QQuickItem*>(playback->property("mediaController"));
    ASSERT_NE(controller, nullptr);
    auto* popup = controller->findChild<QQuickItem*>(QStringLiteral("bookmarkPopupView"));
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(WaitForGui([&] { return popup->isVisible(); }));
    auto* bookmarks = qvariant_cast<Corvane::Media::BookmarkModel*>(controller->property("bookmarkModel"));
    ASSERT_NE(bookmarks, nullptr);
    // A reference into the model and not a copy. It is read only after the editor has become
    // visible, when the bookmark has been filled in.
    const Corvane::Device::DeviceBookmark& edited = bookmarks->editedBookmark();
    EXPECT_EQ(edited.deviceID, "d1");
    EXPECT_EQ(edited.channelIDs, std::vector<std::string>{"1"});
    EXPECT_EQ(edited.startTime, eventTime);
    EXPECT_EQ(edited.endTime, eventTime + 5000);
    EXPECT_EQ(edited.overlappedID, 2);
    EXPECT_EQ(edited.category, "EVENT");
    EXPECT_EQ(edited.subCategory, "MotionDetection");
    EXPECT_EQ(QString::fromStdString(edited.eventLogID),
              model->data(model->index(0, 0), EventLogViewModel::EventLogIdRole).toString());
    // Needed beside the comparison above, which would also hold if both IDs were empty.
    EXPECT_FALSE(edited.eventLogID.empty());
    if (CanGrabWindows()) {
        EXPECT_TRUE(SaveWindowShot(window, QStringLiteral(CORVANE_SEARCH_SCREENSHOTS), QStringLiteral("event_search_bookmark")));
    }
    emit host.closeAll();
    ASSERT_TRUE(WaitForGui([&] { return !window->isVisible(); }));
    if (!CanGrabWindows())
        RunThisTestUnderXvfb("SearchScreens.EventSearchBookmarkOpensTheEventInThePlaybackArea");
}

TEST_F(SearchScreens, ObjectSearchPageCountsPiecesAndItsCancelStopsEveryUnfinishedDevice)
{
    Corvane::Viewer::RegisterObjectSearchTypes();
    auto event = std::make_shared<FullInfoEvent>();
    event->devices["d1"] = MakeDevice("d1", "Recorder A", {{"1", "Lobby"}, {"2", "Yard"}});
    event->devices["d2"] = MakeDevice("d2", "Recorder B", {{"1", "Gate"}});
    // Person search is switched on for the channels of both recorders, so that both are asked and
    // both can be cancelled later.
    for (auto& device : event->devices)
        for (auto& entry : device.second.channels)
            entry.second.supportPersonSearch = true;
    m_bridge->DB()->UpdateByEvent(event);
    // The recorders answer when the test says; pictures at once.
    auto mutex = std::make_shared<std::mutex>();
    auto handlers = std::make_shared<std::map<std::string, ResponseHandler>>();
    // Nothing is answered here. The handler is stored under the recorder's ID, and the test calls
    // it later, which lets it hold the search at any stage it wants to look at.
    m_core->SetReplier("DeviceMetaAttributeSearch",
                       [mutex, handlers](const std::shared_ptr<RequestBase>& request, const ResponseHandler& handler) {
                           std::lock_guard<std::mutex> lock(*mutex);
                           (*handlers)[std::static_pointer_cast<Corvane::Device::DeviceRequestBase>(request)->deviceID] = handler;
                       });
    m_core->SetAnswer("DeviceUrlSnapShot", [](const std::shared_ptr<RequestBase>& base) {
        auto request = std::static_pointer_cast<Corvane::Device::DeviceUrlSnapShotRequest>(base);
        auto response = std::make_shared<Corvane::Device::DeviceUrlSnapShotResponse>();
        for (const std::string& url : request->urlList) {
            // Each address gets a plain picture of its own, encoded as JPEG in memory. The colour
            // depends on whether the address contains "d1", so the recorders can be told apart in
            // the screenshots.
            QImage picture(640, 360, QImage::Format_RGB888);
            picture.fill(url.find("d1") != std::string::npos ? QColor(170, 70, 60) : QColor(60, 110, 170));
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, "JPEG");
            response->snapShots.push_back({true, url, std::vector<unsigned char>(bytes.begin(), bytes.end())});
        }
        return response;
    });
    ObjectSearchViewModel* searchModel = nullptr;
    Corvane::Viewer::WindowObjectRegistry::registerShared(QStringLiteral("objectSearchViewModel"), [&]() -> QObject* {
        searchModel = new ObjectSearchViewModel(g_bridge);
        return searchModel;
    });
    // As in the smart search test, the owner is declared before the host, so the model outlives
    // the QML that is bound to it.
    std::unique_ptr<ObjectSearchViewModel> owner;
    Corvane::Viewer::SearchParentWindow host(nullptr, nullptr);
    owner.reset(searchModel);
    ASSERT_NE(searchModel, nullptr);
    QQuickWindow* window = nullptr;
    for (QObject* root : host.engine()->rootObjects()) {
        if (!window)
            window = root->findChild<QQuickWindow*>(QStringLiteral("eventSearchView"));
    }
    ASSERT_NE(window, nullptr);
    emit host.eventSearchView_SetVisible(true);
    emit host.eventSearchView_SetSearchMenu(1);
    ASSERT_TRUE(WaitForGui([&] { return FindQuickItem(window, QStringLiteral("objectSearchFilterView")) != nullptr; }));
    QQuickItem* filter = FindQuickItem(window, QStringLiteral("objectSearchFilterView"));
    ASSERT_TRUE(WaitForGui([&] { return filter->isVisible(); }));
    QMetaObject::invokeMethod(filter, "searchClicked");
    // Returns a copy, so the handler is called after the lock is released; if it led to a new
    // request while the lock was held, the replier would block on it. An empty handler means that
    // the recorder hasn't been asked yet, and it tests as false in the wait below.
    auto handlerOf = [&](const std::string& device) {
        std::lock_guard<std::mutex> lock(*mutex);
        auto found = handlers->find(device);
        return found == handlers->end() ? ResponseHandler() : found->second;
    };
    ASSERT_TRUE(WaitForGui([&] { return handlerOf("d1") && handlerOf("d2"); }));
    // A missing text and a hidden one both give an empty string, so an empty result means that no
    // progress is shown.
    auto progressText = [&] {
        QQuickItem* text = FindQuickItem(window, QStringLiteral("objectSearchProgressText"));
        return text && text->isVisible() ? text->property("text").toString() : QString();
    };
    ASSERT_TRUE(WaitForGui([&] { return progressText() == "0/0"; }));

    // Two pieces of the first recorder; the second stays silent.
    for (int piece = 0; piece < 2; ++piece) {
        auto response = std::make_shared<Corvane::Device::DeviceMetaAttributeSearchResponse>();
        // Each piece repeats the total of 7 for the whole search, and isContinue says that more
        // will follow. The page must add up the rows but not the totals: after two pieces of two
        // rows it shows 4/7, not 4/14.
        response->deviceId = "d1";
        response->totalCount = 7;
        response->isContinue = true;
        for (int i = 0; i < 2; ++i) {
            Corvane::Device::MetaAttribute result;
            result.deviceId = "d1";
            result.channelId = 1;
            // piece * 2 + i numbers the rows 0 to 3 across both pieces. It sets the minute, the
            // picture's address and the log ID, so the last row of the second piece is the newest.
            result.deviceTime = 1714557600000 + (piece * 2 + i) * 60000;
            result.imageUrl = "http://d1/shot/" + std::to_string(piece * 2 + i) + ".jpg";
            result.imageWidth = 640;
            result.imageHeight = 360;
            result.personGender = {"Male"};
            result.personClothingTopColor = {i == 0 ? "Red" : "Blue"};
            result.eventLogId = "e" + std::to_string(piece * 2 + i);
            response->results.push_back(result);
        }
        handlerOf("d1")(response);
    }
    ASSERT_TRUE(WaitForGui([&] { return progressText() == "4/7"; })) << progressText().toStdString();
    if (CanGrabWindows()) {
        EXPECT_TRUE(SaveWindowShot(window, QStringLiteral(CORVANE_SEARCH_SCREENSHOTS),
                                   QStringLiteral("object_search_progress")));
    }

    QQuickItem* cancel = FindQuickItem(window, QStringLiteral("objectSearchCancel"));
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      cancel->mapToScene(QPointF(cancel->width() / 2, cancel->height() / 2)).toPoint());
    // Two cancels are expected, for different reasons: d1 has answered but announced more, and d2
    // hasn't answered at all.
    ASSERT_TRUE(WaitForGui([&] { return m_core->CallsOf("DeviceAiSearchCancel").size() == 2; }));
    std::vector<std::string> cancelled;
    for (const auto& call : m_core->CallsOf("DeviceAiSearchCancel"))
        cancelled.push_back(std::static_pointer_cast<Corvane::Device::DeviceRequestBase>(call.request)->deviceID);
    EXPECT_EQ(cancelled, (std::vector<std::string>{"d1", "d2"}));
    ASSERT_TRUE(WaitForGui([&] { return progressText().isEmpty(); }));
    // What arrived shows, newest first, with the pane's options for it.
    ASSERT_TRUE(WaitForGui([&] {
        // Tiles are numbered from 0, so tile 3 is the last of the four rows received before the
        // cancel.
        QQuickItem* tile = FindQuickItem(window, QStringLiteral("bestShotItem_3"));
        return tile && tile->isVisible();
    }));
    // The first item is row 3, three minutes after the first result, although it arrived last.
    EXPECT_EQ(searchModel->bestShotViewModel()->bestShotListModel()->items()[0]->deviceTime(), 1714557600000 + 3 * 60000);
    // The tiles take the result area's width.
    QQuickItem* resultView = FindQuickItem(window, QStringLiteral("objectSearchResultView"));
    EXPECT_EQ(searchModel->bestShotViewModel()->viewWidth(), int(resultView->width()) - 15);
    // An option for red tops has to be offered, because rows with that colour are among the
    // results that arrived before the cancel.
    QQuickItem* options = FindQuickItem(window, QStringLiteral("objectSearchOption_PersonClothingTopRed"));
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(WaitForGui([&] { return options->isVisible(); }));
    if (CanGrabWindows()) {
        EXPECT_TRUE(SaveWindowShot(window, QStringLiteral(CORVANE_SEARCH_SCREENSHOTS),
                                   QStringLiteral("object_search_tiles_with_pane")));
    }
    // From here on such a search gets an empty answer at once, so a request made while the window
    // closes isn't left waiting for the test.
    m_core->SetAnswer("DeviceMetaAttributeSearch", [](const std::shared_ptr<RequestBase>&) {
        return std::make_shared<Corvane::Device::DeviceMetaAttributeSearchResponse>();
    });
    emit host.closeAll();
    ASSERT_TRUE(WaitForGui([&] { return !window->isVisible(); }));
    if (!CanGrabWindows())
        RunThisTestUnderXvfb("SearchScreens.ObjectSearchPageCountsPiecesAndItsCancelStopsEveryUnfinishedDevice");
}

} // namespace
