/*
 * Checks how the proxy over the viewer's resource tree filters and orders media files, and that an
 * item's status setter signals. The first test fills a temporary folder, loads it through the view
 * model and compares the flattened proxy tree with the expected names after each filter change.
 */
#include "Resource/BaseTreeItemInfo.h"
#include "Resource/ResourceTreeModel.h"
#include "Resource/ResourceViewModel.h"
#include "Resource/TreeProxyModel.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>

using namespace Corvane::Player;

namespace {

// The names the proxy shows, depth first.
QStringList Shown(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex())
{
    QStringList names;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        names.append(qvariant_cast<BaseTreeItemInfo*>(model.data(index, 257))->displayName());
        // Children go in before the next sibling, so a folder's name is directly followed by its
        // files.
        names.append(Shown(model, index));
    }
    return names;
}

} // namespace

TEST(TreeProxyModelTest, FilterAndSortFollowTheNamesOnly)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* name : {"b.mp4", "A.mp4", "a.kvx"}) {
        QFile file(folder.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ResourceViewModel viewModel;
    TreeProxyModel& proxy = *viewModel.treeProxyModel();
    // Attached before the folder is loaded, so the row insertions are checked too; Fatal aborts on
    // the first inconsistency.
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    viewModel.initializeMediaFolder(folder.path());

    // The files in the order of the locale's collation (on a machine with
    // only the C locale that is the code points' order).
    QStringList files{"b.mp4", "A.mp4", "a.kvx"};
    std::sort(files.begin(), files.end(),
              [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    const QStringList all = QStringList{"Local Files"} + files;
    // A folder shows only through a matching child: "KVX" keeps "Local Files" above a.kvx,
    // ignoring case, while "Local" matches no file and leaves nothing.
    const struct
    {
        const char* filter;
        QStringList shown;
    } cases[] = {
        {"", all},
        {"KVX", {"Local Files", "a.kvx"}},
        {"nothing", {}},
        {"Local", {}},
        {".", all},
    };
    QSignalSpy changed(&proxy, &TreeProxyModel::filterTextChanged);
    // The cases share one proxy, so "." must also bring back rows that "Local" hid.
    for (const auto& c : cases) {
        proxy.setFilterText(QString::fromUtf8(c.filter));
        EXPECT_EQ(Shown(proxy), c.shown) << c.filter;
        EXPECT_EQ(proxy.filterText(), QString::fromUtf8(c.filter));
    }
    EXPECT_EQ(changed.size(), 5);
}

TEST(TreeProxyModelTest, ItemStatusIsAnnouncedOnEveryCall)
{
    BaseTreeItemInfo info;
    QSignalSpy spy(&info, &BaseTreeItemInfo::itemStatusChanged);
    info.setItemStatus(4);
    info.setItemStatus(4);
    // The second call repeats the value 4; a setter that skipped unchanged values would give 1.
    EXPECT_EQ(spy.size(), 2);
}
