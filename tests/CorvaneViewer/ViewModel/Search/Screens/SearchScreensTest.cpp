// The text search page in the search window, loaded as the viewer loads it.
// Its table model answers through a bridge over the stand-in core, whose
// recorders have tills of their own (one in EUC-KR). Screenshots are saved
// under Xvfb.

#include "LogTestFixture.h"

#include <CorvaneStyleRegistration.h>
#include <EventLogViewModel.h>
#include <FilterTreeRegistration.h>
#include <LogTableTypes.h>
#include <LogRegistration.h>
#include <MediaControllerRegistration.h>
#include <ResourceTreeRegistration.h>
#include <SearchParentWindow.h>
#include <SearchRegistration.h>
#include <SetupTreeRegistration.h>
#include <TextItemViewModel.h>
#include <TextSearchViewModel.h>
#include <ViewerRegistration.h>

#include <Requests/DeviceSearchRequests.h>
#include <Responses/DeviceSearchResponses.h>

#include <QuickScreens.h>

#include <QDateTime>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml>

#include <memory>
#include <string>

using namespace LogTest;

namespace {

using CorvaneTest::CanGrabWindows;
using CorvaneTest::FindQuickItem;
using CorvaneTest::RunThisTestUnderXvfb;
using CorvaneTest::SaveWindowShot;
using CorvaneTest::WaitForGui;

QCoreServiceManager* g_bridge = nullptr;

// The pages' models, made by QML, on the test's bridge.
template <class Model>
class OnTestBridge : public Model
{
public:
    explicit OnTestBridge(QObject* parent = nullptr)
        : Model(g_bridge, parent)
    {
    }
};

Device::TextSearchResult Receipt(const std::string& device, const std::string& text, const std::string& channels,
                                 const std::string& playTime)
{
    Device::TextSearchResult row;
    row.deviceID = device;
    row.textData = text;
    row.channelIDList = channels;
    row.playTime = playTime;
    return row;
}

class SearchScreens : public LogFixture
{
protected:
    void SetUp() override
    {
        LogFixture::SetUp();
        g_bridge = m_bridge.get();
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
            Corvane::Viewer::RegisterLogTableMetaTypes();
            qmlRegisterType<OnTestBridge<EventLogViewModel>>("Corvane.EventLogViewModel", 1, 0, "EventLogViewModel");
            qmlRegisterType<OnTestBridge<TextSearchViewModel>>("Corvane.TextSearchViewModel", 1, 0,
                                                               "TextSearchViewModel");
            qRegisterMetaType<TextItemViewModel*>("TextItemViewModel*");
        }
        // d1: an EUC-KR till; d2: a UTF-8 one.
        m_core->SetAnswer("DeviceTextPosConf", [](const std::shared_ptr<RequestBase>& request) {
            auto response = std::make_shared<Device::DeviceTextPosConfResponse>();
            if (std::static_pointer_cast<Device::DeviceRequestBase>(request)->deviceID == "d1")
                response->posConfList = {Device::TextSearchItem{"1", "Front till", true, "EUC-KR", "0"}};
            else
                response->posConfList = {Device::TextSearchItem{"1", "Bar till", true, "UTF-8", "0"}};
            return response;
        });
        m_core->SetAnswer("DeviceTextSearch", [](const std::shared_ptr<RequestBase>& request) {
            const auto& search = static_cast<const Device::DeviceTextSearchRequest&>(*request);
            auto response = std::make_shared<Device::DeviceTextSearchResultResponse>();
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
        g_bridge = nullptr;
        LogFixture::TearDown();
    }
};

TEST_F(SearchScreens, TextSearchPageShowsReceiptsAsTilesAndAsAList)
{
    Corvane::Viewer::SearchParentWindow host(nullptr, nullptr);
    QQuickWindow* window = nullptr;
    for (QObject* root : host.engine()->rootObjects()) {
        if (!window)
            window = root->findChild<QQuickWindow*>(QStringLiteral("eventSearchView"));
    }
    ASSERT_NE(window, nullptr);
    emit host.eventSearchView_SetVisible(true);
    emit host.eventSearchView_SetSearchMenu(3);
    ASSERT_TRUE(WaitForGui([&] { return FindQuickItem(window, QStringLiteral("textSearchContentView")) != nullptr; }));
    QQuickItem* page = FindQuickItem(window, QStringLiteral("textSearchContentView"));
    ASSERT_TRUE(WaitForGui([&] { return page->isVisible(); }));
    auto* model = qvariant_cast<TextSearchViewModel*>(page->property("tableModel"));
    ASSERT_NE(model, nullptr);
    // Each recorder is asked for its own tills once.
    ASSERT_TRUE(WaitForGui([&] { return !model->posConfList("d1").empty() && !model->posConfList("d2").empty(); }));
    EXPECT_EQ(m_core->CallsOf("DeviceTextPosConf").size(), 2u);

    QQuickItem* filter = FindQuickItem(window, QStringLiteral("textSearchFilterView"));
    ASSERT_NE(filter, nullptr);
    QMetaObject::invokeMethod(filter, "setKeyword", Q_ARG(QVariant, QStringLiteral("1200")));
    QMetaObject::invokeMethod(filter, "search");
    ASSERT_TRUE(WaitForGui([&] { return model->rowCount() == 2 && !model->searching(); }));
    // Both recorders were searched for their own till, the keyword as typed.
    const auto searches = m_core->CallsOf("DeviceTextSearch");
    ASSERT_EQ(searches.size(), 2u);
    for (const auto& call : searches)
        EXPECT_EQ(std::static_pointer_cast<Device::DeviceTextSearchRequest>(call.request)->keyword, "1200");
    EXPECT_EQ(model->data(model->index(0, 0), TextSearchViewModel::TextDataIdRole).toString(),
              QString::fromUtf8("\xec\x98\x81\xec\x88\x98\xec\xa6\x9d 1200\nTOTAL 1200"));

    // The tiles show the receipts, decoded, as plain text.
    ASSERT_TRUE(WaitForGui([&] { return FindQuickItem(window, QStringLiteral("textItem_1")) != nullptr; }));
    QQuickItem* tile = FindQuickItem(FindQuickItem(window, QStringLiteral("textItem_0")), QStringLiteral("textItemText"));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->property("text").toString(), QString::fromUtf8("\xec\x98\x81\xec\x88\x98\xec\xa6\x9d 1200\nTOTAL 1200"));
    EXPECT_EQ(tile->property("textFormat").toInt(), int(Qt::PlainText));
    if (CanGrabWindows()) {
        EXPECT_TRUE(SaveWindowShot(window, QStringLiteral(CORVANE_SEARCH_SCREENSHOTS), QStringLiteral("text_search_tiles")));
    }

    // "View list": the table with the recorder, till and channels.
    window->setProperty("textView", 1);
    QQuickItem* list = FindQuickItem(window, QStringLiteral("textSearchResultView"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(WaitForGui([&] { return list->isVisible(); }));
    ASSERT_TRUE(WaitForGui([&] { return FindQuickItem(window, QStringLiteral("textSearchCell_1_4")) != nullptr; }));
    EXPECT_EQ(FindQuickItem(window, QStringLiteral("textSearchCell_0_2"))->property("text").toString(),
              QStringLiteral("Recorder A"));
    EXPECT_EQ(FindQuickItem(window, QStringLiteral("textSearchCell_0_3"))->property("text").toString(),
              QStringLiteral("Front till"));
    EXPECT_EQ(FindQuickItem(window, QStringLiteral("textSearchCell_1_4"))->property("text").toString(),
              QStringLiteral("0,1"));
    EXPECT_EQ(FindQuickItem(window, QStringLiteral("textSearchResultCount"))->property("text").toString(),
              QStringLiteral("2 results"));
    // The list shows the playback area above the till's live text.
    QQuickItem* side = FindQuickItem(window, QStringLiteral("textSearchSide"));
    ASSERT_NE(side, nullptr);
    EXPECT_TRUE(WaitForGui([&] { return side->width() == 300; }));
    if (CanGrabWindows()) {
        EXPECT_TRUE(SaveWindowShot(window, QStringLiteral(CORVANE_SEARCH_SCREENSHOTS), QStringLiteral("text_search_list")));
    }
    emit host.closeAll();
    ASSERT_TRUE(WaitForGui([&] { return !window->isVisible(); }));
    if (!CanGrabWindows())
        RunThisTestUnderXvfb("SearchScreens.TextSearchPageShowsReceiptsAsTilesAndAsAList");
}

} // namespace
