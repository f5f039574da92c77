// The user table: the cells, the login order, the owner who is never
// deleted, the rows outside the table, and the rebuild on group events.

#include "UserSetupFixture.h"

#include <UserListViewModel.h>

#include <Events/CoreUserEvents.h>
#include <Requests/ServiceAccountRequests.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace UserSetupTest {
namespace {

using Corvane::Viewer::UserListViewModel;
using Column = UserListViewModel::Column;

// Checks a user table model against four users: three from the fixture and Lost, whose group does
// not exist and who is delivered in SetUp before the model is built. In login order they are admin
// 0, dirk 1, Lost 2 and op 3, and the tests address rows by these numbers, so another seeded user
// may shift them. Deletions are followed from the ticks to the request and on to resultMessage,
// and a group event is followed into the rows of that group's users.
class UserListViewModelTest : public UserSetupFixture
{
protected:
    void SetUp() override
    {
        UserSetupFixture::SetUp();
        auto lost = std::make_shared<SaveUserEvent>();
        lost->user = MakeUser("u-lost", "Lost", "g-missing");
        Deliver(lost);
        m_model = std::make_unique<UserListViewModel>(m_bridge.get());
        // Any breach of the item model's rules during a test, such as a wrong row signal, ends the
        // process.
        m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get(),
                                                               QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Fills the rows with the tester already watching.
        m_model->reset();
    }
    void TearDown() override
    {
        // The tester holds on to the model and the model was given the fixture's bridge, so they
        // are released in that order before the fixture's teardown.
        m_tester.reset();
        m_model.reset();
        UserSetupFixture::TearDown();
    }
    QVariant Cell(int row, int column) const { return m_model->data(m_model->index(row, column)); }

    std::unique_ptr<UserListViewModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

TEST_F(UserListViewModelTest, RowsInLoginOrderWithTheirGroups)
{
    ASSERT_EQ(m_model->rowCount(), 4);
    EXPECT_EQ(m_model->columnCount(), 10);
    // The order ignores case: a case-sensitive one would put "Lost" first, since capitals precede
    // small letters.
    const QStringList logins{"admin", "dirk", "Lost", "op"};
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(Cell(row, Column::LoginColumn).toString(), logins[row]);
    EXPECT_TRUE(Cell(0, Column::OwnerColumn).toBool());
    EXPECT_EQ(Cell(0, Column::GroupColumn).toString(), QStringLiteral("administrator"));
    EXPECT_TRUE(Cell(1, Column::LdapColumn).toBool());
    // A user whose group is unknown keeps the row: the name cell is empty while the ID cell still
    // shows what the user record holds.
    EXPECT_TRUE(Cell(2, Column::GroupColumn).toString().isEmpty());
    EXPECT_EQ(Cell(2, Column::GroupIdColumn).toString(), QStringLiteral("g-missing"));
    EXPECT_EQ(m_model->getUserId(3), QStringLiteral("u-op"));
    EXPECT_FALSE(m_model->getIsLdapUser(3));
    // A row outside the table counts as an LDAP user, so false is returned only for an existing
    // row.
    EXPECT_TRUE(m_model->getIsLdapUser(-1));
    EXPECT_TRUE(m_model->getIsLdapUser(m_model->rowCount()));
    EXPECT_TRUE(m_model->getUserId(-1).isEmpty());
    EXPECT_TRUE(m_model->getUserId(m_model->rowCount()).isEmpty());
}

TEST_F(UserListViewModelTest, TheOwnerIsNeverSent)
{
    QSignalSpy results(m_model.get(), &UserListViewModel::resultMessage);
    m_model->setCheckState(0, false); // admin
    m_model->deleteUser();
    Settle(1);
    // The request goes out even when the owner was the only one ticked; its list is then empty.
    EXPECT_TRUE(LastRequest<RemoveUsersRequest>("RemoveUsers")->ids.empty());
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return results.size() == 1; }));
    EXPECT_FALSE(results[0][0].toBool());
    EXPECT_EQ(results[0][1].toString(), QStringLiteral("admin can't remove"));

    m_model->setAllCheckState(true);
    m_model->deleteUser();
    Settle(2);
    // Four rows are ticked and three IDs sent, in the table's login order, with the owner left
    // out.
    EXPECT_EQ(LastRequest<RemoveUsersRequest>("RemoveUsers")->ids,
              (std::vector<std::string>{"u-dirk", "u-lost", "u-op"}));
}

TEST_F(UserListViewModelTest, ARefusedRemovalSaysWhy)
{
    // Set before the deletion so that the answer to that request carries the error.
    m_core->SetErrorCode("RemoveUsers", ErrorCode::NetworkError);
    QSignalSpy results(m_model.get(), &UserListViewModel::resultMessage);
    // Row 3 is op, not the owner, so the message below can only come from the refused request.
    m_model->setCheckState(3, false);
    m_model->deleteUser();
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return results.size() == 1; }));
    EXPECT_EQ(results[0][1].toString(), QStringLiteral("Network error"));
    EXPECT_EQ(m_model->selectedRowCount(), 1) << "rows stay until the next rebuild";
}

TEST_F(UserListViewModelTest, ARenamedGroupShowsInItsUsersRowsAndTicksFollowASort)
{
    m_model->setCheckState(3, false); // op
    // op belongs to Viewers, the last group name in ascending order, so the descending sort moves
    // op from row 3 to row 0.
    m_model->sort(Column::GroupColumn, Qt::DescendingOrder);
    EXPECT_EQ(Cell(0, Column::LoginColumn).toString(), QStringLiteral("op"));
    EXPECT_TRUE(Cell(0, Column::CheckColumn).toBool());

    auto renamed = std::make_shared<SaveUserGroupEvent>();
    renamed->userGroup.userGroupID = "g-viewers";
    renamed->userGroup.name = "Watchers";
    Deliver(renamed);
    // The rebuild restores the login order, which puts op back at row 3, now with the new group
    // name.
    EXPECT_EQ(Cell(3, Column::GroupColumn).toString(), QStringLiteral("Watchers"));
    EXPECT_EQ(m_model->selectedRowCount(), 0);
}

TEST_F(UserListViewModelTest, HighlightRulesOfTheSetupTables)
{
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy rows(m_model.get(), &UserListViewModel::highlightRowChanged);
    m_model->setHighlightRow(-1, 0);
    EXPECT_EQ(rows.size(), 0) << "clearing nothing says nothing";
    m_model->setHighlightRow(0, 0);
    // Shift extends the highlight from row 0 to row 2, which makes three rows.
    m_model->setHighlightRow(2, Qt::ShiftModifier);
    EXPECT_EQ(m_model->highlightRowCount(), 3);
    // Without a modifier the clicked row replaces the range, even though it lies inside it.
    m_model->setHighlightRow(1, 0);
    EXPECT_EQ(m_model->highlightRowCount(), 1);
    // The change signal must span rows 0 to 2, because rows 0 and 2 lose their highlight;
    // announcing only row 1 would leave them painted as before.
    EXPECT_EQ(changed.last()[0].toModelIndex().row(), 0);
    EXPECT_EQ(changed.last()[1].toModelIndex().row(), 2);
    // Ctrl toggles: row 1 was the only highlighted row, so none is left and the current row
    // becomes -1.
    m_model->setHighlightRow(1, Qt::ControlModifier);
    EXPECT_EQ(m_model->highlightRow(), -1);
}

} // namespace
} // namespace UserSetupTest
