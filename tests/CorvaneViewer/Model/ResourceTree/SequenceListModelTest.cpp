// The sequence editor's step table: the add-button row, moves, edits and
// the ranges every change announces to bound views.

#include <SequenceListItem.h>
#include <SequenceListModel.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QVector>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Drives the step table of the sequence editor through its public calls and reads it back by role,
// as a view would. Fill appends steps, Layouts and Buttons turn the rows into plain lists to
// compare, and signal spies check what is announced. A model tester is attached throughout and
// aborts the run on a breach of the Qt item model rules. Spies are created after the rows are
// filled, so setup signals don't count.
class SequenceListModelTest : public ::testing::Test
{
protected:
    SequenceListModelTest()
        : m_tester(&m_model, QAbstractItemModelTester::FailureReportingMode::Fatal)
    {
    }

    // Steps named by their layout index.
    void Fill(const std::vector<int>& layouts)
    {
        for (int layout : layouts)
            m_model.append(new SequenceListItem(layout, SequenceListItem::DefaultInterval));
    }

    std::vector<int> Layouts() const
    {
        std::vector<int> out;
        for (int row = 0; row < m_model.rowCount(); ++row)
            out.push_back(m_model.data(m_model.index(row), SequenceListModel::SelectedLayoutRole).toInt());
        return out;
    }

    std::vector<bool> Buttons() const
    {
        std::vector<bool> out;
        for (int row = 0; row < m_model.rowCount(); ++row)
            out.push_back(m_model.data(m_model.index(row), SequenceListModel::ButtonDisplayRole).toBool());
        return out;
    }

    // Must stay declared before m_tester, which gets its address on construction and is destroyed
    // first.
    SequenceListModel m_model;
    QAbstractItemModelTester m_tester;
};

TEST_F(SequenceListModelTest, OnlyTheLastRowIsTheAddButtonAndViewsHearOfIt)
{
    // A single row is also the last one, so it carries the button.
    Fill({0});
    EXPECT_EQ(m_model.dataCount(), 1);
    EXPECT_EQ(Buttons(), (std::vector<bool>{true}));
    Fill({1});

    // Two rows exist by now, so the spies record just the third append: one count signal with the
    // value 3 and one range from row 0 to row 2.
    QSignalSpy changed(&m_model, &QAbstractItemModel::dataChanged);
    QSignalSpy counted(&m_model, &SequenceListModel::dataCountChanged);
    Fill({2});
    EXPECT_EQ(Buttons(), (std::vector<bool>{false, false, true}));
    ASSERT_EQ(counted.size(), 1);
    EXPECT_EQ(counted.at(0).at(0).toInt(), 3);
    // One valid range over every row, so that the former last row re-reads
    // its button role.
    ASSERT_EQ(changed.size(), 1);
    const QModelIndex top = changed.at(0).at(0).value<QModelIndex>();
    const QModelIndex bottom = changed.at(0).at(1).value<QModelIndex>();
    EXPECT_TRUE(top.isValid());
    EXPECT_EQ(top.row(), 0);
    EXPECT_EQ(bottom.row(), 2);
    EXPECT_TRUE(changed.at(0).at(2).value<QVector<int>>().contains(SequenceListModel::ButtonDisplayRole));

    changed.clear();
    // Removing the button row hands the button to row 1, so the remaining rows 0 to 1 must be
    // announced again.
    m_model.removeAt(2);
    EXPECT_EQ(Buttons(), (std::vector<bool>{false, true}));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 0);
    EXPECT_EQ(changed.at(0).at(1).value<QModelIndex>().row(), 1);
}

TEST_F(SequenceListModelTest, SwapMovesTheStepAndAnnouncesAnOrderedRange)
{
    struct Case
    {
        std::vector<int> before;
        int first;
        int second;
        std::vector<int> after;
    };
    // The step is taken out and put in at the second position; the two rows are not exchanged.
    // Moving 0 to 2 turns 10, 11, 12 into 11, 12, 10, where an exchange would give 12, 11, 10. A
    // position of -1 or 3 in a list of three leaves it unchanged.
    const std::vector<Case> cases{
        {{10, 11, 12, 99}, 1, 2, {10, 12, 11, 99}},
        {{10, 11, 12}, 0, 2, {11, 12, 10}},
        {{10, 11, 12}, 2, 0, {12, 10, 11}},
        {{10, 11, 12}, 3, 0, {10, 11, 12}},
        {{10, 11, 12}, -1, 1, {10, 11, 12}},
        {{10, 11, 12}, 0, 3, {10, 11, 12}},
    };
    for (const Case& c : cases) {
        m_model.clear();
        Fill(c.before);
        QSignalSpy changed(&m_model, &QAbstractItemModel::dataChanged);
        m_model.swapData(c.first, c.second);
        EXPECT_EQ(Layouts(), c.after) << c.first << "->" << c.second;
        // A move upwards, such as 2 to 0, must still announce the lower row number first, since
        // views expect top before bottom.
        for (const QList<QVariant>& signal : changed) {
            const QModelIndex top = signal.at(0).value<QModelIndex>();
            const QModelIndex bottom = signal.at(1).value<QModelIndex>();
            EXPECT_TRUE(top.isValid() && bottom.isValid());
            EXPECT_LE(top.row(), bottom.row());
        }
    }
}

TEST_F(SequenceListModelTest, EditsAndOutOfRangeRows)
{
    Fill({3, 4});
    QSignalSpy changed(&m_model, &QAbstractItemModel::dataChanged);
    QSignalSpy counted(&m_model, &SequenceListModel::dataCountChanged);

    EXPECT_TRUE(m_model.setData(m_model.index(0), 30, SequenceListModel::IntervalRole));
    // The layout arrives as text here and must be stored as the number 7.
    EXPECT_TRUE(m_model.setData(m_model.index(1), QStringLiteral("7"), SequenceListModel::SelectedLayoutRole));
    EXPECT_EQ(changed.size(), 2);
    EXPECT_EQ(m_model.itemList().at(0)->interval(), 30);
    EXPECT_EQ(m_model.itemList().at(1)->selectedLayout(), 7);

    changed.clear();
    // Refused edits return false and stay silent: a role the model does not edit, then a row
    // beyond the two that exist.
    EXPECT_FALSE(m_model.setData(m_model.index(0), 9, Qt::EditRole));
    EXPECT_FALSE(m_model.setData(m_model.index(5), 9, SequenceListModel::IntervalRole));
    EXPECT_FALSE(m_model.data(m_model.index(0), SequenceListModel::RowRole + 1).isValid());
    EXPECT_FALSE(m_model.data(m_model.index(2), SequenceListModel::RowRole).isValid());
    m_model.removeAt(-1);
    m_model.removeAt(2);
    // A refused insert must leave the step with the caller, as the unique_ptr deletes it when the
    // test ends. With two rows, position 3 is already past the end.
    auto kept = std::make_unique<SequenceListItem>();
    m_model.insertAt(3, kept.get());
    m_model.insertAt(-1, kept.get());
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(counted.size(), 0);
    EXPECT_EQ(m_model.dataCount(), 2);
    EXPECT_EQ(m_model.data(m_model.index(1), SequenceListModel::RowRole).toInt(), 1);

    m_model.clear();
    EXPECT_EQ(counted.size(), 1);
    // Clearing an empty list does not change the count, so no second signal may come.
    m_model.clear();
    EXPECT_EQ(counted.size(), 1);
    EXPECT_EQ(m_model.roleNames().value(SequenceListModel::ButtonDisplayRole), "buttonDisplay");
    // The value equals Qt::UserRole, the first role number Qt leaves to applications.
    EXPECT_EQ(SequenceListModel::ButtonDisplayRole, 256);
}

} // namespace
