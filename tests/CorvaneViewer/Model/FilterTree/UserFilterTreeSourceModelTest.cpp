// The user filter of the audit log: "Service" first, a fresh list per
// search, and the lookups the filter control makes.

#include <UserFilterTreeSourceModel.h>
#include <TreeItemModel.h>

#include <QAbstractItemModelTester>
#include <QSet>
#include <QString>

#include <gtest/gtest.h>

#include <string>

namespace {

// Fills the user list of the filter tree and compares it as text. Rows turns each top-level row
// into a line with the item's uuid, adding " -" where the row can't be selected, so one string
// comparison covers order, content and selectability. The tests fill the model with setUserData
// and look users up with getIndexByValue.
std::string Rows(const UserFilterTreeSourceModel& model)
{
    std::string out;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        out += model.itemFromIndex(index)->uuid().toStdString();
        out += (model.flags(index) & Qt::ItemIsSelectable) ? "\n" : " -\n";
    }
    return out;
}

TEST(UserFilterTree, ServiceComesFirstAndEachFillReplacesTheList)
{
    UserFilterTreeSourceModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(Rows(model), "");
    const QSet<QString> users{QStringLiteral("zoe"), QStringLiteral("Service"), QStringLiteral("admin")};
    model.setUserData(users);
    EXPECT_EQ(Rows(model), "Service\nadmin\nzoe\n");
    // Filling with the same set again must leave three rows, not six.
    model.setUserData(users);
    EXPECT_EQ(Rows(model), "Service\nadmin\nzoe\n");
    model.setUserData({QStringLiteral("bob")});
    EXPECT_EQ(Rows(model), "bob\n");
    model.setUserData({});
    EXPECT_EQ(Rows(model), "");
}

TEST(UserFilterTree, IndexByValueKnowsOnlyListedUsers)
{
    UserFilterTreeSourceModel model;
    model.setUserData({QStringLiteral("Service"), QStringLiteral("admin")});
    EXPECT_EQ(model.getIndexByValue(QStringLiteral("admin")).row(), 1);
    EXPECT_FALSE(model.getIndexByValue(QStringLiteral("zoe")).isValid());
    // The root item has a uuid too, yet looking it up gives an invalid index, just as an unlisted
    // name does.
    EXPECT_FALSE(model.getIndexByValue(model.rootItem()->uuid()).isValid());
}

} // namespace
