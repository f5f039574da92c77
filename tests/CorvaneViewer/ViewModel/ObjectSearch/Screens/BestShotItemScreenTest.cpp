// The best-shot tiles in the AI search's result view, over the page's real
// view model and the bridge's stand-in core: placed by the layout, pressed
// for their details, flagged through the model, the result view's own
// filter pop-up opened at a tile with that tile's values, plays and
// bookmarks asked for or removed through the result view, the detail
// pinned. Screenshots are saved under Xvfb.

#include "BestShotItemModel.h"
#include "BestShotListModel.h"
#include "BestShotViewModel.h"
#include "ObjectSearchRig.h"
#include "ObjectSearchViewModel.h"

#include <CorvaneStyleRegistration.h>
#include <DeviceFilterTreeSourceModel.h>
#include <FilterTreeRegistration.h>
#include <ImageItem.h>
#include <ObjectSearchRegistration.h>
#include <Locale/QLocaleManager.h>
#include <ResourceTreeRegistration.h>

#include <QuickScreens.h>

#include <QColor>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QUrl>
#include <QVariant>
#include <QtQml>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using CorvaneTest::CanGrabWindows;
using CorvaneTest::FindQuickItem;
using CorvaneTest::RunThisTestUnderXvfb;
using CorvaneTest::SaveWindowShot;
using CorvaneTest::WaitForGui;
using namespace ObjectSearchTest;

// Loads the result view from QML into a real window, fills it with three records (a person, a
// vehicle and a plate, in rows 0 to 2) and drives it with simulated mouse events. The fixture
// registers the QML types, hands the view its models as context properties and goes on to the test
// body once the last tile exists. The tests read the outcome from the list model, from properties
// of items found by name and from signals spied on the result view. The page model and the channel
// tree that QML creates share one bridge, which the tree reaches through a global pointer.
class BookmarkSetting : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enableBookmark MEMBER enableBookmark CONSTANT)

public:
    // The property is CONSTANT and has no notify signal, so a change made after the view is
    // created would not reach its bindings.
    bool enableBookmark = true;
};

// The page's views live in the object search library's resources.
static void InitObjectSearchViews()
{
    // Q_INIT_RESOURCE declares an external function and cannot be used inside a namespace, so this
    // helper has to stay outside the anonymous one below.
    Q_INIT_RESOURCE(corvane_object_search_views);
}

namespace {

// Borrowed from the rig of the running test: set in SetUp before the QML is created and cleared in
// TearDown.
QCoreServiceManager* g_bridge = nullptr;

// The result table's channel tree, on the test's bridge.
class ChannelTreeOnTestBridge : public DeviceFilterTreeSourceModel
{
public:
    // QML creates the object itself and can pass no bridge, so the constructor reads the global at
    // that moment.
    explicit ChannelTreeOnTestBridge(QObject* parent = nullptr)
        : DeviceFilterTreeSourceModel(g_bridge, parent)
    {
    }
};

class BestShotItemScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitObjectSearchViews();
        // QML type registration is process-wide while SetUp runs for each test, so the flag keeps
        // it to the first one.
        static bool registered = false;
        if (!registered) {
            registered = true;
            Corvane::Viewer::RegisterCorvaneStyle();
            Corvane::Viewer::RegisterFilterTreeTypes();
            Corvane::Viewer::RegisterObjectSearchTypes();
            registerResourceTreeTypes();
            // The test's subclass takes the import name and type name that the QML uses, so the
            // tree made by the view lands on the test's bridge.
            qmlRegisterType<ChannelTreeOnTestBridge>("Corvane.DeviceFilterTreeSourceModel", 1, 0,
                                                     "DeviceFilterTreeSourceModel");
            qmlRegisterType<ImageItem>("Corvane.ImageItem", 1, 0, "ImageItem");
        }
        // The expected texts, such as "Object properties (Person)" and "No bag", depend on this
        // language.
        Corvane::QLocaleManager::getInstance()->setLocale(QStringLiteral("English-USA"));
        // Has to come before component.create(), because a channel tree made there reads the
        // pointer in its constructor.
        g_bridge = m_rig.bridge.get();
        // Each tile's picture of its own colour.
        m_rig.ServeSnapshots([](const std::string& url) {
            const QColor colours[] = {QColor(180, 60, 60), QColor(60, 120, 180), QColor(90, 160, 90)};
            // The last digit of the address picks the colour: an address ending in 1 gives 1 % 3 =
            // 1, the blue one.
            return Jpeg(320, 180, colours[(url.back() - '0') % 3]);
        });
        std::vector<MetaAttribute> results;
        // Appends one record; fill sets the attributes that belong to its class. The times passed
        // below fall from 3000 to 1000, so the records are added newest first.
        const auto add = [&](AiClassType type, qint64 time, const std::string& eventLogId, const std::string& bookmarkId,
                             auto fill) {
            MetaAttribute record = Result("d1", 1, time, type);
            // The size is read before push_back, so the addresses end in 0, 1 and 2 and each
            // record gets its own picture.
            record.imageUrl += std::to_string(results.size());
            record.imageWidth = 320;
            record.imageHeight = 180;
            record.eventLogId = eventLogId;
            record.bookmarkId = bookmarkId;
            fill(record);
            results.push_back(record);
        };
        // No bottom colour is set here on purpose for the details: the first test expects a "-" on
        // that line.
        add(AiClassType::Person, 3000, "e1", "", [](MetaAttribute& r) {
            r.personGender = {"Male"};
            r.personClothingTopColor = {"Red", "Blue"};
            r.personBag = {"No"};
        });
        add(AiClassType::Vehicle, 2000, "e2", "", [](MetaAttribute& r) {
            r.vehicleType = {"Truck"};
            r.vehicleColor = {"White"};
        });
        add(AiClassType::Ocr, 1000, "e3", "00000000000000000000000000000000",
            [](MetaAttribute& r) { r.ocrNumber = "AB123"; });

        m_model = std::make_unique<ObjectSearchViewModel>(m_rig.bridge.get());
        // Both context properties are set before the component is created, so the view's bindings
        // find them at their first evaluation. The context does not take ownership; the fixture
        // keeps both objects alive.
        m_engine.rootContext()->setContextProperty("objectSearchViewModel", m_model.get());
        m_engine.rootContext()->setContextProperty("localSettingViewModel", &m_setting);
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&m_engine);
        // The source comes from memory; the address passed with it serves as the base for relative
        // names and appears in error messages.
        component.setData("import QtQuick 2.15\n"
                          "import \"qrc:/Qml/View/Popup/EventSearch\"\n"
                          "ObjectSearchResultView { width: 1015; height: 659 }\n",
                          QUrl(QStringLiteral("qrc:/BestShotResults.qml")));
        // The caller owns what create() returns. A failed load or a root that is not an item
        // leaves the pointer null, and the assertion then prints the QML errors.
        m_results.reset(qobject_cast<QQuickItem*>(component.create()));
        ASSERT_NE(m_results, nullptr) << component.errorString().toStdString();
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(1015, 659);
        m_window->setColor(QColor("#1e2126"));
        // This sets the visual parent only; m_results still owns the view.
        m_results->setParentItem(m_window->contentItem());
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));

        // The spy is connected before setData, so a signal sent during that call is counted too.
        QSignalSpy closed(Tiles(), &BestShotViewModel::closeLoading);
        Tiles()->setData(results);
        ASSERT_TRUE(WaitForGui([&] { return closed.count() == 1; }));
        // The end of loading does not by itself mean that the delegates exist, so the last row's
        // tile is awaited as well.
        ASSERT_TRUE(WaitForGui([&] { return Tile(2) != nullptr; }));
    }
    void TearDown() override
    {
        // The view goes first, while the window and the model it is bound to are still alive.
        m_results.reset();
        m_window.reset();
        m_model.reset();
        g_bridge = nullptr;
    }

    BestShotViewModel* Tiles() const { return m_model->bestShotViewModel(); }
    BestShotListModel* List() const { return Tiles()->bestShotListModel(); }
    QQuickItem* Tile(int row) const { return FindQuickItem(m_window.get(), QStringLiteral("bestShotItem_%1").arg(row)); }
    // Searches below one tile, because the tiles repeat the same button names. The row's tile must
    // exist.
    QQuickItem* In(int row, const char* name) const { return FindQuickItem(Tile(row), QString::fromLatin1(name)); }
    QQuickItem* Anywhere(const QString& name) const { return FindQuickItem(m_window.get(), name); }
    // Gives window coordinates for the mouse events: an item of 100 by 40 at scene position (10,
    // 20) gives (60, 40). The item must not be null.
    QPoint Centre(QQuickItem* item) const { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); }
    void Hover(int row)
    {
        QTest::mouseMove(m_window.get(), Centre(Tile(row)));
        // Lets the event loop run briefly, so that the hover can take effect.
        QTest::qWait(20);
    }
    void Click(QQuickItem* item) { QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, Centre(item)); }
    // The pop-up is looked up through the QObject tree, not the visual item tree.
    QObject* Tooltip() const { return m_results->findChild<QObject*>(QStringLiteral("bestShotFilterTooltip")); }
    bool Shown(const QString& name) const
    {
        QQuickItem* item = Anywhere(name);
        // False for a missing item as well as a hidden one; isVisible() also takes hidden
        // ancestors into account.
        return item && item->isVisible();
    }
    QString Text(const QString& name) const
    {
        QQuickItem* item = Anywhere(name);
        // The placeholder names the missing item in a failed comparison, so it cannot be mistaken
        // for an empty text.
        return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
    }

    // Members are destroyed in reverse order, so the engine goes before the setting and the rig;
    // keep the rig first, since the model uses its bridge.
    Rig m_rig;
    BookmarkSetting m_setting;
    std::unique_ptr<ObjectSearchViewModel> m_model;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_results;
};

TEST_F(BestShotItemScreen, TilesSitWhereTheLayoutPutThemAndAPressShowsTheDetails)
{
    for (int row = 0; row < 3; ++row) {
        const BestShotItemModel* item = List()->items()[row];
        QQuickItem* tile = Tile(row);
        // The model's layout is the reference; the tile's floating-point geometry is cut to whole
        // pixels before comparing.
        EXPECT_EQ(QRect(int(tile->x()), int(tile->y()), int(tile->width()), int(tile->height())),
                  QRect(item->x(), item->y(), item->width(), item->height())) << row;
        EXPECT_TRUE(tile->isVisible());
    }
    Click(Tile(0));
    // Read straight after the click, so the selection has to change within the event itself, while
    // the detail lines are awaited.
    EXPECT_EQ(Tiles()->selectedIndex(), 0);
    ASSERT_TRUE(WaitForGui([&] { return Anywhere("bestShotDetailLine_3") != nullptr; }));
    EXPECT_EQ(Text("bestShotDetailTitle"), "Object properties (Person)");
    EXPECT_EQ(Text("bestShotDetailTime"), List()->items()[0]->displayTime());
    // Keeps the comparison above from passing with two empty texts.
    EXPECT_FALSE(Text("bestShotDetailTime").isEmpty());
    EXPECT_EQ(Text("bestShotDetailLine_0"), QString::fromUtf8("\xc2\xb7  Gender : Male"));
    EXPECT_EQ(Text("bestShotDetailLine_1"), QString::fromUtf8("\xc2\xb7  Clothing (Top) : Red, Blue"));
    EXPECT_EQ(Text("bestShotDetailLine_2"), QString::fromUtf8("\xc2\xb7  Clothing (Bottom) : -"));
    EXPECT_EQ(Text("bestShotDetailLine_3"), QString::fromUtf8("\xc2\xb7  Bag : No bag"));
    // Plain text shows markup characters in a value as they are instead of interpreting them.
    EXPECT_EQ(Anywhere("bestShotDetailTitle")->property("textFormat").toInt(), int(Qt::PlainText));
    if (CanGrabWindows()) {
        EXPECT_TRUE(SaveWindowShot(m_window.get(), QStringLiteral(CORVANE_OBJECT_SEARCH_SCREENSHOTS),
                                   QStringLiteral("best_shot_tiles_detail")));
    }

    // A double click asks the result view to play the tile's channel.
    QSignalSpy plays(m_results.get(), SIGNAL(playRequested(QString, QString, QVariant)));
    QTest::mouseDClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, Centre(Tile(1)) + QPoint(-40, -40));
    ASSERT_EQ(plays.count(), 1);
    EXPECT_EQ(plays.at(0).at(0).toString(), "d1");
    EXPECT_EQ(plays.at(0).at(1).toString(), "1");
    // value<QVariant>() yields the inner value if the argument is a nested variant and the
    // argument itself otherwise. 2000 is the time of the record in row 1.
    EXPECT_EQ(plays.at(0).at(2).value<QVariant>().toLongLong(), 2000);
    // Without window grabbing the checks above have still run here; the test is then repeated
    // under Xvfb. The string must match the suite and test name, so rename both together.
    if (!CanGrabWindows())
        RunThisTestUnderXvfb("BestShotItemScreen.TilesSitWhereTheLayoutPutThemAndAPressShowsTheDetails");
}

TEST_F(BestShotItemScreen, FlagAndFilterButtonsShowOnHoverAndActInOrder)
{
    EXPECT_FALSE(In(1, "bestShotFlagButton")->isVisible());
    Hover(1);
    ASSERT_TRUE(WaitForGui([&] { return In(1, "bestShotFlagButton")->isVisible(); }));
    Click(In(1, "bestShotFlagButton"));
    EXPECT_TRUE(List()->items()[1]->flagChecked());

    // The result view's filter pop-up opens at the truck's tile with the
    // vehicle's values only.
    Hover(1);
    ASSERT_TRUE(WaitForGui([&] { return In(1, "bestShotFilterButton")->isVisible(); }));
    Click(In(1, "bestShotFilterButton"));
    QObject* tooltip = Tooltip();
    ASSERT_NE(tooltip, nullptr);
    EXPECT_TRUE(tooltip->property("closeY").toBool());
    EXPECT_TRUE(WaitForGui([&] { return tooltip->property("visible").toBool(); }));
    // The pop-up belongs to the result view and takes the pressed tile as its parent.
    EXPECT_EQ(tooltip->property("parent").value<QQuickItem*>(), Tile(1));
    EXPECT_TRUE(WaitForGui([&] {
        return Shown("bestShotFilterOption_VehicleTypeTruck") && Shown("bestShotFilterOption_VehicleColorWhite");
    }));
    // Checked after the expected options have appeared, since a pop-up not yet filled would pass
    // these two lines as well.
    EXPECT_FALSE(Shown("bestShotFilterOption_VehicleTypeBus"));
    EXPECT_FALSE(Shown("bestShotFilterOption_PersonGenderMale"));
    // Still flagged and the buttons stay while the pop-up is open.
    EXPECT_TRUE(In(1, "bestShotFlagButton")->isVisible());
    if (CanGrabWindows()) {
        EXPECT_TRUE(SaveWindowShot(m_window.get(), QStringLiteral(CORVANE_OBJECT_SEARCH_SCREENSHOTS),
                                   QStringLiteral("best_shot_filter_popup")));
    }

    // Licence plates have no filter button.
    Hover(2);
    ASSERT_TRUE(WaitForGui([&] { return In(2, "bestShotFlagButton")->isVisible(); }));
    // The visible flag button proves that the hover arrived, so the filter button is hidden for
    // another reason. The item itself must exist, as it is dereferenced.
    EXPECT_FALSE(In(2, "bestShotFilterButton")->isVisible());
    if (!CanGrabWindows())
        RunThisTestUnderXvfb("BestShotItemScreen.FlagAndFilterButtonsShowOnHoverAndActInOrder");
}

TEST_F(BestShotItemScreen, BookmarkButtonAsksToAddOrToDelete)
{
    Click(Tile(2));
    ASSERT_TRUE(WaitForGui([&] { return Anywhere("bestShotDetailLine_0") != nullptr; }));
    EXPECT_EQ(Text("bestShotDetailTitle"), "Object properties (LPR)");
    EXPECT_EQ(Text("bestShotDetailLine_0"), QString::fromUtf8("\xc2\xb7  LPR : AB123"));
    QQuickItem* bookmark = Anywhere("bestShotBookmarkButton");
    ASSERT_NE(bookmark, nullptr);
    // A click on a disabled button would send no request, so both states are awaited.
    ASSERT_TRUE(WaitForGui([&] { return bookmark->isVisible() && bookmark->isEnabled(); }));
    // The signals are declared in QML and have no C++ member to point to, hence the string form of
    // the spies.
    QSignalSpy adds(m_results.get(), SIGNAL(addBookmarkRequested(QString, QString, QVariant, QString, int)));
    QSignalSpy deletes(m_results.get(), SIGNAL(deleteBookmarkRequested(QString, QString)));
    Click(bookmark); // 32 zeros: no bookmark yet
    ASSERT_EQ(adds.count(), 1);
    EXPECT_EQ(adds.at(0).at(0).toString(), "d1");
    EXPECT_EQ(adds.at(0).at(1).toString(), "1");
    EXPECT_EQ(adds.at(0).at(2).value<QVariant>().toLongLong(), 1000);
    EXPECT_EQ(adds.at(0).at(3).toString(), "e3");
    EXPECT_EQ(adds.at(0).at(4).toInt(), 3);

    // The record is found by its event log id, e3 being the plate in row 2, and now carries
    // bookmark b7.
    List()->setBookmark("e3", "b7");
    // Waiting for the new text makes sure that the next click meets the changed state and asks to
    // delete.
    ASSERT_TRUE(WaitForGui([&] { return bookmark->property("text").toString() == QString::fromUtf8("\xe2\x98\x85"); }));
    Click(bookmark);
    ASSERT_EQ(deletes.count(), 1);
    EXPECT_EQ(deletes.at(0).at(0).toString(), "b7");
    EXPECT_EQ(deletes.at(0).at(1).toString(), "d1");
    // Still one: the second click did not ask to add again.
    EXPECT_EQ(adds.count(), 1);

    // The pin pins the result view's detail pop-up.
    Click(Anywhere("bestShotPinButton"));
    EXPECT_TRUE(WaitForGui([&] { return m_results->property("isPopupAnchored").toBool(); }));
    QObject* pinned = m_results->findChild<QObject*>(QStringLiteral("objectSearchAnchoredDetail"));
    ASSERT_NE(pinned, nullptr);
    EXPECT_TRUE(WaitForGui([&] { return pinned->property("visible").toBool(); }));
}

} // namespace

#include "BestShotItemScreenTest.moc"
