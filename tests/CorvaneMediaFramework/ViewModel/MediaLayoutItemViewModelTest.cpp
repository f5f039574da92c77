// The layout item: defaults, which writes signal what, the round trip
// through the core's LayoutItem record, web page details from the cache and
// the signature state of exported files.

#include "FakeLayoutLink.h"

#include <MediaLayoutItemViewModel.h>

#include <Records/LayoutItem.h>

#include <QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Corvane::Media;
using Corvane::Core::LayoutItem;
using Item = MediaLayoutItemViewModel;

namespace {

using ItemTest = LayoutTest::LayoutFixture;

// The names of the signals an item emitted, in order.
class SignalLog
{
public:
    explicit SignalLog(QObject* object)
    {
        const QMetaObject* meta = object->metaObject();
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() != QMetaMethod::Signal)
                continue;
            auto* spy = new QSignalSpy(object, QByteArray("2") + method.methodSignature());
            m_spies.emplace_back(method.name(), spy);
        }
    }
    ~SignalLog()
    {
        for (auto& entry : m_spies)
            delete entry.second;
    }
    // Names with their counts, e.g. "columnChanged itemUpdated".
    QStringList fired() const
    {
        QStringList names;
        for (const auto& entry : m_spies)
            for (int i = 0; i < entry.second->count(); ++i)
                names << QString::fromLatin1(entry.first);
        return names;
    }

private:
    std::vector<std::pair<QByteArray, QSignalSpy*>> m_spies;
};

LayoutItem fullRecord(int type)
{
    LayoutItem record;
    record.layoutItemID = "item-1";
    record.itemType = type;
    record.deviceID = "dev-1";
    record.channelID = "3";
    record.localResource = "file:///media/clip.mkv";
    record.column = 2;
    record.row = 5;
    record.columnCount = 3;
    record.rowCount = 2;
    record.rotation = 90;
    record.zoomTargetID = "source-9";
    record.zoomTargetNX = 0.25f;
    record.zoomTargetNY = 0.5f;
    record.zoomTargetNWidth = 0.125f;
    record.zoomTargetNHeight = 0.375f;
    record.brightness = 0.5f;
    record.contrast = -0.25f;
    record.imageBackground = true;
    record.imageOpacity = 0.5f;
    record.fisheyeDewarpEnable = true;
    record.fisheyeViewMode = 2;
    record.fisheyePositions = {{1.5, 2.5, 3.5}, {4.5, 5.5, 6.5}};
    record.fisheyeFileEnable = true;
    record.fisheyeFileLensType = "B5";
    record.fisheyeFileLocation = 1;
    record.fisheyeFileRollAngle = 12.5f;
    record.fillMode = 1;
    record.streamProfile = 2;
    return record;
}

// Only what the item keeps of a record of this type comes back.
LayoutItem keptOf(LayoutItem record)
{
    if (record.itemType != 3)
        record.zoomTargetNX = record.zoomTargetNY = record.zoomTargetNWidth = record.zoomTargetNHeight = 0.0f;
    if (record.itemType != 4) {
        record.imageBackground = false;
        record.imageOpacity = 1.0f;
    }
    return record;
}

void expectSameRecord(const LayoutItem& a, const LayoutItem& b)
{
    EXPECT_EQ(a.layoutItemID, b.layoutItemID);
    EXPECT_EQ(a.itemType, b.itemType);
    EXPECT_EQ(a.webpageID, b.webpageID);
    EXPECT_EQ(a.deviceID, b.deviceID);
    EXPECT_EQ(a.channelID, b.channelID);
    EXPECT_EQ(a.localResource, b.localResource);
    EXPECT_EQ(std::tie(a.column, a.row, a.columnCount, a.rowCount, a.rotation),
              std::tie(b.column, b.row, b.columnCount, b.rowCount, b.rotation));
    EXPECT_EQ(a.displayInfo, b.displayInfo);
    EXPECT_EQ(a.zoomTargetID, b.zoomTargetID);
    EXPECT_EQ(std::tie(a.zoomTargetNX, a.zoomTargetNY, a.zoomTargetNWidth, a.zoomTargetNHeight),
              std::tie(b.zoomTargetNX, b.zoomTargetNY, b.zoomTargetNWidth, b.zoomTargetNHeight));
    EXPECT_EQ(std::tie(a.brightness, a.contrast), std::tie(b.brightness, b.contrast));
    EXPECT_EQ(std::tie(a.imageBackground, a.imageOpacity), std::tie(b.imageBackground, b.imageOpacity));
    EXPECT_EQ(std::tie(a.fisheyeDewarpEnable, a.fisheyeViewMode), std::tie(b.fisheyeDewarpEnable, b.fisheyeViewMode));
    ASSERT_EQ(a.fisheyePositions.size(), b.fisheyePositions.size());
    for (std::size_t i = 0; i < a.fisheyePositions.size(); ++i) {
        EXPECT_EQ(a.fisheyePositions[i].pan, b.fisheyePositions[i].pan);
        EXPECT_EQ(a.fisheyePositions[i].tilt, b.fisheyePositions[i].tilt);
        EXPECT_EQ(a.fisheyePositions[i].zoom, b.fisheyePositions[i].zoom);
    }
    EXPECT_EQ(std::tie(a.fisheyeFileEnable, a.fisheyeFileLensType, a.fisheyeFileLocation, a.fisheyeFileRollAngle),
              std::tie(b.fisheyeFileEnable, b.fisheyeFileLensType, b.fisheyeFileLocation, b.fisheyeFileRollAngle));
    EXPECT_EQ(std::tie(a.fillMode, a.streamProfile), std::tie(b.fillMode, b.streamProfile));
}

} // namespace

TEST_F(ItemTest, NewItemDefaults)
{
    Item item;
    EXPECT_EQ(item.itemId(), item.uuid());
    EXPECT_EQ(item.itemId().size(), 36);
    EXPECT_EQ(QRect(item.column(), item.row(), item.columnCount(), item.rowCount()), QRect(0, 0, 1, 1));
    EXPECT_TRUE(item.timeDisplay());
    EXPECT_EQ(item.imageOpacity(), 1.0f);
    EXPECT_EQ(item.viewPort(), QRectF(0, 0, 1, 1));
    EXPECT_EQ(item.itemType(), Item::NullItem);
    EXPECT_NE(Item().itemId(), item.itemId());
}

TEST_F(ItemTest, WritesSignalWhatTheyChange)
{
    struct Row
    {
        const char* what;
        std::function<void(Item&)> write;
        QStringList fired;
    };
    const QStringList none;
    const std::vector<Row> rows = {
        {"column", [](Item& i) { i.setColumn(4); }, {"columnChanged", "itemUpdated"}},
        {"column unchanged", [](Item& i) { i.setColumn(0); }, none},
        {"deviceId", [](Item& i) { i.setDeviceId("d"); }, {"deviceIdChagned"}},
        {"locked", [](Item& i) { i.setLocked(true); }, {"lockedChanged"}},
        {"viewPort fuzzy-equal", [](Item& i) { i.setViewPort(QRectF(0, 0, 1, 1.0 + 1e-14)); }, none},
        {"viewPort", [](Item& i) { i.setViewPort(QRectF(0, 0, 0.5, 0.5)); }, {"viewPortChanged", "itemUpdated"}},
        {"brightness NaN", [](Item& i) { i.setBrightness(std::nan("")); }, {"brightnessChanged", "itemUpdated"}},
        {"fisheyeViewPosition equal", [](Item& i) { i.setFisheyeViewPosition({}); },
         {"itemUpdated", "fisheyeViewPositionChanged"}},
        {"user", [](Item& i) { i.setWebPageUser("u"); }, {"webPageAuthChanged"}},
        {"password", [](Item& i) { i.setWebPagePassword("p"); }, {"webPageAuthChanged"}},
        {"invalid", [](Item& i) { i.setInvalid(true); }, {"invalidChanged"}},
        {"itemFillMode", [](Item& i) { i.setItemFillMode(Item::Stretch); }, {"itemUpdated", "itemFillModeChanged"}},
        {"localResource", [](Item& i) { i.setLocalResource(QUrl("file:///a.mkv")); }, {"localResourceChanged"}},
    };
    for (const Row& row : rows) {
        Item item;
        SignalLog log(&item);
        row.write(item);
        QStringList fired = log.fired();
        QStringList expected = row.fired;
        fired.sort();
        expected.sort();
        EXPECT_EQ(fired, expected) << row.what;
    }
}

TEST_F(ItemTest, LayoutItemRoundTripsThroughTheItem)
{
    for (int type = 0; type <= 4; ++type) {
        LayoutItem record = keptOf(fullRecord(type));
        Item item;
        item.loadFromLayoutItem(record);
        expectSameRecord(item.toLayoutItem(), record);
        Item copy;
        copy.updateProperty(&item);
        expectSameRecord(copy.toLayoutItem(), record);
    }
}

TEST_F(ItemTest, ToLayoutItemWritesZoomTargetsAndWholeFisheyeTriples)
{
    Item zoom;
    zoom.setItemType(Item::ZoomTarget);
    zoom.setViewPort(QRectF(0.1, 0.2, 0.3, 0.4));
    const LayoutItem zoomRecord = zoom.toLayoutItem();
    EXPECT_EQ(zoomRecord.itemType, 3);
    EXPECT_EQ(zoomRecord.zoomTargetNX, 0.1f);
    EXPECT_EQ(zoomRecord.zoomTargetNHeight, 0.4f);

    Item camera;
    camera.setItemType(Item::Camera);
    camera.setFisheyeDewarpEnable(true);
    camera.setFisheyeViewMode(Item::V_Quad);
    camera.setFisheyeViewPosition({1, 2, 3, 4, 5, 6, 7});
    ASSERT_EQ(camera.toLayoutItem().fisheyePositions.size(), 2u);
    EXPECT_EQ(camera.toLayoutItem().fisheyePositions[1].zoom, 6.0);
    camera.setFisheyeViewMode(Item::V_Original);
    EXPECT_TRUE(camera.toLayoutItem().fisheyePositions.empty());

    Item null;
    EXPECT_EQ(null.toLayoutItem().itemType, 0);
    camera.setFileLensType("B5"); // file fisheye off: not written
    EXPECT_EQ(camera.toLayoutItem().fisheyeFileLensType, "");
}

TEST_F(ItemTest, LoadKeepsWhatTheRecordDoesNotSay)
{
    Item item;
    item.setItemFillMode(Item::Stretch);
    item.setDeviceId("kept");
    item.setItemType(Item::Image);
    LayoutItem record;
    record.itemType = 99;
    record.fillMode = 7;
    record.streamProfile = 3;
    record.fisheyeViewMode = 4;
    item.loadFromLayoutItem(record);
    EXPECT_EQ(item.itemFillMode(), Item::Stretch);
    EXPECT_EQ(item.deviceId(), "kept");
    EXPECT_EQ(item.itemType(), Item::Image);
    EXPECT_EQ(item.itemProfile(), Item::Auto);
    EXPECT_EQ(item.fisheyeViewMode(), Item::V_Original);
}

TEST_F(ItemTest, WebPageDetailsComeFromTheCache)
{
    Corvane::Core::Webpage page;
    page.webpageID = "wp-1";
    page.name = "Gate";
    page.url = "https://gate.example:8443/view";
    page.useAuth = true;
    page.userName = "guard";
    page.password = "s3cret";
    link->webpages["wp-1"] = page;

    Item item;
    {
        SignalLog log(&item);
        item.setWebPageId("wp-1");
        EXPECT_EQ(log.fired(), QStringList({"webPageIdChanged", "webpageClear", "webPageNameChanged",
                                            "webPageUrlChanged", "webPageAuthChanged"}))
            << log.fired().join(' ').toStdString();
    }
    EXPECT_EQ(item.webPageName(), "Gate");
    EXPECT_EQ(item.webPageUrl(), QUrl("https://gate.example:8443/view"));
    EXPECT_TRUE(item.webPageUseAuth());
    EXPECT_EQ(item.webPageUser(), "guard");
    EXPECT_EQ(item.webPagePassword(), "s3cret");
    // The password never becomes a QML property.
    EXPECT_EQ(item.metaObject()->indexOfProperty("webPagePassword"), -1);

    // Order: the auth change first, then the cache clear.
    link->webpages["wp-1"].password = "n3w";
    QStringList order;
    QObject::connect(&item, &Item::webPageAuthChanged, [&] { order << "auth"; });
    QObject::connect(&item, &Item::webpageClear, [&] { order << "clear"; });
    QObject::connect(&item, &Item::webPageNameChanged, [&] { order << "name"; });
    item.updateWebpageInfo();
    EXPECT_EQ(order, QStringList({"auth", "clear"}));
    order.clear();
    link->webpages["wp-1"].name = "Gate 2";
    item.updateWebpageInfo();
    EXPECT_EQ(order, QStringList({"name"}));

    // An unknown page keeps what the item had, and the id still changes.
    QSignalSpy idChanged(&item, &Item::webPageIdChanged);
    item.setWebPageId("missing");
    EXPECT_EQ(idChanged.count(), 1);
    EXPECT_EQ(item.webPageName(), "Gate 2");
}

TEST_F(ItemTest, SignatureStateOfExportedFiles)
{
    Item item;
    item.setLocalResource(QUrl("file:///x/a.kvx")); // no verifier: untouched
    EXPECT_EQ(item.verifiedInfo(), "");
    link->verifyResults = std::map<std::string, int>{
        {"file:///x/b.kvx", 7}, {"file:///x/c.kvx", 4}, {"file:///x/d.kvx", 5}, {"file:///x/e.kvx", 6},
        {"file:///x/f.kvx", -1}};
    const std::pair<const char*, const char*> rows[] = {
        {"file:///x/new.kvx", "Unknown"},      {"file:///x/b.kvx", "Verifying"},
        {"file:///x/c.kvx", "Authenticated"}, {"file:///x/d.kvx", "Manipualated"},
        {"file:///x/e.kvx", "Not signed"},    {"file:///x/f.kvx", ""},
    };
    for (const auto& [file, text] : rows) {
        item.setLocalResource(QUrl(file));
        EXPECT_EQ(item.verifiedInfo(), text) << file;
    }
}

TEST_F(ItemTest, SvgAndMkvByCaseSensitiveLocalSuffix)
{
    Item item;
    const std::tuple<const char*, bool, bool> rows[] = {
        {"file:///v/a.mkv", true, false},  {"file:///v/a.MKV", false, false},
        {"file:///v/a.svg", false, true},  {"https://host/a.svg", false, false},
        {"file:///v/mkv", false, false},   {"file:///v.d/a", false, false},
    };
    for (const auto& [url, mkv, svg] : rows) {
        EXPECT_EQ(item.isMKV(QUrl(url)), mkv) << url;
        EXPECT_EQ(item.isSVG(QUrl(url)), svg) << url;
    }
}
