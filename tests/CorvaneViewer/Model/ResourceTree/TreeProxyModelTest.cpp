// The search filter and the sibling order of the tree proxy, over a resource
// tree built from a seeded cache: literal case-insensitive matching, kept
// ancestors and descendants, pinned roots, and the sort keys.

#include "TreeTestSupport.h"

#include <TreeProxyModel.h>
#include <TreeSortSetting.h>

#include <Define/CorvaneItemType.h>

#include <QSignalSpy>

using namespace TreeTest;

namespace {

class TreeProxyTest : public TreeFixture
{
protected:
    void SetUp() override
    {
        TreeFixture::SetUp();
        auto event = FullInfo();
        event->groups["g-lobby"] = MakeGroup("g-lobby", "Lobby");
        event->groups["g-star"] = MakeGroup("g-star", "Yard*");
        event->groupMappings["d1_2"] = "g-lobby";
        event->groupMappings["d1_10"] = "g-lobby";
        event->devices["d1"] = MakeDevice("d1", {MakeChannel("d1", "2", "Door"), MakeChannel("d1", "10", "Atrium"),
                                                 MakeChannel("d1", "3", "Camera park"), MakeChannel("d1", "4", "Yard")});
        event->webpages["w1"] = MakeWebpage("w1", "Bulletin");
        Seed(event);
        ResourceTreeModel& model = MakeModel();
        model.initializeTree();
        m_proxy.setSourceModel(&model);
        m_proxyTester = std::make_unique<QAbstractItemModelTester>(
            &m_proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
        m_proxy.doSort(Qt::AscendingOrder);
    }

    void TearDown() override
    {
        TreeSortSetting::instance()->setSortByChannelNumber(false);
        m_proxyTester.reset();
        m_proxy.setSourceModel(nullptr);
        TreeFixture::TearDown();
    }

    // The visible tree as "name" lines indented by depth, in proxy order.
    std::string Visible(const QModelIndex& parent = QModelIndex(), int depth = 0) const
    {
        std::string out;
        for (int row = 0; row < m_proxy.rowCount(parent); ++row) {
            const QModelIndex index = m_proxy.index(row, 0, parent);
            auto* info = index.data(BaseTreeModel::DisplayRole).value<BaseTreeItemInfo*>();
            out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + info->displayName().toStdString() + "\n";
            out += Visible(index, depth + 1);
        }
        return out;
    }

    TreeProxyModel m_proxy;
    std::unique_ptr<QAbstractItemModelTester> m_proxyTester;
};

TEST_F(TreeProxyTest, FilterTable)
{
    struct Case
    {
        const char* filter;
        const char* visible;
    };
    const Case cases[] = {
        // Empty: everything, the pinned roots included (the empty local-file root too).
        {"", "Root\n  Bulletin\n  Camera park\n  Lobby\n    Atrium\n    Door\n  Yard\n  Yard*\nLocal Files\n"},
        // Case-insensitive substring; the pinned root stays above a match.
        {"CAM", "Root\n  Camera park\n"},
        // A group's name keeps its channels although theirs do not match.
        {"lobby", "Root\n  Lobby\n    Atrium\n    Door\n"},
        // A wildcard matches only itself.
        {"d*", "Root\n  Yard*\n"},
        {"yard*", "Root\n  Yard*\n"},
        // A pinned root never matches by itself while a search runs.
        {"Local", ""},
    };
    for (const Case& c : cases) {
        m_proxy.setFilterText(QString::fromUtf8(c.filter));
        EXPECT_EQ(Visible(), c.visible) << "filter \"" << c.filter << "\"";
    }
}

TEST_F(TreeProxyTest, SortsByKindThenChannelNumberThenLocaleAwareName)
{
    // By name: Atrium (10) before Door (2).
    EXPECT_EQ(Visible(), "Root\n  Bulletin\n  Camera park\n  Lobby\n    Atrium\n    Door\n  Yard\n  Yard*\nLocal Files\n");

    // By channel number: 2 before 10 in the group, and at the top level the
    // unnumbered nodes (groups, web pages) before the channels 3 and 4.
    QSignalSpy sorted(&m_proxy, &QAbstractItemModel::layoutChanged);
    TreeSortSetting::instance()->setSortByChannelNumber(true);
    ASSERT_TRUE(sorted.wait(2000)); // every open tree re-sorts after the event loop turns
    EXPECT_EQ(Visible(), "Root\n  Bulletin\n  Lobby\n    Door\n    Atrium\n  Yard*\n  Camera park\n  Yard\nLocal Files\n");
}

TEST_F(TreeProxyTest, LessThanIsAStrictWeakOrdering)
{
    using Kind = CorvaneViewerDefine::CorvaneItemType;
    ResourceTreeModel& model = *m_model;
    // The two pinned roots and a sample of the other nodes.
    std::vector<QModelIndex> nodes{model.index(0, 0), model.index(1, 0)};
    for (int row = 0; row < model.rowCount(nodes[0]); ++row)
        nodes.push_back(model.index(row, 0, nodes[0]));
    const QModelIndex lobby = model.indexFromItem(model.findItem(QStringLiteral("g-lobby")));
    nodes.push_back(model.index(0, 0, lobby));

    struct Probe : TreeProxyModel
    {
        using TreeProxyModel::lessThan;
    };
    Probe probe;
    probe.setSourceModel(&model);
    for (bool byNumber : {false, true}) {
        TreeSortSetting::instance()->setSortByChannelNumber(byNumber);
        for (const QModelIndex& a : nodes) {
            EXPECT_FALSE(probe.lessThan(a, a)) << "irreflexive";
            for (const QModelIndex& b : nodes) {
                EXPECT_FALSE(probe.lessThan(a, b) && probe.lessThan(b, a)) << "asymmetric";
                for (const QModelIndex& c : nodes) {
                    if (probe.lessThan(a, b) && probe.lessThan(b, c)) {
                        EXPECT_TRUE(probe.lessThan(a, c)) << "transitive";
                    }
                }
            }
        }
    }
    // Equal pinned types answer false both ways.
    EXPECT_EQ(model.itemFromIndex(nodes[0])->itemType(), Kind::ResourceRoot);
    EXPECT_FALSE(probe.lessThan(nodes[0], nodes[0]));
    probe.setSourceModel(nullptr);
}

} // namespace
