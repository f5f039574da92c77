// The bookmark list: one row per bookmark id, the id map in step with the
// rows, thumbnails decoded from device bytes, and what each change
// announces.

#include "PanelTestSupport.h"

#include <BookmarkItemModel.h>
#include <BookmarkListModel.h>

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QSignalSpy>
#include <QVector>

#include <gtest/gtest.h>

#include <vector>

namespace {

using PanelTest::Column;

// Takes a bookmark list through adding, updating, renaming and removing, and checks that its rows,
// its lookup by id and its signals agree after each step. Make builds a bookmark that ends 5000
// after its start, while Encoded and HugeJpeg supply the picture bytes for updateImage. The
// fixture gives each test a fresh list under a fatal model tester, so a row change announced
// wrongly stops the test where it happens.
BookmarkItemModel* Make(const char* id, const char* name, qlonglong start, const char* sourceId = "dev-1_1")
{
    return new BookmarkItemModel(QString::fromLatin1(id), QString::fromUtf8(name), QString::fromLatin1(sourceId),
                                 QStringLiteral("Gate"), QStringLiteral("2026-12-19 08:00:00"),
                                 QStringLiteral("delivery"), start, start + 5000);
}

// Compresses the image in memory through a QBuffer, which has to be open for writing before save,
// and copies the result into the unsigned bytes that updateImage takes.
std::vector<unsigned char> Encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return std::vector<unsigned char>(bytes.cbegin(), bytes.cend());
}

// A JPEG picture whose frame header claims a size far beyond any thumbnail.
std::vector<unsigned char> HugeJpeg()
{
    std::vector<unsigned char> bytes = Encoded(QImage(16, 16, QImage::Format_RGB32), "JPEG");
    // The scan starts behind the two-byte start marker and looks for FF C0 or FF C2, the baseline
    // and progressive frame headers. The bound at + 8 keeps the last of the size bytes inside the
    // vector.
    for (std::size_t at = 2; at + 8 < bytes.size(); ++at) {
        if (bytes[at] == 0xFF && (bytes[at + 1] == 0xC0 || bytes[at + 1] == 0xC2)) {
            // Marker, length (2), precision (1), height (2), width (2).
            bytes[at + 5] = 0x75;
            // High byte first, 0x75 and 0x30 make 117 * 256 + 48 = 30000. Only the claimed size
            // changes; the compressed data is still that of the 16 x 16 picture.
            bytes[at + 6] = 0x30;
            bytes[at + 7] = 0x75;
            bytes[at + 8] = 0x30;
            break;
        }
    }
    return bytes;
}

class BookmarkListModelTest : public ::testing::Test
{
protected:
    BookmarkListModelTest()
        : m_tester(&m_model, QAbstractItemModelTester::FailureReportingMode::Fatal)
    {
    }

    QStringList Ids() const { return Column(m_model, BookmarkListModel::BookmarkIdRole); }

    // Declared before the tester, so the model is built first and outlives the tester that points
    // to it.
    BookmarkListModel m_model;
    QAbstractItemModelTester m_tester;
};

TEST_F(BookmarkListModelTest, RolesGiveTheBookmarksValues)
{
    const QHash<int, QByteArray> expected = {
        {257, "bookmarkId"},  {258, "bookmarkName"}, {259, "sourceId"},     {260, "cameraName"},
        {261, "description"}, {262, "displayTime"},  {263, "utcStartTime"}, {264, "utcEndTime"},
        {265, "image"},       {266, "imageWidth"},   {267, "imageHeight"}};
    EXPECT_EQ(m_model.roleNames(), expected);

    m_model.append(Make("b1", "Parcel", 1000));
    const QModelIndex row = m_model.index(0);
    // The end time 6000 is the start 1000 plus the 5000 from Make. Without a thumbnail both image
    // sizes read 0.
    const std::vector<std::pair<int, QVariant>> values = {
        {257, QStringLiteral("b1")},       {258, QStringLiteral("Parcel")},
        {259, QStringLiteral("dev-1_1")},  {260, QStringLiteral("Gate")},
        {261, QStringLiteral("delivery")}, {262, QStringLiteral("2026-12-19 08:00:00")},
        {263, qlonglong(1000)},            {264, qlonglong(6000)},
        {266, 0},                          {267, 0}};
    for (const auto& [role, value] : values)
        EXPECT_EQ(m_model.data(row, role), value) << role;
    EXPECT_TRUE(m_model.data(row, 265).value<QImage>().isNull());
    // 256 and 268 lie just outside the roles 257 to 267, and row 1 lies just past the only row.
    EXPECT_FALSE(m_model.data(row, 256).isValid());
    EXPECT_FALSE(m_model.data(row, 268).isValid());
    EXPECT_FALSE(m_model.data(m_model.index(1), 257).isValid());
}

TEST_F(BookmarkListModelTest, ABookmarkIdIsListedOnce)
{
    QSignalSpy counted(&m_model, &BookmarkListModel::countChanged);
    m_model.append(Make("b1", "One", 1000));
    // Goes in above b1, while b3 is then added below it, which gives b2, b1, b3.
    m_model.insertFirst(Make("b2", "Two", 2000));
    m_model.append(Make("b3", "Three", 3000));
    EXPECT_EQ(Ids(), QStringList({"b2", "b1", "b3"}));
    EXPECT_EQ(counted.size(), 3);
    // Gives b1 a picture 32 wide, which the width check after the update looks for.
    m_model.updateImage(QStringLiteral("b1"), Encoded(QImage(32, 18, QImage::Format_RGB32), "JPEG"));

    // The cache gave b1; its add event brings it again, renamed: the row is
    // updated where it stands, and keeps its thumbnail.
    counted.clear();
    QSignalSpy inserted(&m_model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&m_model, &QAbstractItemModel::dataChanged);
    BookmarkItemModel* again = Make("b1", "One renamed", 1500);
    m_model.append(again);
    // Both ways of adding become an update when the id is listed: append does not move b1 to the
    // end, and insertFirst does not move b3 to the top.
    m_model.insertFirst(Make("b3", "Three again", 3000));
    EXPECT_EQ(Ids(), QStringList({"b2", "b1", "b3"}));
    EXPECT_EQ(Column(m_model, BookmarkListModel::BookmarkNameRole), QStringList({"Two", "One renamed", "Three again"}));
    // The new object has taken the old one's place, so a pointer fetched with getItem before such
    // an update is no longer the listed bookmark.
    EXPECT_EQ(m_model.getItem(QStringLiteral("b1")), again);
    EXPECT_EQ(m_model.data(m_model.index(1), BookmarkListModel::UtcStartTimeRole).toLongLong(), 1500);
    // Make gave the new object no picture, so the 32 was carried over from the bookmark it
    // replaced.
    EXPECT_EQ(m_model.data(m_model.index(1), BookmarkListModel::ImageWidthRole).toInt(), 32);
    EXPECT_TRUE(inserted.isEmpty());
    EXPECT_TRUE(counted.isEmpty());
    // One dataChanged for each update, at row 1 for b1 and row 2 for b3, with no row inserted and
    // no count change.
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 1);
    EXPECT_EQ(changed.at(1).at(0).value<QModelIndex>().row(), 2);
    // A null bookmark adds no row, so the count stays at 3.
    m_model.append(nullptr);
    EXPECT_EQ(m_model.count(), 3);

    // Removing it leaves no row behind.
    m_model.remove(QStringLiteral("b1"));
    EXPECT_EQ(Ids(), QStringList({"b2", "b3"}));
    EXPECT_FALSE(m_model.contains(QStringLiteral("b1")));
    EXPECT_EQ(m_model.getItem(QStringLiteral("b1")), nullptr);
}

TEST_F(BookmarkListModelTest, RemovalsKeepTheMapInStep)
{
    for (const char* id : {"b1", "b2", "b3", "b4"})
        m_model.append(Make(id, id, 1000));
    QSignalSpy counted(&m_model, &BookmarkListModel::countChanged);
    QSignalSpy removed(&m_model, &QAbstractItemModel::rowsRemoved);
    // An unknown id and the rows 4 and -1, just outside the valid 0 to 3, must change nothing and
    // announce nothing.
    m_model.remove(QStringLiteral("unknown"));
    m_model.removeAt(4);
    m_model.removeAt(-1);
    EXPECT_TRUE(counted.isEmpty());
    EXPECT_TRUE(removed.isEmpty());

    // One removal goes by id and one by row. With b3 gone the rows are b1, b2, b4, so row 0 is b1.
    // Both ways have to drop the id from the map together with the row.
    m_model.remove(QStringLiteral("b3"));
    m_model.removeAt(0);
    EXPECT_EQ(Ids(), QStringList({"b2", "b4"}));
    EXPECT_EQ(counted.size(), 2);
    EXPECT_FALSE(m_model.contains(QStringLiteral("b1")));
    EXPECT_FALSE(m_model.contains(QStringLiteral("b3")));
    EXPECT_TRUE(m_model.contains(QStringLiteral("b4")));

    m_model.removeAll();
    EXPECT_EQ(m_model.count(), 0);
    EXPECT_FALSE(m_model.contains(QStringLiteral("b2")));
    // removeAll took two rows away but announced the count once, from 2 signals to 3.
    EXPECT_EQ(counted.size(), 3);
    // A removed id can come back.
    m_model.append(Make("b2", "again", 1000));
    // An entry for b2 left in the map by removeAll could have turned this append into an update of
    // a row that no longer exists.
    EXPECT_EQ(Ids(), QStringList({"b2"}));
}

TEST_F(BookmarkListModelTest, NamesAreAnnouncedOnlyWhenTheyChange)
{
    m_model.append(Make("b1", "Parcel", 1000));
    m_model.append(Make("b2", "Van", 2000));
    QSignalSpy named(m_model.getItem(QStringLiteral("b2")), &BookmarkItemModel::bookmarkNameChanged);
    QSignalSpy changed(&m_model, &QAbstractItemModel::dataChanged);
    // b2 already has this name, so the item stays silent, but the model still emits dataChanged
    // for its row. The empty role list is Qt's way of saying that any role may have changed.
    m_model.updateName(QStringLiteral("b2"), QStringLiteral("Van"));
    EXPECT_TRUE(named.isEmpty());
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 1);
    EXPECT_TRUE(changed.at(0).at(2).value<QVector<int>>().isEmpty());

    m_model.updateName(QStringLiteral("b2"), QStringLiteral("Truck"));
    ASSERT_EQ(named.size(), 1);
    EXPECT_EQ(named.at(0).at(0).toString(), QStringLiteral("Truck"));
    ASSERT_EQ(changed.size(), 2);
    // A real change names the one role concerned, so a view can leave the others alone.
    EXPECT_EQ(changed.at(1).at(2).value<QVector<int>>(), QVector<int>{BookmarkListModel::BookmarkNameRole});

    m_model.updateName(QStringLiteral("unknown"), QStringLiteral("x"));
    EXPECT_EQ(changed.size(), 2);

    // Both bookmarks come from Make with the source dev-1_1. Moving b1 to dev-2_3 leaves b2 as the
    // only match for the camera rename. The move itself adds no dataChanged: the count goes from 2
    // to 3 through the rename.
    m_model.getItem(QStringLiteral("b1"))->setSourceId(QStringLiteral("dev-2_3"));
    m_model.updateCameraName(QStringLiteral("dev-1_1"), QStringLiteral("Loading bay"));
    EXPECT_EQ(Column(m_model, BookmarkListModel::CameraNameRole), QStringList({"Gate", "Loading bay"}));
    ASSERT_EQ(changed.size(), 3);
    EXPECT_EQ(changed.at(2).at(0).value<QModelIndex>().row(), 1);
    EXPECT_EQ(changed.at(2).at(2).value<QVector<int>>(), QVector<int>{BookmarkListModel::CameraNameRole});
}

TEST_F(BookmarkListModelTest, ThumbnailsAreDecodedOnlyFromSoundJpegBytes)
{
    struct Case
    {
        const char* name;
        std::vector<unsigned char> bytes;
        int width;
        int height;
    };
    const std::string garbage = "<html>503 Service Unavailable</html>";
    // Only the first case yields a thumbnail; the others must end as a null image of 0 x 0. The
    // PNG is a sound picture of the same 320 x 180, so it is the format alone that rules it out.
    const Case cases[] = {
        {"a JPEG thumbnail", Encoded(QImage(320, 180, QImage::Format_RGB32), "JPEG"), 320, 180},
        {"no picture", std::vector<unsigned char>(garbage.cbegin(), garbage.cend()), 0, 0},
        {"nothing", {}, 0, 0},
        {"a picture of another format", Encoded(QImage(320, 180, QImage::Format_RGB32), "PNG"), 0, 0},
        {"a header claiming 30000 x 30000", HugeJpeg(), 0, 0},
    };
    m_model.append(Make("b1", "Parcel", 1000));
    BookmarkItemModel* item = m_model.getItem(QStringLiteral("b1"));
    for (const Case& c : cases) {
        // Each case starts from a thumbnail, so that an empty result shows.
        m_model.updateImage(QStringLiteral("b1"), Encoded(QImage(8, 8, QImage::Format_RGB32), "JPEG"));
        // Stops here if the starting thumbnail did not load, since a 0 read after the case would
        // then prove nothing.
        ASSERT_EQ(item->imageWidth(), 8);
        // The spies are made anew in each pass, after the 8 x 8 update, so they count only what
        // the case's own bytes set off.
        QSignalSpy images(item, &BookmarkItemModel::imageChanged);
        QSignalSpy widths(item, &BookmarkItemModel::imageWidthChanged);
        QSignalSpy heights(item, &BookmarkItemModel::imageHeightChanged);
        QSignalSpy changed(&m_model, &QAbstractItemModel::dataChanged);
        m_model.updateImage(QStringLiteral("b1"), c.bytes);
        const QImage image = m_model.data(m_model.index(0), BookmarkListModel::ImageRole).value<QImage>();
        EXPECT_EQ(image.isNull(), c.width == 0) << c.name;
        EXPECT_EQ(image.width(), c.width) << c.name;
        EXPECT_EQ(m_model.data(m_model.index(0), BookmarkListModel::ImageWidthRole).toInt(), c.width) << c.name;
        EXPECT_EQ(m_model.data(m_model.index(0), BookmarkListModel::ImageHeightRole).toInt(), c.height) << c.name;
        // Going from 8 x 8 to either 320 x 180 or 0 x 0 changes the image, the width and the
        // height, so refused bytes give three signals as well.
        EXPECT_EQ(images.size() + widths.size() + heights.size(), 3) << c.name;
        ASSERT_EQ(changed.size(), 1) << c.name;
        // The comparison includes the order of the roles, and it holds for refused bytes too.
        EXPECT_EQ(changed.at(0).at(2).value<QVector<int>>(),
                  (QVector<int>{BookmarkListModel::ImageRole, BookmarkListModel::ImageWidthRole,
                                BookmarkListModel::ImageHeightRole}))
            << c.name;
    }
    QSignalSpy changed(&m_model, &QAbstractItemModel::dataChanged);
    // These bytes decode in the first case, so it is the unknown id that keeps the model silent.
    m_model.updateImage(QStringLiteral("unknown"), cases[0].bytes);
    EXPECT_TRUE(changed.isEmpty());
}

} // namespace
