// One best shot as a tile's item: its texts, its filter, its flag, its
// camera name from the object cache and its bounded picture decode.

#include "BestShotItemModel.h"

#include "FakeCoreService.h"

#include <Events/CoreFullInfoEvent.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Records/MetaFilter.h>
#include <Requests/DeviceSearchRequests.h>
#include <Responses/DeviceSearchResponses.h>

#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Corvane::Device::AiClassType;
using Corvane::Device::MetaAttribute;
using Corvane::Device::MetaFilter;

namespace {

// Checks a tile's item by feeding it a record, a filter or a picture and reading back its
// properties and counting its signals. Most tests go through tables, with a new item for each row
// so that no state carries over. A record decides the texts, the camera name and which filter
// groups apply; the reported size limits which snapshot is decoded; the tile size decides how
// large the shown picture is. Sizes are therefore set before the snapshot is handed in. The null
// bridge here serves the tests that need no object cache; the camera name test builds a real one.
QCoreServiceManager* const kNoBridge = nullptr;

// Fills in just the type, the device, the channel and the time. The attribute lists stay empty,
// which texts show as "-" and filters let pass.
MetaAttribute Record(AiClassType type)
{
    MetaAttribute record;
    record.attributeType = static_cast<int>(type);
    record.deviceId = "d1";
    record.channelId = 2;
    record.deviceTime = 1714557600000;
    return record;
}

TEST(BestShotItemModelTest, StartsAsAnInvisibleDarkPlaceholder)
{
    BestShotItemModel item(kNoBridge);
    EXPECT_EQ(item.image().size(), QSize(1, 1));
    EXPECT_EQ(item.image().format(), QImage::Format_RGB888);
    EXPECT_EQ(item.image().pixelColor(0, 0), QColor(35, 35, 35));
    EXPECT_FALSE(item.visible());
    EXPECT_FALSE(item.flagChecked());
    // The wrapper object exists from the start; the record inside it is null until
    // setMetaAttribute is called.
    EXPECT_EQ(item.metaAttr()->metaAttribute, nullptr);
    // Without a bridge there is no cache to ask, so the name is empty.
    EXPECT_EQ(item.cameraName(), "");

    item.setMetaAttribute(Record(AiClassType::Face));
    EXPECT_EQ(item.metaAttr()->metaAttribute->attributeType, 2);
    EXPECT_EQ(item.metaAttr()->metaAttribute->deviceTime, 1714557600000);
    // The record holds the channel as the number 2, while the item gives it out as text, the form
    // in which the object cache keys its channels.
    EXPECT_EQ(item.channelId(), "2");
    EXPECT_EQ(item.deviceId(), "d1");
}

TEST(BestShotItemModelTest, ShowsOneOrTwoValuesAsTextsAndADashOtherwise)
{
    struct Case
    {
        const char* property;
        // A pointer to member, so that each row can name the list it fills and one loop can serve
        // all properties.
        std::vector<std::string> MetaAttribute::*list;
        std::vector<std::string> values;
        const char* text;
    };
    // Gender, age and vehicle type show one value and turn to "-" with two, while colours show up
    // to two, joined by a comma: Red and Blue give "Red, Blue", a third colour gives "-". Bag,
    // glasses and mask turn Wear and No into words.
    const Case cases[] = {
        {"personGender", &MetaAttribute::personGender, {"Female"}, "Female"},
        {"personGender", &MetaAttribute::personGender, {"Male", "Female"}, "-"},
        {"personGender", &MetaAttribute::personGender, {}, "-"},
        {"faceGender", &MetaAttribute::faceGender, {"Male"}, "Male"},
        {"faceAge", &MetaAttribute::faceAge, {"Senior"}, "Senior"},
        {"faceAge", &MetaAttribute::faceAge, {"Young", "Adult"}, "-"},
        {"vehicleType", &MetaAttribute::vehicleType, {"Truck"}, "Truck"},
        {"personClothingTopColor", &MetaAttribute::personClothingTopColor, {"Red"}, "Red"},
        {"personClothingTopColor", &MetaAttribute::personClothingTopColor, {"Red", "Blue"}, "Red, Blue"},
        {"personClothingTopColor", &MetaAttribute::personClothingTopColor, {"Red", "Blue", "Black"}, "-"},
        {"personClothingBottomColor", &MetaAttribute::personClothingBottomColor, {"Gray", "White"}, "Gray, White"},
        {"vehicleColor", &MetaAttribute::vehicleColor, {}, "-"},
        {"vehicleColor", &MetaAttribute::vehicleColor, {"Purple"}, "Purple"},
        {"personBag", &MetaAttribute::personBag, {"Wear"}, "Bag"},
        {"personBag", &MetaAttribute::personBag, {"No"}, "No bag"},
        {"personBag", &MetaAttribute::personBag, {"Wear", "No"}, "-"},
        {"faceGlasses", &MetaAttribute::faceGlasses, {"Wear"}, "Glasses"},
        {"faceGlasses", &MetaAttribute::faceGlasses, {"No"}, "No glasses"},
        {"faceMask", &MetaAttribute::faceMask, {"Wear"}, "Face mask"},
        {"faceMask", &MetaAttribute::faceMask, {"No"}, "No face mask"},
    };
    for (const Case& c : cases) {
        MetaAttribute record = Record(AiClassType::Person);
        // The dot binds more tightly than .*, so this reads as record.*(c.list) and writes the
        // list the row names.
        record.*c.list = c.values;
        BestShotItemModel item(kNoBridge);
        item.setMetaAttribute(record);
        // Read by property name, as QML does, so a property that is missing or renamed fails as
        // well.
        EXPECT_EQ(item.property(c.property).toString(), c.text) << c.property << " " << c.values.size();
    }
}

TEST(BestShotItemModelTest, FilterHidesWhatNoAcceptedValueMatches)
{
    struct Case
    {
        const char* name;
        MetaAttribute record;
        MetaFilter filter;
        bool visible;
    };
    // push_back copies the record and the filter, so changing a filter afterwards for the next row
    // leaves the earlier rows as they were.
    std::vector<Case> cases;
    MetaFilter female;
    female.personGender = {"Female"};
    // No gender is known for this record. A missing value does not count as a mismatch, so the
    // item stays visible.
    MetaAttribute noGender = Record(AiClassType::Person);
    cases.push_back({"an empty gender list passes", noGender, female, true});
    MetaAttribute male = Record(AiClassType::Person);
    male.personGender = {"Male"};
    cases.push_back({"Male is hidden by a Female filter", male, female, false});
    cases.push_back({"an empty filter passes", male, MetaFilter{}, true});
    MetaAttribute redBlue = Record(AiClassType::Person);
    redBlue.personClothingTopColor = {"Red", "Blue"};
    MetaFilter blue;
    blue.personClothingTop = {"Blue", "Green"};
    cases.push_back({"one of two colours accepted", redBlue, blue, true});
    // Keeps the colour condition, which this record meets through Blue, and adds one for the bag,
    // which it fails. Within a group one match is enough; across groups all must match.
    MetaFilter bagged = blue;
    bagged.personBag = {"Wear"};
    MetaAttribute noBag = redBlue;
    noBag.personBag = {"No"};
    cases.push_back({"every group must pass", noBag, bagged, false});
    MetaAttribute car = Record(AiClassType::Vehicle);
    car.vehicleType = {"Car"};
    car.vehicleColor = {"White"};
    car.personGender = {"Male"};
    MetaFilter whiteBus;
    whiteBus.vehicleColor = {"White"};
    whiteBus.personGender = {"Female"}; // not a vehicle group
    cases.push_back({"a vehicle reads only its own groups", car, whiteBus, true});
    // The colour still matches, so it is the type alone that hides the car.
    whiteBus.vehicleType = {"Bus"};
    cases.push_back({"a car is not a bus", car, whiteBus, false});
    MetaAttribute face = Record(AiClassType::Face);
    face.faceAge = {"Adult"};
    face.faceHat = {"Wear"};
    face.faceMask = {"No"};
    MetaFilter noHat;
    // The opposite of the record's hat value, yet the item stays visible, so the hat is left out
    // of the filter.
    noHat.faceHat = {"No"};
    noHat.faceAgeType = {"Adult"};
    cases.push_back({"the hat is not filtered on", face, noHat, true});
    noHat.faceMask = {"Wear"};
    cases.push_back({"mask must match", face, noHat, false});
    MetaAttribute plate = Record(AiClassType::Ocr);
    plate.ocrNumber = "AB123";
    MetaFilter twelve;
    // Plain text is looked for anywhere in the plate, so 12 is found inside AB123.
    twelve.ocrLicensePlateText = "12";
    cases.push_back({"12 keeps AB123", plate, twelve, true});
    // A star changes how the text is matched: finding 12 somewhere in the plate is no longer
    // enough, and AB123, which does not begin with it, is hidden.
    twelve.ocrLicensePlateText = "12*";
    cases.push_back({"12* hides AB123", plate, twelve, false});
    // An unfinished bracket must match nothing; it must not fail or let every plate through.
    twelve.ocrLicensePlateText = "[";
    cases.push_back({"a lone [ hides AB123", plate, twelve, false});
    cases.push_back({"an empty plate text keeps every plate", plate, female, true});
    MetaAttribute other = male;
    // The type decides which groups are read. As a Person this record would be hidden by the
    // Female filter; with an unknown type its gender is not looked at.
    other.attributeType = 7;
    cases.push_back({"an unknown type stays visible", other, female, true});

    for (const Case& c : cases) {
        BestShotItemModel item(kNoBridge);
        item.setMetaAttribute(c.record);
        // Starts from the opposite of the expected value, so a filter that did nothing would fail
        // the row.
        item.setVisible(!c.visible);
        QSignalSpy visibleChanged(&item, &BestShotItemModel::visibleChanged);
        item.applyFilter(c.filter);
        EXPECT_EQ(item.visible(), c.visible) << c.name;
        // applyFilter changes the visibility without a signal, so whoever calls it has to tell the
        // view. The spy is made after setVisible and counts just what applyFilter sends.
        EXPECT_EQ(visibleChanged.count(), 0) << c.name;
    }
}

TEST(BestShotItemModelTest, SettersAnnounceEveryCallAndTheFlagReachesTheSourceItem)
{
    BestShotItemModel source(kNoBridge);
    BestShotItemModel copy(kNoBridge);
    copy.setSourceItem(&source);
    // Both handlers write to the same list, so the order of the two signals can be checked and not
    // just their number.
    QStringList order;
    QObject::connect(&copy, &BestShotItemModel::itemChanged, [&](BestShotItemModel* item) {
        order << (item == &copy ? "itemChanged" : "other");
    });
    QObject::connect(&copy, &BestShotItemModel::flagCheckedChanged,
                     [&](bool value) { order << QString("flagCheckedChanged %1").arg(value); });
    QSignalSpy sourceFlag(&source, &BestShotItemModel::flagCheckedChanged);
    copy.setFlagChecked(true);
    // itemChanged comes first. A listener that depends on this order would break if the two were
    // swapped.
    EXPECT_EQ(order, QStringList({"itemChanged", "flagCheckedChanged 1"}));
    // The flag is passed on to the source item, which announces it once itself, so a tile showing
    // the source is updated too.
    EXPECT_TRUE(source.flagChecked());
    EXPECT_EQ(sourceFlag.count(), 1);

    QSignalSpy x(&copy, &BestShotItemModel::xChanged);
    QSignalSpy image(&copy, &BestShotItemModel::imageChanged);
    QSignalSpy item(&copy, &BestShotItemModel::itemChanged);
    copy.setX(5);
    // The same value again still sends a signal: setters do not compare with the old value.
    copy.setX(5);
    copy.setImage(copy.image());
    EXPECT_EQ(x.count(), 2);
    EXPECT_EQ(image.count(), 1);
    // The one itemChanged comes from setImage; the two setX calls send none.
    EXPECT_EQ(item.count(), 1);
}

// Encodes a picture of one colour. JPEG loses detail, but an even area keeps its colour closely,
// so the later check of red against 200 can do with a tolerance of 8.
std::vector<unsigned char> Jpeg(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB888);
    picture.fill(QColor(200, 10, 10));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG");
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

TEST(BestShotItemModelTest, DecodesOnlyPicturesWithinTwiceTheReportedSize)
{
    struct Case
    {
        int width, height;       // the picture the device sends
        int reportedW, reportedH; // what its result said
        bool shown;
    };
    // Each side is checked by itself: 1281 x 360 is refused because 1281 is more than 2 x 640,
    // although the height fits. A side over 8192 is refused whatever size was reported.
    const Case cases[] = {
        {640, 360, 640, 360, true},
        {1280, 720, 640, 360, true},   // twice each way is still fine
        {1281, 360, 640, 360, false},
        {640, 721, 640, 360, false},
        {8192, 8, 0, 0, true},         // no reported size: the side limit only
        {8193, 8, 0, 0, false},
        {8193, 8, 6000, 8, false},     // twice the report, but over the side limit
    };
    for (const Case& c : cases) {
        BestShotItemModel item(kNoBridge);
        // The reported size has to be set first, because the limit is worked out from it when the
        // snapshot comes in.
        item.setImageWidth(c.reportedW);
        item.setImageHeight(c.reportedH);
        QSignalSpy changed(&item, &BestShotItemModel::itemChanged);
        EXPECT_EQ(item.setImageFromSnapshot(Jpeg(c.width, c.height)), c.shown) << c.width << "x" << c.height;
        if (c.shown) {
            EXPECT_EQ(item.image().size(), QSize(c.width, c.height));
            EXPECT_EQ(changed.count(), 1);
        } else {
            // A refused picture leaves the placeholder and sends no signal, so a view is not told
            // to redraw for nothing.
            EXPECT_EQ(item.image(), BestShotItemModel::Placeholder());
            EXPECT_EQ(changed.count(), 0);
        }
    }
    BestShotItemModel item(kNoBridge);
    item.setImageWidth(640);
    item.setImageHeight(360);
    // Bytes that hold no picture must give false and leave the placeholder: none at all, a JPEG
    // cut off after 20 bytes, and plain text.
    EXPECT_FALSE(item.setImageFromSnapshot({}));
    std::vector<unsigned char> truncated = Jpeg(640, 360);
    truncated.resize(20);
    EXPECT_FALSE(item.setImageFromSnapshot(truncated));
    EXPECT_FALSE(item.setImageFromSnapshot({'n', 'o', 't'}));
    EXPECT_EQ(item.image(), BestShotItemModel::Placeholder());
}

TEST(BestShotItemModelTest, KeepsThePictureAtTheTilesSizeAndTheFullOneAsItsJpeg)
{
    // A 640 x 360 snapshot in tiles of several heights (the zoom's range);
    // the picture shown fits the tile less its 1-px frame, never enlarged.
    struct Case
    {
        int tileWidth, tileHeight;
        QSize shown;
    };
    // The frame takes one pixel from each edge, so a 355 x 200 tile leaves 353 x 198 for the
    // picture. An 888 x 500 tile leaves more than 640 x 360, and the picture keeps its own size.
    const Case cases[] = {
        {355, 200, QSize(351, 198)}, // the default height: 353 x 198 less the rounding
        {177, 100, QSize(175, 98)},
        {888, 500, QSize(640, 360)}, // larger than the picture: as it came
        {0, 0, QSize(640, 360)},     // no size yet
    };
    const std::vector<unsigned char> jpeg = Jpeg(640, 360);
    for (const Case& c : cases) {
        BestShotItemModel item(kNoBridge);
        item.setImageWidth(640);
        item.setImageHeight(360);
        item.setWidth(c.tileWidth);
        item.setHeight(c.tileHeight);
        // The tile size is already set here, so the first picture can be made to fit it at once.
        ASSERT_TRUE(item.setImageFromSnapshot(jpeg));
        const QImage shown = item.displayImage();
        EXPECT_EQ(shown.size(), c.shown) << c.tileWidth << "x" << c.tileHeight;
        EXPECT_NEAR(shown.pixelColor(shown.width() / 2, shown.height() / 2).red(), 200, 8);
        // The full picture is still there, decoded from the kept JPEG.
        EXPECT_EQ(item.image().size(), QSize(640, 360));
        // The JPEG is kept whole beside the smaller picture, which lets image() return full size
        // without a second large picture being held.
        EXPECT_EQ(item.snapshotBytes().size(), static_cast<int>(jpeg.size()));
    }

    // A zoom: the next read decodes again at the new size; a copy shares
    // what it has without decoding.
    BestShotItemModel item(kNoBridge);
    item.setImageWidth(640);
    item.setImageHeight(360);
    item.setWidth(177);
    item.setHeight(100);
    ASSERT_TRUE(item.setImageFromSnapshot(jpeg));
    EXPECT_EQ(item.displayImage().size(), QSize(175, 98));
    item.setWidth(355);
    item.setHeight(200);
    // The picture shown so far was 175 wide. 351 is reached from the kept JPEG, not by enlarging
    // the small picture.
    EXPECT_EQ(item.displayImage().size(), QSize(351, 198));
    BestShotItemModel copy(kNoBridge);
    // The copy gets the same tile size before it shares; with another size the shared picture
    // would not fit it.
    copy.setWidth(355);
    copy.setHeight(200);
    QSignalSpy changed(&copy, &BestShotItemModel::itemChanged);
    copy.sharePictureOf(item);
    EXPECT_EQ(changed.count(), 1);
    // Equal cache keys mean that both images use the same pixel data, so the copy did not decode
    // the JPEG a second time.
    EXPECT_EQ(copy.displayImage().cacheKey(), item.displayImage().cacheKey());
    EXPECT_EQ(copy.snapshotBytes(), item.snapshotBytes());
    EXPECT_EQ(copy.image().size(), QSize(640, 360));

    // A picture given as it is (no snapshot) is shown fitted the same way.
    BestShotItemModel given(kNoBridge);
    given.setWidth(355);
    given.setHeight(200);
    QImage tall(100, 400, QImage::Format_RGB32);
    tall.fill(Qt::blue);
    given.setImage(tall);
    EXPECT_EQ(given.image().size(), QSize(100, 400));
    // The height sets the limit here: 400 has to fit 198, and 100 x 198 / 400 is 49.5, rounded to
    // 50.
    EXPECT_EQ(given.displayImage().size(), QSize(50, 198));
    // A picture set directly has no JPEG behind it, so image() has to return the picture itself.
    EXPECT_TRUE(given.snapshotBytes().isEmpty());
    // Even with 353 x 198 to fill, the 1 x 1 placeholder is not enlarged.
    EXPECT_EQ(BestShotItemModel::FittedPicture(BestShotItemModel::Placeholder(), QSize(353, 198)).size(), QSize(1, 1));
}

TEST(BestShotItemModelTest, CameraNameComesFromTheObjectCache)
{
    auto core = std::make_shared<BridgeTest::FakeCoreService>();
    auto bridge = std::make_unique<QCoreServiceManager>(core);
    auto event = std::make_shared<Corvane::Core::FullInfoEvent>();
    Corvane::Core::Device device;
    device.deviceID = "d1";
    device.name = "Recorder";
    Corvane::Core::DeviceChannel channel;
    channel.deviceID = "d1";
    channel.channelID = "2";
    // The bytes after "Gate" are one character in UTF-8. Reading the name as Latin-1 would give
    // three characters and fail the comparison.
    channel.name = "Gate \xEC\x84\x9C";
    // These assignments copy, so the channel has to be complete before it goes into the device,
    // and the device before it goes into the event.
    device.channels["2"] = channel;
    event->devices["d1"] = device;
    // Fills the cache directly from the event, without a login or an answer from the core.
    bridge->DB()->UpdateByEvent(event);

    // The item is given a plain pointer to the bridge. It is declared later and so destroyed
    // earlier.
    BestShotItemModel item(bridge.get());
    item.setMetaAttribute(Record(AiClassType::Person));
    EXPECT_EQ(item.cameraName(), QString::fromUtf8("Gate \xEC\x84\x9C"));
    MetaAttribute elsewhere = Record(AiClassType::Person);
    // Channel 3 is not in the cache. The name has to become empty and must not stay at that of the
    // previous record.
    elsewhere.channelId = 3;
    item.setMetaAttribute(elsewhere);
    EXPECT_EQ(item.cameraName(), "");
    // Lets events that are still queued run while the item and the bridge exist.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace
