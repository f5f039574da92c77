// The group table: the cells (rights, resources, layouts), the name order,
// the deletion that keeps the administrators' group, and the rebuilds.

#include "UserSetupFixture.h"

#include <UserGroupViewModel.h>

#include <Events/CoreUserEvents.h>
#include <Requests/ServiceAccountRequests.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace UserSetupTest {
namespace {

using Corvane::Viewer::UserGroupViewModel;
using Column = UserGroupViewModel::Column;

// Checks a group table model against three seeded groups: administrator, solo and Viewers. The
// tests tick rows and ask for a deletion, then read both the request that went out and the
// resultMessage signal that came back; others deliver a group event and read the rebuilt rows. Row
// numbers shift with a sort or a rebuild, so rows to be ticked are looked up by name through
// RowOf, while fixed numbers are used where the order itself is under test.
class UserGroupViewModelTest : public UserSetupFixture
{
protected:
    void SetUp() override
    {
        UserSetupFixture::SetUp();
        m_model = std::make_unique<UserGroupViewModel>(m_bridge.get());
        // In Fatal mode an inconsistent signal or index from the model ends the process instead of
        // failing one check.
        m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get(),
                                                               QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Runs after the tester is attached, so the first fill of the rows is watched too.
        m_model->reset();
    }
    void TearDown() override
    {
        // The model was built on the raw pointer from m_bridge, so it and its tester go before the
        // fixture takes its own parts down.
        m_tester.reset();
        m_model.reset();
        UserSetupFixture::TearDown();
    }
    QVariant Cell(int row, int column) const { return m_model->data(m_model->index(row, column)); }
    // Scans the name column from the top and returns the first match, or -1. The comparison is
    // case-sensitive: "viewers" would not find "Viewers".
    int RowOf(const QString& name) const
    {
        for (int row = 0; row < m_model->rowCount(); ++row)
            if (Cell(row, Column::NameColumn).toString() == name)
                return row;
        return -1;
    }

    std::unique_ptr<UserGroupViewModel> m_model;
    // Declared after the model, so it would also be destroyed before the model it watches.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

TEST_F(UserGroupViewModelTest, RowsInNameOrderWithTheirCells)
{
    ASSERT_EQ(m_model->rowCount(), 3);
    EXPECT_EQ(m_model->columnCount(), 7);
    // Case-insensitive: "administrator", "solo", "Viewers".
    EXPECT_EQ(Cell(0, Column::NameColumn).toString(), QStringLiteral("administrator"));
    EXPECT_EQ(Cell(1, Column::NameColumn).toString(), QStringLiteral("solo"));
    EXPECT_EQ(Cell(2, Column::NameColumn).toString(), QStringLiteral("Viewers"));

    // The administrators' rights are expected as one collective entry, not as a list of single
    // rights.
    EXPECT_EQ(Cell(0, Column::PermissionColumn).toStringList(), QStringList{"All permission"});
    EXPECT_EQ(Cell(0, Column::ResourceColumn).toString(), QStringLiteral("All Devices"));
    EXPECT_TRUE(Cell(0, Column::LayoutColumn).toString().isEmpty());
    EXPECT_TRUE(Cell(0, Column::AdminColumn).toBool());

    EXPECT_TRUE(Cell(1, Column::PermissionColumn).toStringList().isEmpty());
    EXPECT_EQ(Cell(1, Column::ResourceColumn).toString(), QStringLiteral("Cam 2")) << "one channel shows its name";
    EXPECT_EQ(Cell(2, Column::PermissionColumn).toStringList(), (QStringList{"Playback", "Audio"}));
    // With two channels the cell counts them instead of naming them.
    EXPECT_EQ(Cell(2, Column::ResourceColumn).toString(), QStringLiteral("2 channels"));
    EXPECT_EQ(Cell(2, Column::LayoutColumn).toString(), QStringLiteral("1 Layouts"));
    EXPECT_EQ(m_model->getUserGroupId(2), QStringLiteral("g-viewers"));
    // With three rows, -1 and 3 lie just outside the two ends; both must give an empty ID.
    EXPECT_TRUE(m_model->getUserGroupId(-1).isEmpty());
    EXPECT_TRUE(m_model->getUserGroupId(3).isEmpty());
}

TEST_F(UserGroupViewModelTest, DeletingSendsTheTickedGroupsButNeverTheAdministrators)
{
    QSignalSpy results(m_model.get(), &UserGroupViewModel::resultMessage);
    m_model->setAllCheckState(true);
    EXPECT_EQ(m_model->selectedRowCount(), 3);
    m_model->deleteUserGroup();
    // The number rises with each deletion in this test: 1, 2, then 3. A deletion added in between
    // shifts the later ones.
    Settle(1);
    auto request = LastRequest<RemoveUsersRequest>("RemoveUserGroups");
    ASSERT_TRUE(request);
    // Three rows were ticked and two IDs go out, in table order: solo before Viewers. The vectors
    // are compared element by element, so the order counts.
    EXPECT_EQ(request->ids, (std::vector<std::string>{"g-solo", "g-viewers"}));
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return results.size() == 1; }));
    // The result is false although two groups were sent, because one ticked group was held back.
    EXPECT_FALSE(results[0][0].toBool());
    EXPECT_EQ(results[0][1].toString(), QStringLiteral("administrator group can't remove"));

    // Only the administrators' group ticked: an empty list goes all the same.
    m_model->setAllCheckState(false);
    // The second argument is not the new tick state: the row is unticked before this call and
    // ticked after it, as the sorting test below shows.
    m_model->setCheckState(RowOf(QStringLiteral("administrator")), false);
    m_model->deleteUserGroup();
    Settle(2);
    EXPECT_TRUE(LastRequest<RemoveUsersRequest>("RemoveUserGroups")->ids.empty());

    // A tick left on the administrators' group would turn the next result false again.
    m_model->setAllCheckState(false);
    m_model->setCheckState(RowOf(QStringLiteral("solo")), false);
    m_model->deleteUserGroup();
    Settle(3);
    // The deletion with the empty list reported a result as well, so index 2 belongs to the
    // deletion of solo.
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return results.size() == 3; }));
    EXPECT_TRUE(results[2][0].toBool());
    EXPECT_EQ(results[2][1].toString(), QStringLiteral("Success"));
    EXPECT_EQ(m_model->selectedRowCount(), 0) << "the success rebuilds the rows";
}

TEST_F(UserGroupViewModelTest, SortingKeepsTicksWithTheirGroupsAndARenameRebuilds)
{
    m_model->setCheckState(RowOf(QStringLiteral("Viewers")), false);
    m_model->setHighlightRow(0, 0);
    m_model->sort(Column::NameColumn, Qt::DescendingOrder);
    EXPECT_EQ(Cell(0, Column::NameColumn).toString(), QStringLiteral("Viewers"));
    EXPECT_TRUE(Cell(0, Column::CheckColumn).toBool());
    // The highlight stays with the position, unlike the tick: row 0 held administrator when it was
    // highlighted and holds Viewers now.
    EXPECT_TRUE(m_model->data(m_model->index(0, 0), UserGroupViewModel::HighlightRole).toBool());

    auto renamed = std::make_shared<SaveUserGroupEvent>();
    renamed->userGroup.userGroupID = "g-solo";
    renamed->userGroup.name = "Alone";
    renamed->userGroup.accessAllResource = true;
    Deliver(renamed);
    // The rebuild returns to ascending name order in spite of the earlier descending sort.
    // Ignoring case, "administrator" precedes "Alone" because "d" comes before "l".
    EXPECT_EQ(Cell(0, Column::NameColumn).toString(), QStringLiteral("administrator"));
    EXPECT_EQ(Cell(1, Column::NameColumn).toString(), QStringLiteral("Alone"));
    EXPECT_EQ(Cell(1, Column::ResourceColumn).toString(), QStringLiteral("All Devices"));
    EXPECT_TRUE(Cell(1, Column::LayoutColumn).toString().isEmpty()) << "resources absent: no layouts";
    // The tick was on Viewers, yet renaming solo clears it, since the rebuild replaces all rows.
    EXPECT_EQ(m_model->selectedRowCount(), 0);
}

TEST_F(UserGroupViewModelTest, ARemovedChannelLeavesTheResourcesCellEmpty)
{
    auto group = std::make_shared<SaveUserGroupEvent>();
    group->userGroup.userGroupID = "g-gone";
    group->userGroup.name = "gone";
    // The resources are absent until assigned, and the arrow on the next line needs a value to
    // reach into.
    group->userGroup.resources = UserGroupResource{};
    group->userGroup.resources->devices["nodevice"] = {"1"};
    Deliver(group);
    // Without this check a missing row would give -1, and the empty cell expected below could then
    // pass for the wrong reason.
    ASSERT_GE(RowOf(QStringLiteral("gone")), 0);
    EXPECT_TRUE(Cell(RowOf(QStringLiteral("gone")), Column::ResourceColumn).toString().isEmpty());
}

} // namespace
} // namespace UserSetupTest
