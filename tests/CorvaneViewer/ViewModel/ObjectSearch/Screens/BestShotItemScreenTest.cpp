// The best-shot tile over a real tile list: placed by the layout, pressed
// for its details, flagged through the model, the shared filter pop-up
// opened in the order the pop-up needs, bookmarks asked for or removed.
// Screenshots are saved under Xvfb.

#include "BestShotItemModel.h"
#include "BestShotListModel.h"

#include <ImageItem.h>
#include <Locale/QLocaleManager.h>
#include <Requests/DeviceSearchRequests.h>
#include <Responses/DeviceSearchResponses.h>

#include <QuickScreens.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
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
using CorvaneTest::CanGrabWindows;
using CorvaneTest::FindQuickItem;
using CorvaneTest::RunThisTestUnderXvfb;
using CorvaneTest::SaveWindowShot;
using CorvaneTest::WaitForGui;

// What the tiles and the stand-ins asked for, in order; it also stands in
// for the object search view model.
class TileCallLog : public QObject
{
    Q_OBJECT

public:
    QStringList calls;
    Q_INVOKABLE void record(const QString& call) { calls << call; }
    Q_INVOKABLE void updateBestshotTooltipChecked() { calls << QStringLiteral("updateBestshotTooltipChecked"); }
};

class BookmarkSetting : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enableBookmark MEMBER enableBookmark CONSTANT)

public:
    bool enableBookmark = true;
};

// The page's views live in the object search library's resources.
static void InitObjectSearchViews()
{
    Q_INIT_RESOURCE(corvane_object_search_views);
}

namespace {

std::vector<unsigned char> Jpeg(int width, int height, const QColor& colour)
{
    QImage picture(width, height, QImage::Format_RGB888);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG");
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

class BestShotItemScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitObjectSearchViews();
        Corvane::QLocaleManager::getInstance()->setLocale(QStringLiteral("English-USA"));
        qmlRegisterType<ImageItem>("Corvane.ImageItem", 1, 0, "ImageItem");

        Add(AiClassType::Person, 3000, "e1", "", QColor(180, 60, 60), [](MetaAttribute& r) {
            r.personGender = {"Male"};
            r.personClothingTopColor = {"Red", "Blue"};
            r.personBag = {"No"};
        });
        Add(AiClassType::Vehicle, 2000, "e2", "", QColor(60, 120, 180), [](MetaAttribute& r) {
            r.vehicleType = {"Truck"};
            r.vehicleColor = {"White"};
        });
        Add(AiClassType::Ocr, 1000, "e3", "00000000000000000000000000000000", QColor(90, 160, 90),
            [](MetaAttribute& r) { r.ocrNumber = "AB123"; });
        m_model.layoutItems(1000, 200);
        m_model.updatePositionRoles(0);

        m_engine.rootContext()->setContextProperty("bestShotModel", &m_model);
        m_engine.rootContext()->setContextProperty("callLog", &m_calls);
        m_engine.rootContext()->setContextProperty("objectSearchViewModel", &m_calls);
        m_engine.rootContext()->setContextProperty("localSettingViewModel", &m_setting);
        QQmlComponent component(&m_engine, QUrl::fromLocalFile(QStringLiteral(CORVANE_SOURCE_DIR)
                                                               + "/tests/CorvaneViewer/ViewModel/ObjectSearch/Screens/"
                                                                 "BestShotItemHarness.qml"));
        m_window.reset(qobject_cast<QQuickWindow*>(component.create()));
        ASSERT_NE(m_window, nullptr) << component.errorString().toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        ASSERT_TRUE(WaitForGui([&] { return Tile(2) != nullptr; }));
    }
    void TearDown() override
    {
        m_window.reset();
        m_model.clearAll();
    }

    template <class Fill>
    void Add(AiClassType type, qint64 time, const std::string& eventLogId, const std::string& bookmarkId,
             const QColor& colour, Fill fill)
    {
        MetaAttribute record;
        record.attributeType = static_cast<int>(type);
        record.deviceId = "d1";
        record.channelId = 1;
        record.deviceTime = time;
        record.imageWidth = 320;
        record.imageHeight = 180;
        record.eventLogId = eventLogId;
        record.bookmarkId = bookmarkId;
        fill(record);
        auto* item = new BestShotItemModel(static_cast<QCoreServiceManager*>(nullptr));
        item->setMetaAttribute(record);
        item->setImageWidth(record.imageWidth);
        item->setImageHeight(record.imageHeight);
        item->setVisible(true);
        EXPECT_TRUE(item->setImageFromSnapshot(Jpeg(320, 180, colour)));
        m_model.appendItem(item);
    }

    QQuickItem* Tile(int row) const { return FindQuickItem(m_window.get(), QStringLiteral("bestShotItem_%1").arg(row)); }
    QQuickItem* In(int row, const char* name) const { return FindQuickItem(Tile(row), QString::fromLatin1(name)); }
    QQuickItem* Anywhere(const QString& name) const { return FindQuickItem(m_window.get(), name); }
    QPoint Centre(QQuickItem* item) const { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); }
    void Hover(int row)
    {
        QTest::mouseMove(m_window.get(), Centre(Tile(row)));
        QTest::qWait(20);
    }
    void Click(QQuickItem* item) { QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, Centre(item)); }
    QObject* StandIn(const char* name) const { return m_window->property(name).value<QObject*>(); }
    QString Text(const QString& name) const
    {
        QQuickItem* item = Anywhere(name);
        return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
    }

    BestShotListModel m_model;
    TileCallLog m_calls;
    BookmarkSetting m_setting;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

TEST_F(BestShotItemScreen, TilesSitWhereTheLayoutPutThemAndAPressShowsTheDetails)
{
    for (int row = 0; row < 3; ++row) {
        const BestShotItemModel* item = m_model.items()[row];
        QQuickItem* tile = Tile(row);
        EXPECT_EQ(QRect(int(tile->x()), int(tile->y()), int(tile->width()), int(tile->height())),
                  QRect(item->x(), item->y(), item->width(), item->height())) << row;
        EXPECT_TRUE(tile->isVisible());
    }
    Click(Tile(0));
    EXPECT_EQ(StandIn("tileViewObject")->property("selectedIndex").toInt(), 0);
    ASSERT_TRUE(WaitForGui([&] { return Anywhere("bestShotDetailLine_3") != nullptr; }));
    EXPECT_EQ(Text("bestShotDetailTitle"), "Object properties (Person)");
    EXPECT_EQ(Text("bestShotDetailTime"), m_model.items()[0]->displayTime());
    EXPECT_FALSE(Text("bestShotDetailTime").isEmpty());
    EXPECT_EQ(Text("bestShotDetailLine_0"), QString::fromUtf8("\xc2\xb7  Gender : Male"));
    EXPECT_EQ(Text("bestShotDetailLine_1"), QString::fromUtf8("\xc2\xb7  Clothing (Top) : Red, Blue"));
    EXPECT_EQ(Text("bestShotDetailLine_2"), QString::fromUtf8("\xc2\xb7  Clothing (Bottom) : -"));
    EXPECT_EQ(Text("bestShotDetailLine_3"), QString::fromUtf8("\xc2\xb7  Bag : No bag"));
    EXPECT_EQ(Anywhere("bestShotDetailTitle")->property("textFormat").toInt(), int(Qt::PlainText));
    if (CanGrabWindows()) {
        EXPECT_TRUE(SaveWindowShot(m_window.get(), QStringLiteral(CORVANE_OBJECT_SEARCH_SCREENSHOTS),
                                   QStringLiteral("best_shot_tiles_detail")));
    }

    QTest::mouseDClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, Centre(Tile(1)) + QPoint(-40, -40));
    EXPECT_TRUE(m_calls.calls.contains("doubleClicked d1 1 2000")) << m_calls.calls.join(" | ").toStdString();
    if (!CanGrabWindows())
        RunThisTestUnderXvfb("BestShotItemScreen.TilesSitWhereTheLayoutPutThemAndAPressShowsTheDetails");
}

TEST_F(BestShotItemScreen, FlagAndFilterButtonsShowOnHoverAndActInOrder)
{
    EXPECT_FALSE(In(1, "bestShotFlagButton")->isVisible());
    Hover(1);
    ASSERT_TRUE(WaitForGui([&] { return In(1, "bestShotFlagButton")->isVisible(); }));
    Click(In(1, "bestShotFlagButton"));
    EXPECT_TRUE(m_model.items()[1]->flagChecked());

    Hover(1);
    ASSERT_TRUE(WaitForGui([&] { return In(1, "bestShotFilterButton")->isVisible(); }));
    m_calls.calls.clear();
    Click(In(1, "bestShotFilterButton"));
    EXPECT_EQ(m_calls.calls, QStringList({"resetIcon", "setFilterVisible true", "updateBestshotTooltipChecked"}));
    QObject* tooltip = StandIn("tooltipObject");
    ASSERT_NE(tooltip, nullptr);
    EXPECT_TRUE(tooltip->property("closeY").toBool());
    EXPECT_TRUE(WaitForGui([&] { return tooltip->property("visible").toBool(); }));
    EXPECT_EQ(tooltip->property("parent").value<QQuickItem*>(), Tile(1));
    // Still flagged and the buttons stay while the pop-up is open.
    EXPECT_TRUE(In(1, "bestShotFlagButton")->isVisible());
    if (CanGrabWindows()) {
        EXPECT_TRUE(SaveWindowShot(m_window.get(), QStringLiteral(CORVANE_OBJECT_SEARCH_SCREENSHOTS),
                                   QStringLiteral("best_shot_filter_popup")));
    }

    // Licence plates have no filter button.
    Hover(2);
    ASSERT_TRUE(WaitForGui([&] { return In(2, "bestShotFlagButton")->isVisible(); }));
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
    ASSERT_TRUE(WaitForGui([&] { return bookmark->isVisible() && bookmark->isEnabled(); }));
    m_calls.calls.clear();
    Click(bookmark); // 32 zeros: no bookmark yet
    EXPECT_EQ(m_calls.calls, QStringList{"addBookmark d1 e3 3"});

    m_model.setBookmark("e3", "b7");
    ASSERT_TRUE(WaitForGui([&] { return bookmark->property("text").toString() == QString::fromUtf8("\xe2\x98\x85"); }));
    m_calls.calls.clear();
    Click(bookmark);
    EXPECT_EQ(m_calls.calls, QStringList{"deleteBookmark b7 d1"});

    m_calls.calls.clear();
    Click(Anywhere("bestShotPinButton"));
    EXPECT_EQ(m_calls.calls, QStringList{"anchored true"});
}

} // namespace

#include "BestShotItemScreenTest.moc"
