// The tiles near the shown part of the tile page, under
// QAbstractItemModelTester: which tiles a band holds, the runs announced
// as it moves, and how it follows the list's layout, filter, new tiles, a
// new order and a clear.

#include "BestShotItemModel.h"
#include "BestShotListModel.h"
#include "BestShotWindowModel.h"

#include <Requests/DeviceSearchRequests.h>
#include <Responses/DeviceSearchResponses.h>

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QList>
#include <QModelIndex>
#include <QSignalSpy>
#include <QVariant>
#include <QVector>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using Corvane::Device::AiClassType;
using Corvane::Device::MetaAttribute;

namespace {

QCoreServiceManager* const kNoBridge = nullptr;

// Tiles 300 x 100 at height 100 in a 700-px view: two a row, rows 108 px
// apart (100 + 100 / 50 + 6).
constexpr int kViewWidth = 700;
constexpr int kTileHeight = 100;
constexpr int kPitch = 108;

QVector<int> Range(int first, int last)
{
    QVector<int> rows;
    for (int i = first; i <= last; ++i)
        rows.append(i);
    return rows;
}

class BestShotWindowModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_window.setList(&m_list);
        m_listTester = std::make_unique<QAbstractItemModelTester>(&m_list,
                                                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
        m_tester = std::make_unique<QAbstractItemModelTester>(&m_window,
                                                              QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void TearDown() override { m_list.clearAll(); }

    // A visible result seen at `time` (newest first: a falling time keeps
    // the list's order).
    BestShotItemModel* Add(qint64 time)
    {
        MetaAttribute record;
        record.attributeType = static_cast<int>(AiClassType::Person);
        record.deviceId = "d1";
        record.channelId = 1;
        record.deviceTime = time;
        auto* item = new BestShotItemModel(kNoBridge);
        item->setMetaAttribute(record);
        item->setImageWidth(300);
        item->setImageHeight(100);
        item->setVisible(true);
        m_list.appendItem(item);
        return item;
    }
    void AddTiles(int count)
    {
        for (int i = 0; i < count; ++i)
            Add(100000 - m_list.items().size());
    }
    void Layout()
    {
        m_list.layoutItems(kViewWidth, kTileHeight);
        m_list.updatePositionRoles(0);
    }

    BestShotListModel m_list;
    BestShotWindowModel m_window;
    std::unique_ptr<QAbstractItemModelTester> m_listTester;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

TEST_F(BestShotWindowModelTest, HoldsTheTilesOfTheRowsTheBandCrosses)
{
    AddTiles(40);
    Layout();
    ASSERT_EQ(m_list.rowStarts().size(), 21); // 20 rows and the end
    EXPECT_EQ(m_window.listRows(), Range(0, 39)) << "no band yet: the whole content";
    struct Case
    {
        qreal top, bottom;
        QVector<int> rows;
    };
    const Case cases[] = {
        {0, kPitch - 1, Range(0, 1)},
        {100, 120, Range(0, 3)},
        {3 * kPitch, 5 * kPitch - 1, Range(6, 9)},
        {-500, -1, {}},
        {-500, 0, Range(0, 1)},
        {19 * kPitch + 50, 1e12, Range(38, 39)},
        {40 * kPitch, 1e12, Range(38, 39)}, // past the content: the last row
        {-std::numeric_limits<qreal>::max(), std::numeric_limits<qreal>::max(), Range(0, 39)},
        {300, 200, {}},
    };
    for (const Case& c : cases) {
        m_window.setArea(c.top, c.bottom);
        EXPECT_EQ(m_window.listRows(), c.rows) << c.top << ".." << c.bottom;
    }
    // Each row is its list item: the same data, the list's index as the
    // sequence, and edits reach the item.
    m_window.setArea(3 * kPitch, 5 * kPitch - 1);
    ASSERT_EQ(m_window.rowCount(), 4);
    const QModelIndex third = m_window.index(2, 0);
    EXPECT_EQ(m_window.data(third, BestShotListModel::SequenceRole).toInt(), 8);
    EXPECT_EQ(m_window.data(third, BestShotListModel::PointYRole).toInt(), 4 * kPitch);
    EXPECT_EQ(m_window.roleNames(), m_list.roleNames());
    QSignalSpy changed(&m_window, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(m_window.setData(third, true, BestShotListModel::FlagCheckedRole));
    EXPECT_TRUE(m_list.items()[8]->flagChecked());
    ASSERT_GE(changed.count(), 1);
    for (const QList<QVariant>& change : changed) {
        EXPECT_EQ(change[0].toModelIndex().row(), 2);
        EXPECT_EQ(change[1].toModelIndex().row(), 2);
    }
    EXPECT_EQ(m_window.mapFromSource(m_list.index(8)).row(), 2);
    EXPECT_FALSE(m_window.mapFromSource(m_list.index(20)).isValid());
}

TEST_F(BestShotWindowModelTest, AMoveAnnouncesOnlyTheRowsThatLeaveAndEnter)
{
    AddTiles(40);
    Layout();
    m_window.setArea(0, 3 * kPitch - 1); // rows 0-2
    QSignalSpy removed(&m_window, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&m_window, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&m_window, &QAbstractItemModel::modelReset);
    m_window.setArea(2 * kPitch, 5 * kPitch - 1); // rows 2-4: two rows on
    EXPECT_EQ(m_window.listRows(), Range(4, 9));
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 0);
    EXPECT_EQ(removed[0][2].toInt(), 3);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 2);
    EXPECT_EQ(inserted[0][2].toInt(), 5);
    m_window.setArea(2 * kPitch, 5 * kPitch - 1);
    EXPECT_EQ(removed.count() + inserted.count(), 2) << "the same band announces nothing";
    EXPECT_EQ(reset.count(), 0);
}

TEST_F(BestShotWindowModelTest, FollowsTheLayoutTheFilterAndNewTiles)
{
    AddTiles(40);
    Layout();
    m_window.setArea(0, 2 * kPitch - 1); // rows 0-1
    ASSERT_EQ(m_window.listRows(), Range(0, 3));

    // Hidden tiles leave; the layout closes the gap and the next ones come.
    m_list.items()[1]->setVisible(false);
    m_list.items()[2]->setVisible(false);
    Layout();
    EXPECT_EQ(m_window.listRows(), QVector<int>({0, 3, 4, 5}));
    m_list.setAllVisible(true);
    Layout();
    EXPECT_EQ(m_window.listRows(), Range(0, 3));

    // A page of new tiles has no place until the layout: at the list's
    // default place (the top) they cross a band at the top only.
    m_window.setArea(19 * kPitch, 21 * kPitch);
    EXPECT_EQ(m_window.listRows(), Range(38, 39));
    AddTiles(4);
    EXPECT_EQ(m_window.listRows(), Range(38, 39));
    Layout();
    EXPECT_EQ(m_window.listRows(), Range(38, 43));
    m_window.setArea(0, kPitch - 1);
    AddTiles(1);
    EXPECT_EQ(m_window.listRows(), QVector<int>({0, 1, 44}));
}

TEST_F(BestShotWindowModelTest, ANewOrderOrAClearMakesTheRowsAnew)
{
    AddTiles(10);
    Layout();
    m_window.setArea(0, kPitch - 1);
    QSignalSpy reset(&m_window, &QAbstractItemModel::modelReset);
    // Newer than all: the layout sorts it first.
    Add(200000);
    Layout();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(m_list.items()[0]->deviceTime(), 200000);
    EXPECT_EQ(m_window.listRows(), Range(0, 1));
    EXPECT_EQ(m_window.data(m_window.index(0, 0), BestShotListModel::DeviceTimeRole).toLongLong(), 200000);

    m_list.clearAll();
    EXPECT_EQ(m_window.rowCount(), 0);
    AddTiles(2);
    Layout();
    EXPECT_EQ(m_window.listRows(), Range(0, 1));
}

} // namespace
