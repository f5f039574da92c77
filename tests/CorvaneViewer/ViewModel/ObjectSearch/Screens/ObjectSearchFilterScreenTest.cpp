// The AI search page in the search window, loaded as the viewer loads it,
// over its real view models and the stand-in core: the search pressed in
// the pane asks the recorder for the pane's range and class, the results
// the recorder sends decide what the pane offers, a tick narrows the tiles
// at once, the group's clear and the fold act on the pane, the plate text
// counts on Enter, the tiles' filter pop-up offers one tile's values and its
// Apply narrows the tiles and re-ticks the pane, the calendar picks a range
// and a caller's channel filter selects its cameras. Screenshots are saved
// under Xvfb.

#include "ObjectSearchRig.h"

#include <CorvaneStyleRegistration.h>
#include <DeviceFilterTreeSourceModel.h>
#include <DeviceSelectionTreeSourceModel.h>
#include <EventLogViewModel.h>
#include <FilterTreeRegistration.h>
#include <Locale/QLocaleManager.h>
#include <LogRegistration.h>
#include <LogTableTypes.h>
#include <MediaControllerRegistration.h>
#include <ObjectSearchFilterViewModel.h>
#include <ObjectSearchRegistration.h>
#include <ObjectSearchViewModel.h>
#include <ResourceTreeRegistration.h>
#include <SearchParentWindow.h>
#include <SearchRegistration.h>
#include <SetupTreeRegistration.h>
#include <TextItemViewModel.h>
#include <TextSearchViewModel.h>
#include <ViewerRegistration.h>
#include <ViewingGridRegistration.h>
#include <WindowObjectRegistry.h>

#include <ResponseBase.h>
#include <Responses/DeviceSearchResponses.h>

#include <QuickScreens.h>

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QPointF>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QTime>
#include <QVariant>
#include <QtQml>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using CorvaneTest::CanGrabWindows;
using CorvaneTest::FindQuickItem;
using CorvaneTest::RunThisTestUnderXvfb;
using CorvaneTest::SaveWindowShot;
using CorvaneTest::WaitForGui;
using namespace ObjectSearchTest;

namespace {

QCoreServiceManager* g_bridge = nullptr;

// The models the window's pages make in QML, on the test's bridge.
template <class Model>
class OnTestBridge : public Model
{
public:
    explicit OnTestBridge(QObject* parent = nullptr)
        : Model(g_bridge ? g_bridge : QCoreServiceManager::Instance(), parent)
    {
    }
};

// The local settings the pages read: bookmarks on, thumbnails off.
class Settings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enableBookmark MEMBER enableBookmark CONSTANT)
    Q_PROPERTY(bool enableThumbnail MEMBER enableThumbnail CONSTANT)

public:
    bool enableBookmark = true;
    bool enableThumbnail = false;
};

constexpr qint64 kNewest = 1714557600000;

void RegisterWindowTypes()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    Corvane::Viewer::registerViewerTypes();
    Corvane::Viewer::RegisterCorvaneStyle();
    Corvane::Viewer::RegisterSetupTreeTypes();
    Corvane::Viewer::RegisterFilterTreeTypes();
    registerResourceTreeTypes();
    Corvane::Viewer::RegisterLogViews();
    Corvane::Viewer::RegisterSearchViews();
    Corvane::Viewer::RegisterObjectSearchTypes();
    Corvane::Media::RegisterMediaControllerTypes();
    Corvane::Media::RegisterViewingGridTypes();
    qRegisterMetaType<QSet<QString>>("QSet<QString>");
    Corvane::Viewer::RegisterLogTableMetaTypes();
    qmlRegisterType<OnTestBridge<EventLogViewModel>>("Corvane.EventLogViewModel", 1, 0, "EventLogViewModel");
    qmlRegisterType<OnTestBridge<TextSearchViewModel>>("Corvane.TextSearchViewModel", 1, 0, "TextSearchViewModel");
    qmlRegisterType<OnTestBridge<DeviceFilterTreeSourceModel>>("Corvane.DeviceFilterTreeSourceModel", 1, 0,
                                                               "DeviceFilterTreeSourceModel");
    qmlRegisterType<OnTestBridge<DeviceSelectionTreeSourceModel>>("Corvane.DeviceSelectionTreeSourceModel", 1, 0,
                                                                  "DeviceSelectionTreeSourceModel");
    qRegisterMetaType<TextItemViewModel*>("TextItemViewModel*");
}

class ObjectSearchFilterScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Corvane::QLocaleManager::getInstance()->setLocale(QStringLiteral("English-USA"));
        RegisterWindowTypes();
        g_bridge = m_rig.bridge.get();
        m_rig.NameChannels({{"d1", "1", "Door 1"}, {"d1", "2", "Door 2"}});
        // What the recorder finds, newest first: a red-top man, a blue-top
        // woman with a bag, a red-and-blue-top man; each picture has its
        // own colour.
        Person(QColor(190, 60, 60), [](MetaAttribute& r) {
            r.personGender = {"Male"};
            r.personClothingTopColor = {"Red"};
            r.personClothingBottomColor = {"Black"};
        });
        Person(QColor(60, 90, 190), [](MetaAttribute& r) {
            r.personGender = {"Female"};
            r.personClothingTopColor = {"Blue"};
            r.personBag = {"Wear"};
        });
        Person(QColor(150, 60, 150), [](MetaAttribute& r) {
            r.personGender = {"Male"};
            r.personClothingTopColor = {"Blue", "Red"};
            r.personClothingBottomColor = {"Gray"};
        });
        m_rig.AnswerSearches(m_results);
        m_rig.ServeSnapshots([this](const std::string& url) { return Jpeg(320, 180, m_colours.value(url)); });

        Corvane::Viewer::WindowObjectRegistry::registerShared(QStringLiteral("localSettingViewModel"),
                                                              [this]() -> QObject* { return &m_settings; });
        Corvane::Viewer::WindowObjectRegistry::registerShared(QStringLiteral("objectSearchViewModel"), [this]() -> QObject* {
            m_model = new ObjectSearchViewModel(g_bridge);
            return m_model;
        });
        m_host = std::make_unique<Corvane::Viewer::SearchParentWindow>(nullptr, nullptr);
        m_modelOwner.reset(m_model);
        ASSERT_NE(m_model, nullptr);
        for (QObject* root : m_host->engine()->rootObjects())
            if (!m_window)
                m_window = root->findChild<QQuickWindow*>(QStringLiteral("eventSearchView"));
        ASSERT_NE(m_window, nullptr);
        // Set-up, not under test: the main window's search button opens the
        // search window on its first page.
        emit m_host->eventSearchView_SetVisible(true);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window));
        // The operator picks the AI search in the window's page menu.
        Click("eventSearchMenuButton");
        Click("contentSelectEntry_1");
        ASSERT_TRUE(WaitForGui([&] { return Shown("objectSearchButton"); }));
        m_pane = m_model->objectSearchFilterViewModel();
    }
    void TearDown() override
    {
        if (m_host)
            emit m_host->closeAll();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        m_host.reset();
        m_modelOwner.reset();
        Corvane::Viewer::WindowObjectRegistry::clear();
        g_bridge = nullptr;
    }

    template <class Fill>
    void Person(const QColor& colour, Fill fill)
    {
        MetaAttribute record = Result("d1", 1, kNewest - 1000LL * static_cast<qint64>(m_results.size()));
        record.imageWidth = 320;
        record.imageHeight = 180;
        fill(record);
        m_colours[record.imageUrl] = colour;
        m_results.push_back(record);
    }

    // The first shown item of that name in the window (its pop-ups too).
    QQuickItem* Find(const QString& name) const { return FindShown(m_window->contentItem(), name); }
    static QQuickItem* FindShown(QQuickItem* root, const QString& name)
    {
        if (!root || !root->isVisible())
            return nullptr;
        if (root->objectName() == name)
            return root;
        for (QQuickItem* child : root->childItems())
            if (QQuickItem* found = FindShown(child, name))
                return found;
        return nullptr;
    }
    bool Shown(const QString& name) const { return Find(name) != nullptr; }
    bool Checked(const QString& name) const
    {
        QQuickItem* item = Find(name);
        return item && item->property("checked").toBool();
    }
    QQuickItem* TilePage() const { return Find(QStringLiteral("objectSearchTilePage")); }
    QQuickItem* Tile(int row) const
    {
        QQuickItem* page = TilePage();
        return page ? FindShown(page, QStringLiteral("bestShotItem_%1").arg(row)) : nullptr;
    }
    // The rows of the tiles the page shows, in order.
    QList<int> ShownTiles() const
    {
        QList<int> rows;
        for (int row = 0; row < static_cast<int>(m_results.size()); ++row)
            if (Tile(row))
                rows << row;
        return rows;
    }
    QPoint Centre(QQuickItem* item) const
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    // Where an item sits once its layout has placed it (an item just shown
    // is placed at the next polish).
    QPoint SettledCentre(QQuickItem* item) const
    {
        QPoint at = Centre(item);
        for (int settled = 0, tries = 0; settled < 2 && tries < 40; ++tries) {
            QTest::qWait(25);
            const QPoint now = Centre(item);
            settled = now == at ? settled + 1 : 0;
            at = now;
        }
        return at;
    }
    void Click(const QString& name)
    {
        QQuickItem* item = nullptr;
        ASSERT_TRUE(WaitForGui([&] { return (item = Find(name)) != nullptr; })) << name.toStdString();
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, SettledCentre(item));
    }
    QStringList ShownOptions(const QString& prefix) const
    {
        static const char* const stems[] = {"PersonGenderMale", "PersonGenderFemale", "PersonClothingTopRed",
                                            "PersonClothingTopBlue", "PersonClothingTopBlack",
                                            "PersonClothingBottomBlack", "PersonClothingBottomGray",
                                            "PersonBagWear", "PersonBagNoWear", "FaceGenderMale",
                                            "VehicleColorRed"};
        QStringList shown;
        for (const char* stem : stems)
            if (Shown(prefix + stem))
                shown << stem;
        return shown;
    }
    // The Search button pressed and the recorder's answer shown: `tiles`
    // tiles on the page, the progress gone.
    void Search(int tiles)
    {
        Click("objectSearchButton");
        ASSERT_TRUE(WaitForGui([&] { return ShownTiles().size() == tiles && Shown("objectSearchOptionArea"); }))
            << ShownTiles().size() << " tiles shown";
        ASSERT_TRUE(WaitForGui([&] { return !Shown("objectSearchProgressText") && !Shown("objectSearchBusyIndicator"); }));
    }
    void Shot(const char* name)
    {
        if (CanGrabWindows()) {
            QTest::qWait(100);
            EXPECT_TRUE(SaveWindowShot(m_window, QStringLiteral(CORVANE_OBJECT_SEARCH_SCREENSHOTS),
                                       QString::fromLatin1(name)));
        }
    }

    Rig m_rig;
    std::vector<MetaAttribute> m_results;
    QMap<std::string, QColor> m_colours;
    Settings m_settings;
    ObjectSearchViewModel* m_model = nullptr;
    std::unique_ptr<ObjectSearchViewModel> m_modelOwner;
    std::unique_ptr<Corvane::Viewer::SearchParentWindow> m_host;
    QQuickWindow* m_window = nullptr;
    ObjectSearchFilterViewModel* m_pane = nullptr;
};

TEST_F(ObjectSearchFilterScreen, TheFinishedSearchOffersOnlyWhatOccursAndRedTopNarrowsAtOnce)
{
    EXPECT_FALSE(Shown("objectSearchOptionArea"));
    Click("objectSearchType_Face");
    Click("objectSearchType_Person");
    EXPECT_TRUE(Checked("objectSearchType_Person"));
    EXPECT_FALSE(Checked("objectSearchType_Face"));
    // This time the recorder sends its results in two pieces, when the test
    // says.
    struct Held
    {
        std::mutex mutex;
        Corvane::ResponseHandler handler;
    };
    auto held = std::make_shared<Held>();
    m_rig.core->SetReplier("DeviceMetaAttributeSearch",
                           [held](const std::shared_ptr<Corvane::RequestBase>&, const Corvane::ResponseHandler& handler) {
                               std::lock_guard<std::mutex> lock(held->mutex);
                               held->handler = handler;
                           });
    const auto piece = [&](std::vector<MetaAttribute> results, bool more) {
        auto response = std::make_shared<Corvane::Device::DeviceMetaAttributeSearchResponse>();
        response->deviceId = "d1";
        response->results = std::move(results);
        response->totalCount = 3;
        response->isContinue = more;
        std::lock_guard<std::mutex> lock(held->mutex);
        held->handler(response);
    };
    Click("objectSearchButton");
    ASSERT_TRUE(WaitForGui([&] {
        std::lock_guard<std::mutex> lock(held->mutex);
        return static_cast<bool>(held->handler);
    }));
    // Until the last piece is in, the pane offers nothing and no tile shows.
    piece({m_results[0], m_results[1]}, true);
    ASSERT_TRUE(WaitForGui([&] {
        QQuickItem* progress = Find("objectSearchProgressText");
        return progress && progress->property("text").toString() == "2/3";
    }));
    EXPECT_FALSE(Shown("objectSearchOptionArea"));
    EXPECT_TRUE(ShownTiles().isEmpty());
    piece({m_results[2]}, false);
    ASSERT_TRUE(WaitForGui([&] { return ShownTiles().size() == 3 && Shown("objectSearchOptionArea"); }));
    ASSERT_TRUE(WaitForGui([&] { return !Shown("objectSearchProgressText"); }));
    m_rig.AnswerSearches(m_results);
    // A fresh pane asks every camera able to search, one hour back
    // (midnight in the first hour) to the end of the day, for persons.
    const auto asked = m_rig.SearchRequests("DeviceMetaAttributeSearch");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]->deviceID, "d1");
    EXPECT_EQ(asked[0]->channelIDList, std::vector<std::string>({"1", "2"}));
    EXPECT_EQ(asked[0]->classType, static_cast<int>(AiClassType::Person));
    const QDateTime from = QDateTime::fromMSecsSinceEpoch(asked[0]->fromDate);
    const QDateTime to = QDateTime::fromMSecsSinceEpoch(asked[0]->toDate);
    const QTime now = QTime::currentTime();
    EXPECT_EQ(from.toString("HH:"), now.hour() >= 1 ? now.addSecs(-3600).toString("HH:") : QStringLiteral("00:"));
    EXPECT_EQ(to.toString("HH:mm:ss"), "23:59:59");
    EXPECT_EQ(to.date(), QDate::currentDate());

    // What the recorder sent, newest first, and only the values in it.
    EXPECT_EQ(ShownTiles(), QList<int>({0, 1, 2}));
    EXPECT_TRUE(Shown("objectSearchGroup_Person"));
    EXPECT_FALSE(Shown("objectSearchGroup_Face") || Shown("objectSearchGroup_Vehicle") || Shown("objectSearchGroup_Ocr"));
    EXPECT_EQ(ShownOptions("objectSearchOption_"),
              QStringList({"PersonGenderMale", "PersonGenderFemale", "PersonClothingTopRed", "PersonClothingTopBlue",
                           "PersonClothingBottomBlack", "PersonClothingBottomGray", "PersonBagWear"}));

    QSignalSpy changes(m_pane, &ObjectSearchFilterViewModel::filterChanged);
    Click("objectSearchOption_PersonClothingTopRed");
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(Checked("objectSearchOption_PersonClothingTopRed"));
    // At once: the woman's tile goes.
    EXPECT_EQ(ShownTiles(), QList<int>({0, 2}));
    Shot("object_search_pane_red_top");

    // The group's clear unticks and shows everything again, with one change.
    Click("objectSearchClear_Person");
    EXPECT_EQ(changes.count(), 2);
    EXPECT_FALSE(Checked("objectSearchOption_PersonClothingTopRed"));
    EXPECT_EQ(ShownTiles(), QList<int>({0, 1, 2}));

    // The next search starts unticked; folding hides the rows.
    Click("objectSearchOption_PersonBagWear");
    ASSERT_TRUE(Checked("objectSearchOption_PersonBagWear"));
    Search(3);
    EXPECT_EQ(m_rig.SearchRequests("DeviceMetaAttributeSearch").size(), 2u);
    EXPECT_FALSE(Checked("objectSearchOption_PersonBagWear"));
    Click("objectSearchFold_Person");
    ASSERT_TRUE(WaitForGui([&] { return !Shown("objectSearchOption_PersonGenderMale"); }));
    if (!CanGrabWindows())
        RunThisTestUnderXvfb("ObjectSearchFilterScreen.TheFinishedSearchOffersOnlyWhatOccursAndRedTopNarrowsAtOnce");
}

TEST_F(ObjectSearchFilterScreen, ThePlateTextCountsOnlyOnEnterAndTheOcrClearEmptiesIt)
{
    // The recorder reads two plates: one holds the typed text as typed, the
    // other only in capitals.
    m_results.clear();
    for (const char* plate : {"7 ab[12", "AB[12"}) {
        MetaAttribute record = Result("d1", 2, kNewest - 1000LL * static_cast<qint64>(m_results.size()),
                                      AiClassType::Ocr);
        record.ocrNumber = plate;
        m_colours[record.imageUrl] = QColor(220, 220, 220);
        m_results.push_back(record);
    }
    m_rig.AnswerSearches(m_results);
    Click("objectSearchType_Ocr");
    Search(2);
    const auto asked = m_rig.SearchRequests("DeviceOcrSearch");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]->classType, static_cast<int>(AiClassType::Ocr));
    EXPECT_TRUE(m_rig.SearchRequests("DeviceMetaAttributeSearch").empty());
    EXPECT_TRUE(Shown("objectSearchGroup_Ocr"));
    EXPECT_FALSE(Shown("objectSearchGroup_Person"));
    QQuickItem* box = Find("objectSearchPlateText");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->property("placeholderText").toString(), "ABC-1234");

    QSignalSpy changes(m_pane, &ObjectSearchFilterViewModel::filterChanged);
    Click("objectSearchPlateText");
    for (const char c : std::string(" ab[12"))
        QTest::keyClick(m_window, c);
    EXPECT_EQ(m_pane->ocrLicensePlateText(), "") << "typing alone changes nothing";
    EXPECT_EQ(ShownTiles(), QList<int>({0, 1}));
    QTest::keyClick(m_window, Qt::Key_Return);
    EXPECT_EQ(m_pane->ocrLicensePlateText(), " ab[12") << "unchanged: no trimming, no case";
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(ShownTiles(), QList<int>({0}));
    Shot("object_search_pane_plate");

    Click("objectSearchClear_Ocr");
    EXPECT_EQ(m_pane->ocrLicensePlateText(), "");
    EXPECT_EQ(box->property("text").toString(), "");
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(ShownTiles(), QList<int>({0, 1}));
    if (!CanGrabWindows())
        RunThisTestUnderXvfb("ObjectSearchFilterScreen.ThePlateTextCountsOnlyOnEnterAndTheOcrClearEmptiesIt");
}

TEST_F(ObjectSearchFilterScreen, TheTilesPopUpOffersItsValuesAndApplyNarrowsAndReticksThePane)
{
    Search(3);
    // The pane's bottom Gray leaves the gray man and the woman, who has no
    // bottom colour; the man's pop-up starts from it.
    Click("objectSearchOption_PersonClothingBottomGray");
    EXPECT_EQ(ShownTiles(), QList<int>({1, 2}));
    QTest::mouseMove(m_window, SettledCentre(Tile(2)));
    QQuickItem* filterButton = nullptr;
    ASSERT_TRUE(WaitForGui([&] { return (filterButton = FindShown(Tile(2), "bestShotFilterButton")) != nullptr; }));
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, SettledCentre(filterButton));
    ASSERT_TRUE(WaitForGui([&] { return Shown("bestShotFilterApply"); }));
    // This man's values: male, tops blue and red, bottom gray.
    ASSERT_TRUE(WaitForGui([&] { return ShownOptions("bestShotFilterOption_").size() == 4; }));
    EXPECT_EQ(ShownOptions("bestShotFilterOption_"),
              QStringList({"PersonGenderMale", "PersonClothingTopRed", "PersonClothingTopBlue", "PersonClothingBottomGray"}));
    EXPECT_TRUE(Checked("bestShotFilterOption_PersonClothingBottomGray")) << "from the pane";
    Shot("object_search_filter_popup");

    // Toggling alone applies nothing; Apply narrows and re-ticks the pane.
    Click("bestShotFilterOption_PersonClothingBottomGray");
    Click("bestShotFilterOption_PersonClothingTopRed");
    EXPECT_EQ(ShownTiles(), QList<int>({1, 2}));
    Click("bestShotFilterApply");
    ASSERT_TRUE(WaitForGui([&] { return !Shown("bestShotFilterApply"); }));
    EXPECT_EQ(ShownTiles(), QList<int>({0, 2}));
    EXPECT_TRUE(Checked("objectSearchOption_PersonClothingTopRed"));
    EXPECT_FALSE(Checked("objectSearchOption_PersonClothingBottomGray"));
    if (!CanGrabWindows())
        RunThisTestUnderXvfb("ObjectSearchFilterScreen.TheTilesPopUpOffersItsValuesAndApplyNarrowsAndReticksThePane");
}

TEST_F(ObjectSearchFilterScreen, TheCalendarPopUpPicksARangeEitherWayRoundWithinItsLimits)
{
    const QDate today = QDate::currentDate();
    const auto day = [&](const QDate& date) {
        return Find(QStringLiteral("corvaneCalendarDay_") + date.toString(QStringLiteral("yyyyMMdd")));
    };
    const auto text = [&](const char* name) {
        QQuickItem* item = Find(QLatin1String(name));
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    };
    const QString todayText = today.toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(text("objectSearchFromDate"), todayText);
    EXPECT_EQ(text("objectSearchToDate"), todayText);

    // Tomorrow is the last day offered; the day after it cannot be picked.
    Click("objectSearchCalendarButton");
    ASSERT_TRUE(WaitForGui([&] { return Shown("corvaneCalendar") && day(today) != nullptr; }));
    if (!day(today.addDays(2)))
        Click("corvaneCalendarNextMonth");
    ASSERT_NE(day(today.addDays(2)), nullptr);
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, SettledCentre(day(today.addDays(2))));
    EXPECT_TRUE(Shown("corvaneCalendar"));
    EXPECT_EQ(text("objectSearchFromDate"), todayText);

    // The later day first, then the earlier: the range comes out in order
    // and fills both editors; the times stay.
    const QString toTime = text("objectSearchToTime");
    if (!day(today.addDays(1)))
        Click("corvaneCalendarNextMonth");
    ASSERT_NE(day(today.addDays(1)), nullptr);
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, SettledCentre(day(today.addDays(1))));
    EXPECT_TRUE(Shown("corvaneCalendar"));
    for (int back = 0; back < 3 && !day(today.addDays(-40)); ++back)
        Click("corvaneCalendarPrevMonth");
    ASSERT_NE(day(today.addDays(-40)), nullptr);
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, SettledCentre(day(today.addDays(-40))));
    ASSERT_TRUE(WaitForGui([&] { return !Shown("corvaneCalendar"); }));
    EXPECT_EQ(text("objectSearchFromDate"), today.addDays(-40).toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(text("objectSearchToDate"), today.addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(text("objectSearchToTime"), toTime);

    // Opened again, it shows the range's first month with the range marked.
    Click("objectSearchCalendarButton");
    ASSERT_TRUE(WaitForGui([&] { return Shown("corvaneCalendar"); }));
    ASSERT_NE(day(today.addDays(-40)), nullptr);
    EXPECT_EQ(day(today.addDays(-40))->property("edge").toBool(), true);
    Shot("object_search_calendar");
}

// A caller's channel filter (the device tree's selectChannels, as the event
// page's and the resource menus' searches use it) selects those cameras in
// the pane's device tree, also when the tree gets them only after the call.
TEST_F(ObjectSearchFilterScreen, AChannelFilterSelectsItsCamerasInTheDeviceTree)
{
    QQuickItem* pane = Find(QStringLiteral("objectSearchFilterView"));
    ASSERT_NE(pane, nullptr);
    auto* tree = qvariant_cast<QObject*>(pane->property("deviceTree"));
    ASSERT_NE(tree, nullptr);
    const auto summary = [&] {
        QQuickItem* item = Find(QStringLiteral("objectSearchDeviceSummary"));
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    };
    EXPECT_EQ(summary(), QStringLiteral("All"));

    QMetaObject::invokeMethod(tree, "selectChannels", Q_ARG(QVariant, QVariant(QStringList{"d1_2"})));
    ASSERT_TRUE(WaitForGui([&] { return summary() == QLatin1String("Door 2"); })) << summary().toStdString();
    Search(3);
    const auto asked = m_rig.SearchRequests("DeviceMetaAttributeSearch");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]->deviceID, "d1");
    EXPECT_EQ(asked[0]->channelIDList, std::vector<std::string>({"2"}));

    // A camera the tree does not list yet is selected once it does (the
    // viewer tells its windows' trees when the devices change).
    QMetaObject::invokeMethod(tree, "selectChannels", Q_ARG(QVariant, QVariant(QStringList{"d1_3"})));
    m_rig.NameChannels({{"d1", "1", "Door 1"}, {"d1", "2", "Door 2"}, {"d1", "3", "Door 3"}});
    emit m_host->initializeTree();
    ASSERT_TRUE(WaitForGui([&] { return summary() == QLatin1String("Door 3"); })) << summary().toStdString();

    // A reset drops the selection and what was waiting.
    QMetaObject::invokeMethod(tree, "selectChannels", Q_ARG(QVariant, QVariant(QStringList{"d1_9"})));
    QMetaObject::invokeMethod(tree, "reset");
    ASSERT_TRUE(WaitForGui([&] { return summary() == QLatin1String("All"); })) << summary().toStdString();
}

} // namespace

#include "ObjectSearchFilterScreenTest.moc"
