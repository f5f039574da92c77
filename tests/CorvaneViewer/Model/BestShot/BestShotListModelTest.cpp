// The tile list under QAbstractItemModelTester: its roles, edits, item
// changes, bookmarks, filter and the justified newest-first layout.

#include "BestShotItemModel.h"
#include "BestShotListModel.h"
#include "QMetaAttribute.h"

#include <Records/MetaFilter.h>
#include <Requests/DeviceSearchRequests.h>
#include <Responses/DeviceSearchResponses.h>

#include <QAbstractItemModelTester>
#include <QImage>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QVector>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

using Corvane::Device::AiClassType;
using Corvane::Device::MetaAttribute;
using Corvane::Device::MetaFilter;

namespace {

// Drives a BestShotListModel through its public calls and checks what a view would read back from
// it: values by role, accepted and refused edits, change signals, bookmarks, filtering and tile
// geometry. Tests fill the fixture's model through Add, and signal spies are created after that
// filling, so they count the step under test and not the setup. The tester attached in SetUp
// watches the same model in fatal mode, so an inconsistent row or index announcement aborts the
// run in whichever test causes it. Items get a null service manager, so nothing here needs a
// running core.
QCoreServiceManager* const kNoBridge = nullptr;

class BestShotListModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_tester = std::make_unique<QAbstractItemModelTester>(&m_model,
                                                              QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    // The tester is still attached here, so the final removal of rows is checked too, even in
    // tests that never clear the list themselves.
    void TearDown() override { m_model.clearAll(); }

    // A visible person result seen at `time`, with a picture of w x h.
    BestShotItemModel* Add(qint64 time, int w = 300, int h = 100, const std::string& eventLogId = {},
                           const std::string& bookmarkId = {})
    {
        MetaAttribute record;
        record.attributeType = static_cast<int>(AiClassType::Person);
        record.deviceId = "d1";
        record.channelId = 1;
        record.deviceTime = time;
        record.eventLogId = eventLogId;
        record.bookmarkId = bookmarkId;
        record.personGender = {"Male"};
        auto* item = new BestShotItemModel(kNoBridge);
        item->setMetaAttribute(record);
        item->setImageWidth(w);
        item->setImageHeight(h);
        // The item is filled in and made visible before appendItem, so its row is complete when
        // the insertion is announced.
        item->setVisible(true);
        m_model.appendItem(item);
        return item;
    }
    QVariant Data(int row, int role) const { return m_model.data(m_model.index(row), role); }

    BestShotListModel m_model;
    // Declared after m_model so that it is destroyed first and never watches a dead model.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

TEST_F(BestShotListModelTest, RolesKeepTheirNamesAndNumbers)
{
    // Position in this list is the role number minus 256 (Qt::UserRole), so "image" is 256 and
    // "eventLogId" is 283. Inserting a name in the middle would shift the later numbers, which
    // other tests here spell out as plain integers, such as 282 for "bookmarkId".
    const char* const names[] = {"image", "bestShotWidth", "bestShotHeight", "pointX", "pointY", "sequence",
                                 "visible", "flagChecked", "attributeType", "cameraName", "displayTime", "deviceId",
                                 "channelId", "deviceTime", "personGender", "personClothingTopColor",
                                 "personClothingBottomColor", "personBag", "faceGender", "faceAge", "faceGlasses",
                                 "faceMask", "vehicleType", "vehicleColor", "ocrNumber", "metaAttr", "bookmarkId",
                                 "eventLogId"};
    const auto roles = m_model.roleNames();
    // The loop looks up just the 28 expected numbers, so an additional role would go unnoticed
    // without this size check.
    ASSERT_EQ(roles.size(), 28);
    for (int i = 0; i < 28; ++i)
        EXPECT_EQ(roles.value(256 + i), QByteArray(names[i])) << 256 + i;
}

TEST_F(BestShotListModelTest, ServesEachItemsValuesByRole)
{
    Add(1000, 300, 100, "e1", "b1");
    BestShotItemModel* second = Add(2000);
    second->setX(12);
    second->setFlagChecked(true);
    ASSERT_EQ(m_model.rowCount(), 2);
    // The sequence role is the item's row in the list, unlike sequenceOfRow in the layout tests,
    // which restarts in each tile row.
    EXPECT_EQ(Data(1, BestShotListModel::SequenceRole).toInt(), 1);
    EXPECT_EQ(Data(1, BestShotListModel::PointXRole).toInt(), 12);
    EXPECT_TRUE(Data(1, BestShotListModel::FlagCheckedRole).toBool());
    EXPECT_TRUE(Data(0, BestShotListModel::VisibleRole).toBool());
    // Add sets a picture size but no picture, so the role serves the placeholder.
    EXPECT_EQ(Data(0, BestShotListModel::ImageRole).value<QImage>(), BestShotItemModel::Placeholder());
    EXPECT_EQ(Data(0, BestShotListModel::DeviceTimeRole).toLongLong(), 1000);
    EXPECT_EQ(Data(0, BestShotListModel::ChannelIdRole).toString(), "1");
    EXPECT_EQ(Data(0, BestShotListModel::PersonGenderRole).toString(), "Male");
    // A record field that was never filled in is shown as "-", not as an empty text.
    EXPECT_EQ(Data(0, BestShotListModel::FaceMaskRole).toString(), "-");
    EXPECT_EQ(Data(0, BestShotListModel::BookmarkIdRole).toString(), "b1");
    EXPECT_EQ(Data(0, BestShotListModel::EventLogIdRole).toString(), "e1");
    // The handle wraps the record behind a pointer; the assertion on the next line must come
    // before it is dereferenced.
    auto* handle = Data(0, BestShotListModel::MetaAttrRole).value<QMetaAttribute*>();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->metaAttribute->eventLogId, "e1");
    // 284 is one past the last role. The next check uses row 5 of a two-row list, whose index is
    // invalid; both must give an invalid QVariant.
    EXPECT_FALSE(Data(0, 284).isValid());
    EXPECT_FALSE(m_model.data(m_model.index(5), BestShotListModel::VisibleRole).isValid());
}

TEST_F(BestShotListModelTest, EditsOnlyVisibilityAndFlag)
{
    BestShotItemModel* item = Add(1000);
    QSignalSpy changed(&m_model, &BestShotListModel::dataChanged);
    struct Case
    {
        int role;
        QVariant value;
        bool accepted;
    };
    // The cases run in order on one item, so the checks after the loop see the accepted edits and
    // whatever a refused one might have left behind.
    const Case cases[] = {
        {BestShotListModel::VisibleRole, false, true},
        {BestShotListModel::FlagCheckedRole, true, true},
        {BestShotListModel::ImageRole, QImage(4, 4, QImage::Format_RGB888), false},
        {Qt::EditRole, true, false},
        {BestShotListModel::PointXRole, 5, false},
    };
    for (const Case& c : cases) {
        changed.clear();
        EXPECT_EQ(m_model.setData(m_model.index(0), c.value, c.role), c.accepted) << c.role;
        if (c.accepted) {
            ASSERT_FALSE(changed.isEmpty());
            // How many signals an edit sends is left open, but the last one must name the edited
            // role and no other.
            EXPECT_EQ(changed.last().at(2).value<QVector<int>>(), QVector<int>{c.role});
        } else {
            EXPECT_TRUE(changed.isEmpty()) << c.role;
        }
    }
    EXPECT_FALSE(item->visible());
    EXPECT_TRUE(item->flagChecked());
    EXPECT_EQ(item->image(), BestShotItemModel::Placeholder());
    // The refused PointXRole case tried to write 5, so 0 shows that the position was left alone.
    EXPECT_EQ(item->x(), 0);
    EXPECT_FALSE(m_model.setData(m_model.index(3), true, BestShotListModel::VisibleRole));
    // The two-argument form QML may call edits role 2, which is refused.
    bool answer = true;
    // The answer starts as true, so the false expected below has to come from the call. The
    // assertion separates a method that cannot be invoked by name from one that runs and refuses.
    ASSERT_TRUE(QMetaObject::invokeMethod(&m_model, "setData", Q_RETURN_ARG(bool, answer),
                                          Q_ARG(QModelIndex, m_model.index(0)), Q_ARG(QVariant, QVariant(true))));
    EXPECT_FALSE(answer);
}

TEST_F(BestShotListModelTest, AnItemsPictureOrFlagChangeRefreshesItsRow)
{
    Add(1000);
    BestShotItemModel* second = Add(2000);
    QSignalSpy changed(&m_model, &BestShotListModel::dataChanged);
    // The item is changed directly, not through setData; the model has to notice and announce the
    // row itself.
    second->setImage(QImage(2, 2, QImage::Format_RGB888));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 1);
    // These are picture, size, position, visibility and flag. Sequence (261) is absent, since it
    // follows from the row and not from the item's state.
    EXPECT_EQ(changed[0][2].value<QVector<int>>(), (QVector<int>{256, 257, 258, 259, 260, 262, 263}));
    // This item was never appended, so reporting a change for it must send nothing and the count
    // stays at 1.
    BestShotItemModel stranger(kNoBridge);
    m_model.itemChanged(&stranger);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(BestShotListModelTest, BookmarksChangeOnlyTheFirstMatchingItem)
{
    Add(1000, 300, 100, "e1", "b1");
    Add(2000, 300, 100, "e1", "b1");
    QSignalSpy changed(&m_model, &BestShotListModel::dataChanged);
    // Both rows carry event "e1", but the search stops at the first match: row 0 becomes "b2" and
    // row 1 keeps "b1".
    m_model.setBookmark("e1", "b2");
    EXPECT_EQ(Data(0, BestShotListModel::BookmarkIdRole).toString(), "b2");
    EXPECT_EQ(Data(1, BestShotListModel::BookmarkIdRole).toString(), "b1");
    // Removal searches by bookmark id. Row 0 now holds "b2", so row 1 is the first match for "b1".
    m_model.removeBookmark("b1");
    EXPECT_EQ(Data(1, BestShotListModel::BookmarkIdRole).toString(), "");
    m_model.removeBookmark("nothing");
    m_model.setBookmark("e9", "b9");
    // Four calls were made, but the last two match no item and must stay silent.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed[0][2].value<QVector<int>>(), QVector<int>{282});
    EXPECT_EQ(changed[1][0].toModelIndex().row(), 1);
}

TEST_F(BestShotListModelTest, FilterVisibilityAndClear)
{
    Add(1000);
    BestShotItemModel* female = Add(2000);
    MetaAttribute record = female->metaAttribute();
    record.personGender = {"Female"};
    female->setMetaAttribute(record);
    MetaFilter filter;
    filter.personGender = {"Female"};
    // Filtering changes visibility and keeps the rows: the "Male" item is hidden, and clearAll
    // below still removes rows 0 to 1.
    m_model.applyFilter(filter);
    EXPECT_EQ(m_model.visibleCount(), 1);
    m_model.setAllVisible(true);
    EXPECT_EQ(m_model.visibleCount(), 2);
    QSignalSpy removed(&m_model, &BestShotListModel::rowsRemoved);
    m_model.clearAll();
    EXPECT_EQ(m_model.rowCount(), 0);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][2].toInt(), 1);
    // Clearing an empty list must announce nothing, because there is no valid row range to report.
    // TearDown relies on this as well.
    m_model.clearAll();
    EXPECT_EQ(removed.count(), 1);
}

// Placement of one tile in a form that can be compared and printed: row is the tile row on the
// page, and sequence is the place within that row.
struct Geometry
{
    int x, y, width, row, sequence;
    bool operator==(const Geometry& o) const
    {
        return x == o.x && y == o.y && width == o.width && row == o.row && sequence == o.sequence;
    }
};

// GoogleTest picks this up when a comparison fails, so the message shows coordinates instead of
// raw bytes.
std::ostream& operator<<(std::ostream& out, const Geometry& g)
{
    return out << "{x " << g.x << " y " << g.y << " w " << g.width << " row " << g.row << " seq " << g.sequence << "}";
}

std::vector<Geometry> Layout(const BestShotListModel& model)
{
    std::vector<Geometry> out;
    for (const BestShotItemModel* item : model.items())
        out.push_back({item->x(), item->y(), item->width(), item->rowNumber(), item->sequenceOfRow()});
    return out;
}

TEST_F(BestShotListModelTest, JustifiesFullRowsAndLeavesTheLastPacked)
{
    // Added oldest first; the layout shows the newest first.
    for (qint64 t = 1; t <= 5; ++t)
        Add(t);
    // The index is taken while the oldest item is still at row 0; sorting newest first moves that
    // item to row 4, and the index must move with it.
    QPersistentModelIndex oldest = m_model.index(0);
    m_model.layoutItems(1000, 100); // gap 5, row pitch 108
    EXPECT_EQ(m_model.items().first()->deviceTime(), 5);
    EXPECT_EQ(oldest.row(), 4) << "persistent indexes follow the sort";
    // Three tiles need 300 + 5 + 300 + 5 + 300 = 910, and a fourth would need 1215. The 90 left
    // over is split over two gaps, 5 + 45 = 50 each, giving x 0, 350 and 700. The last row keeps
    // the plain gap of 5.
    EXPECT_EQ(Layout(m_model), (std::vector<Geometry>{{0, 0, 300, 0, 0},
                                                      {350, 0, 300, 0, 1},
                                                      {700, 0, 300, 0, 2},
                                                      {0, 108, 300, 1, 0},
                                                      {305, 108, 300, 1, 1}}));
    // Row widths are the packed ones, before stretching: 910 and not 1000 for the first row.
    EXPECT_EQ(m_model.rowWidths(), (QList<int>{910, 605}));
    EXPECT_EQ(m_model.rowCounts(), (QList<int>{3, 2}));
}

TEST_F(BestShotListModelTest, LayoutCases)
{
    struct Case
    {
        const char* name;
        // A negative entry stands for a picture of 640 x 0.
        std::vector<int> widths; // picture widths at height 100, newest first
        int viewWidth;
        std::vector<Geometry> expected;
    };
    // Free space is counted after the plain gaps of 5 and then added to them. With 17 free, the
    // gaps become 11, 11 and 10, so the last tile starts at 752 and ends exactly at 752 + 248 =
    // 1000.
    const Case cases[] = {
        {"a first tile wider than the view leaves row 0 empty", {1200, 300}, 1000,
         {{0, 108, 1200, 1, 0}, {0, 216, 300, 2, 0}}},
        {"uneven free space: the remainder goes to the first gaps", {300, 300, 300, 200}, 1001,
         // 91 free over 2 gaps: 45 each, 1 extra
         {{0, 0, 300, 0, 0}, {351, 0, 300, 0, 1}, {701, 0, 300, 0, 2}, {0, 108, 200, 1, 0}}},
        {"17 free over 3 gaps: 5 each, 2 extra to the first two", {240, 240, 240, 248, 100}, 1000,
         {{0, 0, 240, 0, 0}, {251, 0, 240, 0, 1}, {502, 0, 240, 0, 2}, {752, 0, 248, 0, 3},
          {0, 108, 100, 1, 0}}},
        {"zero picture height gives a square tile", {-1}, 1000, {{0, 0, 100, 0, 0}}},
    };
    for (const Case& c : cases) {
        m_model.clearAll();
        // Falling times make the order of adding the newest-first order, so the expected tiles
        // line up with the widths.
        qint64 time = 1000;
        for (int width : c.widths)
            width < 0 ? Add(time--, 640, 0) : Add(time--, width, 100);
        m_model.layoutItems(c.viewWidth, 100);
        EXPECT_EQ(Layout(m_model), c.expected) << c.name;
    }
}

TEST_F(BestShotListModelTest, HiddenTilesKeepTheirPlaceAndTakeNoRoom)
{
    BestShotItemModel* a = Add(3);
    BestShotItemModel* hidden = Add(2);
    BestShotItemModel* c = Add(1);
    // 77 is a marker that the layout would not produce here; finding it afterwards proves that the
    // hidden tile was not placed. The third tile lands at 300 + 5 = 305, as if the hidden one were
    // not there.
    hidden->setX(77);
    hidden->setVisible(false);
    m_model.layoutItems(1000, 100);
    EXPECT_EQ(a->x(), 0);
    EXPECT_EQ(c->x(), 305);
    EXPECT_EQ(hidden->x(), 77);
    QSignalSpy changed(&m_model, &BestShotListModel::dataChanged);
    // One signal covers rows 0 to 2, the hidden one included. Its roles lack 263, since a layout
    // does not touch the flag.
    m_model.updatePositionRoles(0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 0);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 2);
    EXPECT_EQ(changed[0][2].value<QVector<int>>(), (QVector<int>{256, 257, 258, 259, 260, 262}));
}

TEST_F(BestShotListModelTest, AbsurdPictureSizesNeverOverflowTheLayout)
{
    // Scaled to height 100, this picture would be about 214.7 billion pixels wide, far beyond an
    // int. The test checks bounds and not exact places: widths stay within 0 to 1048576 and no x
    // turns negative.
    Add(3, 2147483647, 1);
    Add(2, -500, 100);
    Add(1, 300, 100);
    m_model.layoutItems(1000, 100);
    for (const BestShotItemModel* item : m_model.items()) {
        EXPECT_GE(item->width(), 0);
        EXPECT_LE(item->width(), 1 << 20);
        EXPECT_GE(item->x(), 0);
    }
}

} // namespace
