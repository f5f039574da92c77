// The grid list view over a real table model whose rows come from the row
// builder and whose pictures come from the bridge's stand-in core: header
// clicks sort, the channel filter narrows, a press shows the best shot in
// its tooltip and the pin anchors it, and the bookmark button asks for the
// right action. Screenshots are saved under Xvfb.

#include "GridListViewModel.h"
#include "ObjectSearchRig.h"

#include <CorvaneStyleRegistration.h>
#include <Locale/QLocaleManager.h>
#include <ResourceTreeRegistration.h>
#include <DeviceFilterTreeSourceModel.h>

#include <QuickScreens.h>

#include <QColor>
#include <QImage>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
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

// The page's views live in the object search library's resources.
static void InitObjectSearchGridViews()
{
    // Q_INIT_RESOURCE must be expanded outside any namespace, so this helper sits at file scope
    // before the anonymous namespace opens.
    Q_INIT_RESOURCE(corvane_object_search_views);
}

namespace {

// QML constructs registered types itself and can only pass a parent, so the bridge reaches
// TestDeviceFilterTree through this global. It must be set before the harness is created, and it
// is valid only between SetUp and TearDown.
QCoreServiceManager* g_bridge = nullptr;

// The view's channel filter tree, made by QML, names cameras from the
// test's object cache.
class TestDeviceFilterTree : public DeviceFilterTreeSourceModel
{
public:
    explicit TestDeviceFilterTree(QObject* parent = nullptr)
        : DeviceFilterTreeSourceModel(g_bridge, parent)
    {
    }
};

// Exposed to QML as callLog. Calls are kept in order as plain strings, so one list comparison
// checks the actions, their arguments and their sequence.
class GridCallLog : public QObject
{
    Q_OBJECT

public:
    QStringList calls;
    Q_INVOKABLE void record(const QString& call) { calls << call; }
};

// Exposed to QML as localSettingViewModel. The property is CONSTANT and has no change signal, so a
// different value has to be set before the harness is created for bindings to see it.
class GridSetting : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enableBookmark MEMBER enableBookmark CONSTANT)

public:
    bool enableBookmark = true;
};

class ObjectSearchGridScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitObjectSearchGridViews();
        g_bridge = m_rig.bridge.get();
        static bool registered = false;
        // SetUp runs for each test but QML registrations last for the whole process, so the static
        // flag keeps them to one round.
        if (!registered) {
            registered = true;
            Corvane::Viewer::RegisterCorvaneStyle();
            // Registered under the module and type name that the view imports, so the tree it
            // creates is the subclass bound to g_bridge.
            qmlRegisterType<TestDeviceFilterTree>("Corvane.DeviceFilterTreeSourceModel", 1, 0,
                                                  "DeviceFilterTreeSourceModel");
            registerResourceTreeTypes();
        }
        // The tests compare English texts such as "6 results", so the language is fixed before any
        // QML loads.
        Corvane::QLocaleManager::getInstance()->setLocale(QStringLiteral("English-USA"));
        // One name carries markup on purpose, to check that cells and tree rows show names as
        // plain text.
        m_rig.NameChannels({{"d1", "1", "Lobby"}, {"d1", "2", "Parking"}, {"d2", "1", "Gate <b>East</b>"}});
        const std::vector<unsigned char> picture = Jpeg(320, 180, QColor(40, 160, 220));
        // The lambda holds its own copy of the picture because it is called after SetUp has
        // returned. Each URL gets the same bytes, so the picture alone can't tell which row was
        // requested.
        m_rig.ServeSnapshots([picture](const std::string&) { return picture; });
        // Read as pairs, rows 0 and 4 are Lobby, row 1 alone is Parking, and rows 2, 3 and 5 are
        // Gate. The sort and filter checks depend on this spread.
        const char* devices[] = {"d1", "d1", "d2", "d2", "d1", "d2"};
        const int channels[] = {1, 2, 1, 1, 1, 1};
        for (int i = 0; i < 6; ++i) {
            // Each row is one minute older than the one before, so the list starts newest first
            // and row 5, at 1714557300000, is the oldest. Rows 2 and 5 are vehicles, the rest
            // persons.
            MetaAttribute r = Result(devices[i], channels[i], 1714557600000 - i * 60000LL,
                                     i % 3 == 2 ? AiClassType::Vehicle : AiClassType::Person);
            r.imageWidth = 320;
            r.imageHeight = 180;
            // Both person and vehicle attributes are set on each row, so the text expected for row
            // 0 also shows that a person row leaves out the truck values.
            r.personGender = {"Male"};
            r.personClothingTopColor = {"Red"};
            r.vehicleType = {"Truck"};
            r.vehicleColor = {"White"};
            m_list.push_back(r);
        }
        m_list[1].bookmarkId = "bk1";

        m_engine.addImportPath(QStringLiteral("qrc:/"));
        // Context properties are set before create() so that bindings find them on first
        // evaluation. The engine doesn't take ownership; the fixture keeps these objects.
        m_engine.rootContext()->setContextProperty("gridModel", &m_model);
        m_engine.rootContext()->setContextProperty("callLog", &m_calls);
        m_engine.rootContext()->setContextProperty("localSettingViewModel", &m_setting);
        QQmlComponent component(&m_engine, QUrl::fromLocalFile(QStringLiteral(CORVANE_SOURCE_DIR)
                                                               + "/tests/CorvaneViewer/ViewModel/ObjectSearch/Screens/"
                                                                 "ObjectSearchGridHarness.qml"));
        m_window.reset(qobject_cast<QQuickWindow*>(component.create()));
        ASSERT_NE(m_window, nullptr) << component.errorString().toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        // The spy is attached before setData so that a signal emitted during the call is counted
        // too.
        QSignalSpy finished(&m_model, &GridListViewModel::searchFinished);
        m_model.setData(&m_list);
        // The signal alone doesn't mean the delegates exist, so this also waits for a cell of the
        // last row.
        ASSERT_TRUE(WaitForGui([&] { return finished.count() == 1 && Item("gridCell_5_2") != nullptr; }));
    }
    void TearDown() override
    {
        // The window goes first, while the global bridge pointer is still set and the engine is
        // still alive.
        m_window.reset();
        g_bridge = nullptr;
    }

    QQuickItem* Item(const QString& name) const { return FindQuickItem(m_window.get(), name); }
    QString Cell(int row, int column) const
    {
        QQuickItem* cell = Item(QStringLiteral("gridCell_%1_%2").arg(row).arg(column));
        return cell ? cell->property("text").toString() : QStringLiteral("<none>");
    }
    QPoint Centre(QQuickItem* item) const
    {
        // Mouse events and pixel lookups need window coordinates, hence the mapping from the
        // item's own. The item must not be null.
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    void Click(QQuickItem* item) { QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, Centre(item)); }
    void Shot(const char* name)
    {
        if (CanGrabWindows()) {
            EXPECT_TRUE(SaveWindowShot(m_window.get(), QStringLiteral(CORVANE_OBJECT_SEARCH_SCREENSHOTS),
                                       QString::fromLatin1(name)));
        }
    }

    // Members are destroyed in reverse order, so the declaration order matters: the rig outlives
    // the model that uses its bridge, the list outlives the model given its address, and the
    // engine goes before the objects it exposes.
    Rig m_rig;
    std::vector<MetaAttribute> m_list;
    GridListViewModel m_model{m_rig.bridge.get()};
    GridCallLog m_calls;
    GridSetting m_setting;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

TEST_F(ObjectSearchGridScreen, HeadersSortAndTheChannelFilterNarrows)
{
    EXPECT_EQ(Cell(0, 2), "Lobby");
    EXPECT_EQ(Cell(2, 2), "Gate <b>East</b>"); // plain text
    // The text property would hold the tags in either case; only the format shows that they aren't
    // rendered.
    EXPECT_EQ(Item("gridCell_2_2")->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_EQ(Cell(0, 4), "Male, Red (Top), ");
    EXPECT_EQ(Item("gridResultCount")->property("text").toString(), "6 results");
    Shot("grid_list");

    Click(Item("tableHeader_1")); // descending at first: now ascending
    // Waits for both sides: the cell must match the model's first row, and that row must be the
    // oldest result.
    ASSERT_TRUE(WaitForGui([&] { return Cell(0, 1) == m_model.data(m_model.index(0, 1), Qt::DisplayRole).toString()
                                        && m_model.data(m_model.index(0, 1), GridListViewModel::DeviceTimeRole).toLongLong()
                                               == m_list[5].deviceTime; }));
    // By name the order is Gate, Lobby, Parking, so Parking on top means descending.
    Click(Item("tableHeader_2"));
    ASSERT_TRUE(WaitForGui([&] { return Cell(0, 2) == "Parking"; }));
    Click(Item("tableHeader_0")); // bookmarked first
    ASSERT_TRUE(WaitForGui([&] {
        return m_model.data(m_model.index(0, 0), GridListViewModel::BookmarkIdRole).toString() == "bk1";
    }));

    Click(Item("tableFilter_2"));
    ASSERT_TRUE(WaitForGui([&] { return Item("treeRow_d2_1") != nullptr && Item("treeRow_d2_1")->isVisible(); }));
    EXPECT_EQ(Item("treeRow_d2_1")->property("textFormat").toInt(), int(Qt::PlainText));
    Shot("grid_channel_filter");
    Click(Item("treeRow_d2_1"));
    // Three of the six rows, 2, 3 and 5, belong to d2 channel 1.
    ASSERT_TRUE(WaitForGui([&] { return m_model.rowCount() == 3; }));
    EXPECT_EQ(Item("gridResultCount")->property("text").toString(), "3 results");
    // Where windows can't be grabbed, the checks above have run without screenshots, so the test
    // is run again under Xvfb. The string must match the test's full name.
    if (!CanGrabWindows())
        RunThisTestUnderXvfb("ObjectSearchGridScreen.HeadersSortAndTheChannelFilterNarrows");
}

TEST_F(ObjectSearchGridScreen, APressShowsTheBestShotAndThePinAnchorsIt)
{
    QQuickItem* cell = Item("gridCell_2_1");
    QTest::mousePress(m_window.get(), Qt::LeftButton, Qt::NoModifier, Centre(cell));
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, Qt::NoModifier, Centre(cell));
    ASSERT_TRUE(WaitForGui([&] { return m_model.image().size() == QSize(320, 180); }));
    QQuickItem* picture = Item("gridPictureImage");
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(WaitForGui([&] { return picture->isVisible(); }));
    // As the same picture is served for each URL, this is what ties the request to the pressed
    // row.
    EXPECT_EQ(m_rig.SnapshotRequests().back()->urlList, std::vector<std::string>{m_list[2].imageUrl});
    if (CanGrabWindows()) {
        // Gives the scene time to render the picture after it turns visible.
        QTest::qWait(100);
        const QImage frame = m_window->grabWindow();
        const QPoint middle = Centre(picture);
        const QColor seen = frame.pixelColor(middle);
        // JPEG is lossy and the picture may be scaled, so a margin is allowed: blue may be 196 to
        // 244 and red 16 to 64.
        EXPECT_NEAR(seen.blue(), 220, 24) << seen.name().toStdString();
        EXPECT_NEAR(seen.red(), 40, 24) << seen.name().toStdString();
    }
    Shot("grid_picture_popup");

    Click(Item("gridPicturePin"));
    ASSERT_TRUE(WaitForGui([&] { return Item("gridAnchoredPin") != nullptr && Item("gridAnchoredPin")->isVisible(); }));
    EXPECT_TRUE(Item("gridView")->property("isPopupAnchored").toBool());
    Click(Item("gridAnchoredPin"));
    EXPECT_FALSE(Item("gridView")->property("isPopupAnchored").toBool());

    m_calls.calls.clear();
    Click(Item("gridBookmarkButton_0"));
    Click(Item("gridBookmarkButton_1"));
    // Row 0 has no bookmark and asks to add one; row 1 was given bk1 in SetUp and asks to delete
    // it.
    EXPECT_EQ(m_calls.calls, QStringList({"addBookmark d1 1 " + QString::fromStdString(m_list[0].eventLogId) + " 0",
                                          "deleteBookmark bk1 d1"}));
    // The row is found by its event log id, and its button must then change without the list being
    // set again.
    m_model.updateBookmark(m_list[0].eventLogId, "bk0");
    ASSERT_TRUE(WaitForGui([&] {
        return Item("gridBookmarkButton_0")->property("text").toString() == QString::fromUtf8("\xe2\x98\x85");
    }));
    if (!CanGrabWindows())
        RunThisTestUnderXvfb("ObjectSearchGridScreen.APressShowsTheBestShotAndThePinAnchorsIt");
}

} // namespace

#include "ObjectSearchGridViewScreenTest.moc"
