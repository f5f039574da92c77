// The mask list: rows, roles, edits through the roles, and the rectangles
// the player paints, under the model tester in fatal mode.

#include "Masking/MaskItemListModel.h"

#include <QAbstractItemModelTester>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {
using Corvane::Media::MaskIndicator;
using Corvane::Media::MaskItem;
using Corvane::Media::MaskItemListModel;

// Builds masks from literal key rectangles, puts them into a live model and checks what a view
// would see. Mask makes an owned item that addMask takes over, while Data and Ids read the rows
// back through the model's public roles. Signal spies count the announcements and check which rows
// or roles they name, since a view repaints only what it is told about. Times are in milliseconds,
// and coordinates are fractions of the picture. The steps within a test build on each other, so
// moving one changes what the later ones expect.
std::unique_ptr<MaskItem> Mask(int id, int type, std::initializer_list<MaskIndicator> keys)
{
    auto mask = std::make_unique<MaskItem>(id, type);
    for (const MaskIndicator& key : keys)
        mask->setMaskIndicator(key);
    return mask;
}

class MaskItemListModelTest : public ::testing::Test
{
protected:
    MaskItemListModel model;
    // Declared after the model so that it is constructed later and destroyed first. In fatal mode
    // an inconsistent row announcement aborts the run instead of only logging a warning.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};

    QVariant Data(int row, int role) const { return model.data(model.index(row), role); }
    // Reads the ids in row order through the role, so one comparison checks the order, the row
    // count and the id role together.
    QList<int> Ids() const
    {
        QList<int> ids;
        for (int row = 0; row < model.rowCount(); ++row)
            ids.append(Data(row, MaskItemListModel::MaskIdRole).toInt());
        return ids;
    }
};

TEST_F(MaskItemListModelTest, RolesCarryTheMasks)
{
    // The role numbers are written out rather than taken from the enum, so inserting or reordering
    // a role fails here. They start at Qt::UserRole, which is 256.
    const QHash<int, QByteArray> expected = {
        {256, "maskId"},    {257, "maskType"},  {258, "selected"}, {259, "visible"},
        {260, "cropImage"}, {261, "startTime"}, {262, "endTime"},  {263, "maskName"},
    };
    EXPECT_EQ(model.roleNames(), expected);

    QSignalSpy added(&model, &MaskItemListModel::itemAdded);
    // The two keys are what the time roles derive from: the first gives the start, 5000, and the
    // last gives the end, 9000.
    model.addMask(Mask(3, MaskItem::Auto, {{0.1f, 0.1f, 0.2f, 0.2f, 5000}, {0.2f, 0.1f, 0.2f, 0.2f, 9000}}));
    EXPECT_EQ(added.count(), 1);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(Data(0, 256), QVariant(3));
    EXPECT_EQ(Data(0, 257), QVariant(int(MaskItem::Auto)));
    EXPECT_EQ(Data(0, 258), QVariant(false));
    EXPECT_EQ(Data(0, 259), QVariant(true));
    EXPECT_EQ(Data(0, 261).toLongLong(), 5000);
    EXPECT_EQ(Data(0, 262).toLongLong(), 9000);
    EXPECT_EQ(Data(0, 263).toString(), QStringLiteral("Mask 3 (Auto)"));
    // Role 264 is one past the last role and row 1 is one past the last row. Both must give an
    // invalid QVariant.
    EXPECT_FALSE(Data(0, 264).isValid());
    EXPECT_FALSE(Data(0, Qt::DisplayRole).isValid());
    EXPECT_FALSE(Data(1, 256).isValid());

    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Cuts 8 by 6 pixels at (4, 2) out of the 40 by 20 picture. The role returns the cut, the item
    // keeps the whole picture as originImage, and only the crop role is announced.
    model.updateCropImage(3, picture, 4, 2, 8, 6);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][2].value<QVector<int>>(), QVector<int>{260});
    EXPECT_EQ(Data(0, 260).value<QImage>().size(), QSize(8, 6));
    EXPECT_EQ(model.maskItem(3)->originImage.size(), QSize(40, 20));
    model.updateCropImage(99, picture, 0, 0, 1, 1); // unknown: nothing
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(MaskItemListModelTest, RowsFollowTheIdsAndAnnounceWhatTheyChange)
{
    // A table of events; the tester checks every announcement.
    model.addMask(Mask(2, MaskItem::Manual, {{0, 0, 0.1f, 0.1f, 0}}));
    model.addMask(Mask(5, MaskItem::Fixed, {{0, 0, 0.1f, 0.1f, 0}}));
    model.addMask(Mask(3, MaskItem::Auto, {{0, 0, 0.1f, 0.1f, 0}})); // lands between, announced there
    EXPECT_EQ(Ids(), (QList<int>{2, 3, 5}));
    model.addMask(Mask(3, MaskItem::Manual, {{0, 0, 0.1f, 0.1f, 0}})); // same id: replaces
    EXPECT_EQ(Ids(), (QList<int>{2, 3, 5}));
    EXPECT_EQ(Data(1, 257), QVariant(int(MaskItem::Manual)));
    // A null mask is ignored, so the count stays at three.
    model.addMask(nullptr);
    EXPECT_EQ(model.rowCount(), 3);

    model.removeByMaskId(3);
    EXPECT_EQ(Ids(), (QList<int>{2, 5}));
    model.removeByMaskId(42); // unknown: nothing
    EXPECT_EQ(Ids(), (QList<int>{2, 5}));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The argument is a row, not a mask id: row 1 holds id 5, the Fixed mask. Selecting one row
    // also deselects the others, so a single announcement spans rows 0 to 1.
    model.setSelectedTrueByIndex(1);
    EXPECT_EQ(Data(0, 258), QVariant(false));
    EXPECT_EQ(Data(1, 258), QVariant(true));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 0);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 1);
    EXPECT_EQ(model.selectedMaskType(), int(MaskItem::Fixed));
    model.setSelectedFalseAll();
    EXPECT_EQ(Data(1, 258), QVariant(false));
    // With nothing selected the type is -1, which is none of the mask types.
    EXPECT_EQ(model.selectedMaskType(), -1);

    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    // The list is already empty here. Neither this nor the selection after it may send an
    // announcement that the tester would reject.
    model.clear();
    model.setSelectedTrueByIndex(0); // no rows: nothing to announce
}

TEST_F(MaskItemListModelTest, TimeRolesCutAndExtendTheMask)
{
    model.addMask(Mask(1, MaskItem::Manual,
                       {{0.1f, 0.1f, 0.1f, 0.1f, 10000}, {0.2f, 0.2f, 0.1f, 0.1f, 20000},
                        {0.3f, 0.3f, 0.1f, 0.1f, 30000}}));
    const QModelIndex row = model.index(0);
    // The cases run in order on one mask, each starting from the keys the previous one left. The
    // key at 25000 made by the first cut is therefore still there in every later row.
    const struct
    {
        int role;
        qint64 time;
        QList<qint64> keys;
    } cases[] = {
        {MaskItemListModel::EndTimeRole, 25000, {10000, 20000, 25000}}, // 5 s before the last: cut there
        {MaskItemListModel::EndTimeRole, 30000, {10000, 20000, 25000, 30000}}, // after: the last rectangle
        {MaskItemListModel::EndTimeRole, 30000, {10000, 20000, 25000, 30000}}, // equal: no action
        {MaskItemListModel::StartTimeRole, 15000, {15000, 20000, 25000, 30000}},
        {MaskItemListModel::StartTimeRole, 5000, {5000, 15000, 20000, 25000, 30000}},
    };
    for (const auto& c : cases) {
        // A fresh spy for each case shows that every accepted edit announces its own role once.
        // That includes the edit to the equal time, which leaves the keys as they were.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        EXPECT_TRUE(model.setData(row, c.time, c.role));
        EXPECT_EQ(model.maskItem(1)->keys().keys(), c.keys) << c.role << " " << c.time;
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed[0][2].value<QVector<int>>(), QVector<int>{c.role});
    }
    // A new edge copies a neighbouring key and does not interpolate. The cut at 25000 takes x 0.2
    // from the key at 20000, not the 0.25 halfway to 0.3. That cut also removed the 0.3 rectangle,
    // so extending to 30000 repeats 0.2. The start at 15000 copies 0.2 from 20000 and passes it on
    // to 5000.
    EXPECT_EQ(model.maskItem(1)->keys().value(25000).x, 0.2f);
    EXPECT_EQ(model.maskItem(1)->keys().value(30000).x, 0.2f);
    EXPECT_EQ(model.maskItem(1)->keys().value(5000).x, 0.2f);

    EXPECT_TRUE(model.setData(row, QStringLiteral("Door"), MaskItemListModel::MaskNameRole));
    EXPECT_EQ(Data(0, 263).toString(), QStringLiteral("Door"));
    EXPECT_TRUE(model.setData(row, false, MaskItemListModel::VisibleRole));
    EXPECT_EQ(Data(0, 259), QVariant(false));
    EXPECT_TRUE(model.setData(row, true, MaskItemListModel::SelectedRole));
    EXPECT_EQ(Data(0, 258), QVariant(true));
    // The id cannot be edited through the model, and row 3 does not exist, so both calls must
    // return false.
    EXPECT_FALSE(model.setData(row, 7, MaskItemListModel::MaskIdRole));
    EXPECT_FALSE(model.setData(model.index(3), true, MaskItemListModel::VisibleRole));
}

TEST_F(MaskItemListModelTest, RectanglesToPaintAndToShow)
{
    model.addMask(Mask(1, MaskItem::Manual, {{0.1f, 0.1f, 0.1f, 0.1f, 10000}, {0.3f, 0.1f, 0.1f, 0.1f, 12000}}));
    model.addMask(Mask(2, MaskItem::Fixed, {{0.5f, 0.5f, 0.2f, 0.2f, 0}})); // one key: always
    model.addMask(Mask(3, MaskItem::Auto, {{0.7f, 0.7f, 0.1f, 0.1f, 50000}}));
    model.setData(model.index(2), false, MaskItemListModel::VisibleRole);

    // The mean at 11 s, nothing at 8.999 s, the last at 13 s.
    EXPECT_EQ(model.trackedRects(11000, false, false).size(), 2);
    // 11000 is halfway between the keys at 10000 and 12000, so x is 0.1 + 0.2 / 2 = 0.2. A mask
    // with several keys shows from 1000 ms before its first key to 1000 ms after its last, which
    // leaves only the Fixed mask at 8999.
    EXPECT_NEAR(model.trackedRects(11000, false, false)[0].x(), 0.2, 1e-6);
    EXPECT_EQ(model.trackedRects(8999, false, false).size(), 1);
    // A known mask that is not shown at the time returns its own id with a null rectangle, while
    // an unknown id returns 0.
    EXPECT_EQ(model.maskRectAt(1, 8999), qMakePair(1, QRectF()));
    EXPECT_EQ(model.maskRectAt(9, 11000), qMakePair(0, QRectF()));
    EXPECT_NEAR(model.maskRectAt(1, 13000).second.x(), 0.3, 1e-6);
    // The invisible mask is shown as a frame but not painted.
    const QVariantMap shown = model.maskRectMap(11000, false);
    // The map is keyed by the mask id as text. Mask 3 has its only key at 50000, but a single key
    // holds at every time, so it appears at 11000 too.
    EXPECT_EQ(shown.keys(), (QStringList{"1", "2", "3"}));
    EXPECT_NEAR(shown["1"].toRectF().x(), 0.2, 1e-6);

    // Without a selection the id is -1 and the rectangles are null, so callers can tell this from
    // a selected mask.
    EXPECT_EQ(model.selectedMaskRect(11000), qMakePair(-1, QRectF()));
    EXPECT_EQ(model.rectsAt(11000), QRectF());
    model.setSelectedTrueByIndex(0);
    EXPECT_EQ(model.selectedMaskRect(11000).first, 1);
    EXPECT_NEAR(model.rectsAt(0).x(), 0.1, 1e-6);       // before: the first rectangle, however far
    EXPECT_NEAR(model.rectsAt(99000000).x(), 0.3, 1e-6); // after: the last
    EXPECT_EQ(model.trackedRects(11000, false, true).size(), 1);

    // Tracking from 11 s: the temporary mask carries the selected one's rectangles.
    model.initTempMaskIndicatorList();
    EXPECT_EQ(model.tempMaskItem().maskId, 1);
    EXPECT_EQ(model.tempMaskItem().maskType, int(MaskItem::Manual));
    // With the second argument true, the temporary mask stands in for the mask it was started
    // from. It is still empty, so only the Fixed mask is left.
    EXPECT_EQ(model.trackedRects(11000, true, false).size(), 1); // nothing tracked yet
    model.addTempMaskIndicator({0.6f, 0.1f, 0.1f, 0.1f, 11000});
    model.addTempMaskIndicator({0.8f, 0.1f, 0.1f, 0.1f, 11500});
    // The tracked 0.6 is returned instead of the 0.2 that the stored keys of mask 1 give at this
    // time.
    EXPECT_NEAR(model.trackedRects(11000, true, false)[0].x(), 0.6, 1e-6);
    EXPECT_NEAR(model.maskRectMap(11500, true)["1"].toRectF().x(), 0.8, 1e-6);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.applyTempMaskRects(1);
    // The tracked span, 11000 to 11500, lies between the stored keys at 10000 and 12000, so both
    // of those survive the merge.
    EXPECT_EQ(model.maskItem(1)->keys().keys(), (QList<qint64>{10000, 11000, 11500, 12000}));
    ASSERT_EQ(changed.count(), 1);
    // A merge can move either end of the mask, so both time roles are announced together.
    EXPECT_EQ(changed[0][2].value<QVector<int>>(), (QVector<int>{261, 262}));
    EXPECT_TRUE(model.tempMaskItem().isEmpty());
    EXPECT_EQ(model.tempMaskItem().maskId, -1);

    model.addTempMaskIndicator({0.6f, 0.1f, 0.1f, 0.1f, 11000});
    model.applyTempMaskRects(77); // unknown id: no change, the temporary mask is still reset
    EXPECT_TRUE(model.tempMaskItem().isEmpty());
    EXPECT_EQ(changed.count(), 1);

    const QList<MaskItem> copies = model.maskItems();
    ASSERT_EQ(copies.size(), 3);
    EXPECT_EQ(copies[0].keys().size(), 4);
    model.removeByMaskId(1);
    EXPECT_EQ(copies[0].keys().size(), 4); // deep copies outlive the rows
}

TEST_F(MaskItemListModelTest, FixedMasksMoveAsAWholeAndRefreshTheirCrop)
{
    // A Fixed mask over a recorded range holds the same rectangle at both ends of the range.
    model.addMask(std::make_unique<MaskItem>(
        MaskItem::fixedOverRecording(1, QRectF(0.1, 0.1, 0.2, 0.2), true, 100000, 160000)));
    model.addMask(Mask(2, MaskItem::Manual, {{0.1f, 0.1f, 0.2f, 0.2f, 120000}}));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.UpdateFixedMaskItem(1, QRectF(0.4, 0.4, 0.2, 0.2));
    model.UpdateFixedMaskItem(5, QRectF(0.4, 0.4, 0.2, 0.2)); // unknown: nothing
    // Moving the Fixed mask changes the rectangles at both keys but not their times, and it sends
    // no dataChanged.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(model.maskItem(1)->keys().keys(), (QList<qint64>{100000, 160000}));
    // The expected values are float literals because keys are stored in single precision; 0.4 as a
    // double would not compare equal.
    EXPECT_EQ(model.maskItem(1)->keys().first().rect(), QRectF(0.4f, 0.4f, 0.2f, 0.2f));

    // The new key lies after the one at 120000, so the mask's end moves to 125000. Its first key
    // stays at 120000, which the crop checks below rely on.
    model.updateMaskRect(2, {0.3f, 0.3f, 0.2f, 0.2f, 125000});
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(Data(1, 262).toLongLong(), 125000);

    EXPECT_TRUE(model.needsCropImageUpdate(1, 150000));  // fixed: always
    EXPECT_TRUE(model.needsCropImageUpdate(2, 120000));  // at its first key
    EXPECT_FALSE(model.needsCropImageUpdate(2, 120001)); // after it
    EXPECT_FALSE(model.needsCropImageUpdate(3, 0));
}

} // namespace
