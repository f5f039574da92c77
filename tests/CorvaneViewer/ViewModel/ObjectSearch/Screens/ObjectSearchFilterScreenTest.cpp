// The AI search's filter pane and the tiles' filter pop-up over real
// models: a finished search offers only the values that occur, a tick
// narrows the tiles at once, the pop-up offers one tile's values and its
// Apply narrows the tiles and re-ticks the pane. Screenshots are saved
// under Xvfb.

#include "BestShotItemModel.h"
#include "BestShotListModel.h"
#include "BestshotFilterTooltipModel.h"
#include "ObjectSearchFilterViewModel.h"

#include "FakeCoreService.h"

#include <CorvaneStyleRegistration.h>
#include <Define/DefineQmlRegistration.h>
#include <DeviceSelectionTreeSourceModel.h>
#include <Events/CoreFullInfoEvent.h>
#include <ImageItem.h>
#include <Locale/QLocaleManager.h>
#include <MediaControllerRegistration.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <QMetaAttribute.h>
#include <Records/Device.h>
#include <Records/DeviceChannel.h>
#include <Records/MetaFilter.h>
#include <Requests/DeviceSearchRequests.h>
#include <ResourceTreeRegistration.h>
#include <Responses/DeviceSearchResponses.h>

#include <QuickScreens.h>

#include <QBuffer>
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTest>
#include <QtQml>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Corvane::Device::AiClassType;
using Corvane::Device::MetaAttribute;
using Corvane::Device::MetaFilter;
using CorvaneTest::CanGrabWindows;
using CorvaneTest::FindQuickItem;
using CorvaneTest::RunThisTestUnderXvfb;
using CorvaneTest::SaveWindowShot;
using CorvaneTest::WaitForGui;

// The page's view model as far as the pane and the pop-up need it: it
// holds both filter models, takes the searches, and applies the pane's
// ticks (or the pop-up's filter) to the tiles.
class ObjectSearchStandIn : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ObjectSearchFilterViewModel* objectSearchFilterViewModel READ pane CONSTANT)
    Q_PROPERTY(BestshotFilterTooltipModel* bestshotFilterTooltipModel READ popup CONSTANT)

public:
    explicit ObjectSearchStandIn(BestShotListModel* tiles)
        : m_tiles(tiles)
    {
        connect(&m_pane, &ObjectSearchFilterViewModel::searchRequest, this,
                [this](QDateTime from, QDateTime to, QStringList channels, int classType, bool allDevice) {
                    searches << QStringLiteral("%1..%2 %3 %4 %5")
                                    .arg(from.toString("HH:mm:ss"), to.toString("HH:mm:ss"), channels.join(","))
                                    .arg(classType)
                                    .arg(allDevice ? "all" : "chosen");
                });
        connect(&m_pane, &ObjectSearchFilterViewModel::filterChanged, this, [this] {
            MetaFilter filter = paneFilter();
            show(filter);
        });
        connect(&m_popup, &BestshotFilterTooltipModel::filterChanged, this, [this](MetaFilter& filter) { show(filter); });
        connect(&m_popup, &BestshotFilterTooltipModel::filterChanged, &m_pane,
                &ObjectSearchFilterViewModel::updateFilterChecked);
    }

    ObjectSearchFilterViewModel* pane() { return &m_pane; }
    BestshotFilterTooltipModel* popup() { return &m_popup; }

    Q_INVOKABLE void updateBestshotTooltipChecked()
    {
        MetaFilter filter = paneFilter();
        m_popup.setFilterChecked(filter);
    }

    MetaFilter paneFilter() const
    {
        MetaFilter filter = m_pane.checkedOptionsFilter();
        filter.ocrLicensePlateText = m_pane.ocrLicensePlateText().toStdString();
        return filter;
    }

    QStringList searches;
    int applied = 0;

private:
    void show(const MetaFilter& filter)
    {
        ++applied;
        m_tiles->applyFilter(filter);
        m_tiles->layoutItems(740, 200);
        m_tiles->updatePositionRoles(0);
    }

    BestShotListModel* m_tiles;
    ObjectSearchFilterViewModel m_pane;
    BestshotFilterTooltipModel m_popup;
};

// The page's views live in the object search library's resources
// (Q_INIT_RESOURCE must be called outside any namespace).
static void InitObjectSearchViews()
{
    Q_INIT_RESOURCE(corvane_object_search_views);
}

namespace {

QCoreServiceManager* g_bridge = nullptr;

class TreeOnTestBridge : public DeviceSelectionTreeSourceModel
{
public:
    explicit TreeOnTestBridge(QObject* parent = nullptr)
        : DeviceSelectionTreeSourceModel(g_bridge, parent)
    {
    }
};

std::vector<unsigned char> Jpeg(const QColor& colour)
{
    QImage picture(320, 180, QImage::Format_RGB888);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG");
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

class ObjectSearchFilterScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitObjectSearchViews();
        static bool registered = false;
        if (!registered) {
            registered = true;
            Corvane::Viewer::RegisterCorvaneStyle();
            Corvane::Media::RegisterMediaControllerTypes();
            CorvaneViewerDefine::RegisterDefineQmlTypes();
            registerResourceTreeTypes();
            qmlRegisterType<TreeOnTestBridge>("Corvane.DeviceSelectionTreeSourceModel", 1, 0,
                                              "DeviceSelectionTreeSourceModel");
            qmlRegisterType<ImageItem>("Corvane.ImageItem", 1, 0, "ImageItem");
            qRegisterMetaType<ObjectSearchFilterViewModel*>("ObjectSearchFilterViewModel*");
            qRegisterMetaType<BestshotFilterTooltipModel*>("BestshotFilterTooltipModel*");
            QMetaAttribute::RegisterMetaType();
        }
        Corvane::QLocaleManager::getInstance()->setLocale(QStringLiteral("English-USA"));
        m_core = std::make_shared<BridgeTest::FakeCoreService>();
        m_bridge = std::make_unique<QCoreServiceManager>(m_core);
        g_bridge = m_bridge.get();
        auto event = std::make_shared<Corvane::Core::FullInfoEvent>();
        Corvane::Core::Device device;
        device.deviceID = "d1";
        device.name = "Recorder A";
        for (const char* id : {"1", "2"}) {
            Corvane::Core::DeviceChannel& channel = device.channels[id];
            channel.deviceID = "d1";
            channel.channelID = id;
            channel.name = std::string("Door ") + id;
            channel.use = true;
            channel.supportPersonSearch = true;
        }
        event->devices["d1"] = device;
        m_bridge->DB()->UpdateByEvent(event);

        // Newest first: a red-top man, a blue-top woman with a bag, a
        // red-and-blue-top man, a white truck.
        Add(4000, QColor(190, 60, 60), [](MetaAttribute& r) {
            r.personGender = {"Male"};
            r.personClothingTopColor = {"Red"};
            r.personClothingBottomColor = {"Black"};
        });
        Add(3000, QColor(60, 90, 190), [](MetaAttribute& r) {
            r.personGender = {"Female"};
            r.personClothingTopColor = {"Blue"};
            r.personBag = {"Wear"};
        });
        Add(2000, QColor(150, 60, 150), [](MetaAttribute& r) {
            r.personGender = {"Male"};
            r.personClothingTopColor = {"Blue", "Red"};
            r.personClothingBottomColor = {"Gray"};
        });
        m_tiles.layoutItems(740, 200);
        m_tiles.updatePositionRoles(0);

        m_page = std::make_unique<ObjectSearchStandIn>(&m_tiles);
        m_engine.rootContext()->setContextProperty("bestShotModel", &m_tiles);
        m_engine.rootContext()->setContextProperty("objectSearchViewModel", m_page.get());
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&m_engine, QUrl::fromLocalFile(QStringLiteral(CORVANE_SOURCE_DIR)
                                                               + "/tests/CorvaneViewer/ViewModel/ObjectSearch/Screens/"
                                                                 "ObjectSearchFilterHarness.qml"));
        m_window.reset(qobject_cast<QQuickWindow*>(component.create()));
        ASSERT_NE(m_window, nullptr) << component.errorString().toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        ASSERT_TRUE(WaitForGui([&] { return Find("objectSearchButton") != nullptr && Tile(2) != nullptr; }));
    }
    void TearDown() override
    {
        m_window.reset();
        m_page.reset();
        m_tiles.clearAll();
        g_bridge = nullptr;
        m_bridge.reset();
    }

    template <class Fill>
    void Add(qint64 time, const QColor& colour, Fill fill)
    {
        MetaAttribute record;
        record.attributeType = static_cast<int>(AiClassType::Person);
        record.deviceId = "d1";
        record.channelId = 1;
        record.deviceTime = time;
        record.imageWidth = 320;
        record.imageHeight = 180;
        record.eventLogId = "e" + std::to_string(time);
        fill(record);
        m_results.push_back(record);
        auto* item = new BestShotItemModel(static_cast<QCoreServiceManager*>(nullptr));
        item->setMetaAttribute(record);
        item->setImageWidth(record.imageWidth);
        item->setImageHeight(record.imageHeight);
        item->setVisible(true);
        EXPECT_TRUE(item->setImageFromSnapshot(Jpeg(colour)));
        m_tiles.appendItem(item);
    }

    QQuickItem* Find(const QString& name) const { return FindQuickItem(m_window.get(), name); }
    QQuickItem* Tile(int row) const { return Find(QStringLiteral("bestShotItem_%1").arg(row)); }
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
    void Click(QQuickItem* item, const QString& name)
    {
        ASSERT_NE(item, nullptr) << name.toStdString();
        ASSERT_TRUE(WaitForGui([&] { return item->isVisible(); })) << name.toStdString();
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, SettledCentre(item));
    }
    void Click(const QString& name) { Click(Find(name), name); }
    bool Shown(const QString& name) const
    {
        QQuickItem* item = Find(name);
        return item && item->isVisible();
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
    QList<bool> TilesVisible() const
    {
        QList<bool> visible;
        for (const BestShotItemModel* item : m_tiles.items())
            visible << item->visible();
        return visible;
    }
    // The search as the page runs it: Search pressed, then the results in.
    void SearchAndFinish()
    {
        Click("objectSearchButton");
        m_page->pane()->setVisibleObjectOptionButtonsByResult(&m_results);
    }
    void Shot(const char* name)
    {
        if (CanGrabWindows()) {
            EXPECT_TRUE(SaveWindowShot(m_window.get(), QStringLiteral(CORVANE_OBJECT_SEARCH_SCREENSHOTS),
                                       QString::fromLatin1(name)));
        }
    }

    std::shared_ptr<BridgeTest::FakeCoreService> m_core;
    std::unique_ptr<QCoreServiceManager> m_bridge;
    std::vector<MetaAttribute> m_results;
    BestShotListModel m_tiles;
    std::unique_ptr<ObjectSearchStandIn> m_page;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

TEST_F(ObjectSearchFilterScreen, TheFinishedSearchOffersOnlyWhatOccursAndRedTopNarrowsAtOnce)
{
    EXPECT_FALSE(Shown("objectSearchOptionArea"));
    Click("objectSearchType_Face");
    Click("objectSearchType_Person");
    EXPECT_TRUE(Find("objectSearchType_Person")->property("checked").toBool());
    EXPECT_FALSE(Find("objectSearchType_Face")->property("checked").toBool());
    Click("objectSearchButton");
    ASSERT_EQ(m_page->searches.size(), 1);
    // A fresh pane: all devices, one hour back (midnight in the first hour)
    // to the end of the day, persons.
    const QTime now = QTime::currentTime();
    const QString from = now.hour() >= 1 ? now.addSecs(-3600).toString("HH:") : QStringLiteral("00:");
    EXPECT_TRUE(m_page->searches[0].startsWith(from)) << m_page->searches[0].toStdString();
    EXPECT_TRUE(m_page->searches[0].endsWith("..23:59:59  0 all")) << m_page->searches[0].toStdString();
    EXPECT_FALSE(Shown("objectSearchOptionArea"));

    m_page->pane()->setVisibleObjectOptionButtonsByResult(&m_results);
    ASSERT_TRUE(WaitForGui([&] { return Shown("objectSearchOptionArea"); }));
    EXPECT_TRUE(Shown("objectSearchGroup_Person"));
    EXPECT_FALSE(Shown("objectSearchGroup_Face") || Shown("objectSearchGroup_Vehicle") || Shown("objectSearchGroup_Ocr"));
    EXPECT_EQ(ShownOptions("objectSearchOption_"),
              QStringList({"PersonGenderMale", "PersonGenderFemale", "PersonClothingTopRed", "PersonClothingTopBlue",
                           "PersonClothingBottomBlack", "PersonClothingBottomGray", "PersonBagWear"}));
    EXPECT_EQ(TilesVisible(), QList<bool>({true, true, true}));

    Click("objectSearchOption_PersonClothingTopRed");
    EXPECT_TRUE(m_page->pane()->isPersonClothingTopRedButtonChecked());
    EXPECT_EQ(m_page->applied, 2) << "the reset of the fresh pane, then the tick";
    EXPECT_EQ(TilesVisible(), QList<bool>({true, false, true}));
    ASSERT_TRUE(WaitForGui([&] { return Find("objectSearchOption_PersonClothingTopRed")->property("checked").toBool(); }));
    ASSERT_TRUE(WaitForGui([&] { return !Tile(1)->isVisible(); }));
    Shot("object_search_pane_red_top");

    // The group's clear unticks and shows everything again, with one change.
    Click("objectSearchClear_Person");
    EXPECT_FALSE(m_page->pane()->isPersonClothingTopRedButtonChecked());
    EXPECT_EQ(m_page->applied, 3);
    EXPECT_EQ(TilesVisible(), QList<bool>({true, true, true}));
    EXPECT_FALSE(Find("objectSearchOption_PersonClothingTopRed")->property("checked").toBool());

    // Folding hides the rows; the next search starts unticked.
    Click("objectSearchOption_PersonBagWear");
    SearchAndFinish();
    EXPECT_FALSE(m_page->pane()->isPersonBagWearButtonChecked());
    Click("objectSearchFold_Person");
    ASSERT_TRUE(WaitForGui([&] { return !Shown("objectSearchOption_PersonGenderMale"); }));
    if (!CanGrabWindows())
        RunThisTestUnderXvfb("ObjectSearchFilterScreen.TheFinishedSearchOffersOnlyWhatOccursAndRedTopNarrowsAtOnce");
}

TEST_F(ObjectSearchFilterScreen, ThePlateTextCountsOnlyOnEnterAndTheOcrClearEmptiesIt)
{
    Click("objectSearchType_Ocr");
    SearchAndFinish();
    ASSERT_EQ(m_page->searches.size(), 1);
    EXPECT_TRUE(m_page->searches[0].endsWith(" 3 all")) << m_page->searches[0].toStdString();
    ASSERT_TRUE(WaitForGui([&] { return Shown("objectSearchGroup_Ocr"); }));
    EXPECT_FALSE(Shown("objectSearchGroup_Person"));
    QQuickItem* box = Find("objectSearchPlateText");
    EXPECT_EQ(box->property("placeholderText").toString(), "ABC-1234");
    Click("objectSearchPlateText");
    for (const char c : std::string(" ab[12"))
        QTest::keyClick(m_window.get(), c);
    EXPECT_EQ(m_page->pane()->ocrLicensePlateText(), "") << "typing alone changes nothing";
    const int applied = m_page->applied;
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    EXPECT_EQ(m_page->pane()->ocrLicensePlateText(), " ab[12") << "unchanged: no trimming, no case";
    EXPECT_EQ(m_page->applied, applied + 1);

    Click("objectSearchClear_Ocr");
    EXPECT_EQ(m_page->pane()->ocrLicensePlateText(), "");
    EXPECT_EQ(box->property("text").toString(), "");
    EXPECT_EQ(m_page->applied, applied + 2);
}

TEST_F(ObjectSearchFilterScreen, TheTilesPopUpOffersItsValuesAndApplyNarrowsAndReticksThePane)
{
    SearchAndFinish();
    ASSERT_TRUE(WaitForGui([&] { return Shown("objectSearchOptionArea"); }));
    // The pane's bottom Gray leaves the gray man and the woman, who has no
    // bottom colour; the man's pop-up starts from it.
    Click("objectSearchOption_PersonClothingBottomGray");
    EXPECT_EQ(TilesVisible(), QList<bool>({false, true, true}));
    QTest::mouseMove(m_window.get(), SettledCentre(Tile(2)));
    QQuickItem* filterButton = FindQuickItem(Tile(2), "bestShotFilterButton");
    ASSERT_TRUE(WaitForGui([&] { return filterButton->isVisible(); }));
    Click(filterButton, "bestShotFilterButton");
    ASSERT_TRUE(WaitForGui([&] { return Shown("bestShotFilterApply"); }));
    // This man's values: male, tops blue and red, bottom gray.
    ASSERT_TRUE(WaitForGui([&] { return ShownOptions("bestShotFilterOption_").size() == 4; }));
    EXPECT_EQ(ShownOptions("bestShotFilterOption_"),
              QStringList({"PersonGenderMale", "PersonClothingTopRed", "PersonClothingTopBlue", "PersonClothingBottomGray"}));
    EXPECT_TRUE(Find("bestShotFilterOption_PersonClothingBottomGray")->property("checked").toBool()) << "from the pane";
    Shot("object_search_filter_popup");

    // Toggling alone applies nothing; Apply narrows and re-ticks the pane.
    Click("bestShotFilterOption_PersonClothingBottomGray");
    Click("bestShotFilterOption_PersonClothingTopRed");
    EXPECT_EQ(TilesVisible(), QList<bool>({false, true, true}));
    Click("bestShotFilterApply");
    EXPECT_EQ(TilesVisible(), QList<bool>({true, false, true}));
    EXPECT_TRUE(m_page->pane()->isPersonClothingTopRedButtonChecked());
    EXPECT_FALSE(m_page->pane()->isPersonClothingBottomGrayButtonChecked());
    ASSERT_TRUE(WaitForGui([&] { return !Shown("bestShotFilterApply"); }));
    EXPECT_TRUE(Find("objectSearchOption_PersonClothingTopRed")->property("checked").toBool());
    EXPECT_FALSE(Find("objectSearchOption_PersonClothingBottomGray")->property("checked").toBool());
    if (!CanGrabWindows())
        RunThisTestUnderXvfb("ObjectSearchFilterScreen.TheTilesPopUpOffersItsValuesAndApplyNarrowsAndReticksThePane");
}

} // namespace

#include "ObjectSearchFilterScreenTest.moc"

TEST_F(ObjectSearchFilterScreen, TheCalendarPopUpPicksARangeEitherWayRoundWithinItsLimits)
{
    const QDate today = QDate::currentDate();
    const auto day = [&](const QDate& date) {
        return Find(QStringLiteral("corvaneCalendarDay_") + date.toString(QStringLiteral("yyyyMMdd")));
    };
    const auto text = [&](const char* name) { return Find(QLatin1String(name))->property("text").toString(); };
    const QString todayText = today.toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(text("objectSearchFromDate"), todayText);
    EXPECT_EQ(text("objectSearchToDate"), todayText);

    // Tomorrow is the last day offered; the day after it cannot be picked.
    Click("objectSearchCalendarButton");
    ASSERT_TRUE(WaitForGui([&] { return Shown("corvaneCalendar") && day(today) != nullptr; }));
    if (!day(today.addDays(2)))
        Click("corvaneCalendarNextMonth");
    ASSERT_NE(day(today.addDays(2)), nullptr);
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, SettledCentre(day(today.addDays(2))));
    EXPECT_TRUE(Shown("corvaneCalendar"));
    EXPECT_EQ(text("objectSearchFromDate"), todayText);

    // The later day first, then the earlier: the range comes out in order
    // and fills both editors; the times stay.
    const QString toTime = text("objectSearchToTime");
    if (!day(today.addDays(1)))
        Click("corvaneCalendarNextMonth");
    Click(day(today.addDays(1)), QStringLiteral("tomorrow"));
    EXPECT_TRUE(Shown("corvaneCalendar"));
    for (int back = 0; back < 3 && !day(today.addDays(-40)); ++back)
        Click("corvaneCalendarPrevMonth");
    Click(day(today.addDays(-40)), QStringLiteral("40 days back"));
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

// A caller's channel filter (the event panel's and the resource menus'
// searches) selects those cameras in the device tree, also when the tree
// gets them only after the call.
TEST_F(ObjectSearchFilterScreen, AChannelFilterSelectsItsCamerasInTheDeviceTree)
{
    QQuickItem* pane = Find(QStringLiteral("objectSearchFilterView"));
    ASSERT_NE(pane, nullptr);
    auto* tree = qvariant_cast<QObject*>(pane->property("deviceTree"));
    ASSERT_NE(tree, nullptr);
    const auto summary = [&] { return Find(QStringLiteral("objectSearchDeviceSummary"))->property("text").toString(); };
    EXPECT_EQ(summary(), QStringLiteral("All"));

    QMetaObject::invokeMethod(tree, "selectChannels", Q_ARG(QVariant, QVariant(QStringList{"d1_2"})));
    ASSERT_TRUE(WaitForGui([&] { return summary() == QLatin1String("Door 2"); })) << summary().toStdString();
    Click("objectSearchButton");
    ASSERT_EQ(m_page->searches.size(), 1);
    EXPECT_TRUE(m_page->searches[0].endsWith(" d1_2 0 chosen")) << m_page->searches[0].toStdString();

    // A camera the tree does not list yet is selected once it does.
    QMetaObject::invokeMethod(tree, "selectChannels", Q_ARG(QVariant, QVariant(QStringList{"d1_3"})));
    auto event = std::make_shared<Corvane::Core::FullInfoEvent>();
    Corvane::Core::Device device = m_bridge->DB()->GetDevices().at("d1");
    Corvane::Core::DeviceChannel& third = device.channels["3"];
    third.deviceID = "d1";
    third.channelID = "3";
    third.name = "Door 3";
    third.use = true;
    third.supportPersonSearch = true;
    event->devices["d1"] = device;
    m_bridge->DB()->UpdateByEvent(event);
    QMetaObject::invokeMethod(pane, "initializeTree");
    ASSERT_TRUE(WaitForGui([&] { return summary() == QLatin1String("Door 3"); })) << summary().toStdString();

    // A reset drops the selection and what was waiting.
    QMetaObject::invokeMethod(tree, "selectChannels", Q_ARG(QVariant, QVariant(QStringList{"d1_9"})));
    QMetaObject::invokeMethod(tree, "reset");
    ASSERT_TRUE(WaitForGui([&] { return summary() == QLatin1String("All"); })) << summary().toStdString();
}
