// The bookmark panel's proxy: newest first at all times, and the text,
// camera and start-time filters.

#include "PanelTestSupport.h"

#include <BookmarkItemModel.h>
#include <BookmarkListModel.h>
#include <BookmarkListSortFilterProxyModel.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using PanelTest::Column;

// Reads a list of four known bookmarks through the filter proxy and compares the ids it shows. The
// proxy is connected before the bookmarks are added, so they reach it as live insertions, and the
// newest comes first although no test calls sort. Switching a filter flag is announced at once but
// leaves the rows as they are until the proxy filters again, for instance through updateFilter.
class BookmarkListSortFilterProxyModelTest : public ::testing::Test
{
protected:
    BookmarkListSortFilterProxyModelTest()
        : m_tester(&m_proxy, QAbstractItemModelTester::FailureReportingMode::Fatal)
    {
        m_proxy.setSourceModel(&m_list);
        Add("b1", "Parcel", "dev-1_1", "Gate", "left at the door", 1000);
        Add("b2", "Van a.c", "dev-1_2", "Yard", "", 1500);
        Add("b3", "Fence", "dev-2_1", "North DOOR", "", 2000);
        Add("b4", "Visitor", "dev-1_1", "Gate", "badge", 2500);
    }

    void Add(const char* id, const char* name, const char* sourceId, const char* camera, const char* description,
             qlonglong start)
    {
        // Each end lies 100 after its start. b3 runs from 2000 to 2100, so a range closing at 2000
        // can include it only by looking at the start.
        m_list.append(new BookmarkItemModel(QString::fromLatin1(id), QString::fromUtf8(name),
                                            QString::fromLatin1(sourceId), QString::fromUtf8(camera), QString(),
                                            QString::fromUtf8(description), start, start + 100));
    }

    QStringList Shown() const { return Column(m_proxy, BookmarkListModel::BookmarkIdRole); }

    // List, proxy and tester are declared in this order so that they are destroyed in reverse,
    // each before the model it points to.
    BookmarkListModel m_list;
    BookmarkListSortFilterProxyModel m_proxy;
    QAbstractItemModelTester m_tester;
};

TEST_F(BookmarkListSortFilterProxyModelTest, NewestFirstAsBookmarksArrive)
{
    EXPECT_EQ(Shown(), QStringList({"b4", "b3", "b2", "b1"}));
    Add("old", "Oldest", "dev-1_1", "Gate", "", 10);
    Add("new", "Newest", "dev-1_1", "Gate", "", 9000);
    EXPECT_EQ(Shown(), QStringList({"new", "b4", "b3", "b2", "b1", "old"}));
    // A bookmark updated to another start moves to its place.
    m_list.insertFirst(new BookmarkItemModel(QStringLiteral("b1"), QStringLiteral("Parcel"), QStringLiteral("dev-1_1"),
                                             QStringLiteral("Gate"), QString(), QString(), 3000, 3100));
    // b1 now starts at 3000, which puts it between new at 9000 and b4 at 2500.
    EXPECT_EQ(Shown(), QStringList({"new", "b1", "b4", "b3", "b2", "old"}));
}

TEST_F(BookmarkListSortFilterProxyModelTest, FiltersCombine)
{
    struct Case
    {
        const char* name;
        QString text;
        bool cameras;
        QStringList channels;
        bool times;
        qlonglong from;
        // 0 leaves the range open: from 1500 on, the bookmarks at 1500, 2000 and 2500 are shown.
        qlonglong to;
        QStringList shown;
    };
    const QStringList all = {"b4", "b3", "b2", "b1"};
    // "door" finds b3 by its camera and b1 by its description. Read as a pattern, "a.c" would also
    // match the "arc" in Parcel, and "V.*" would match Van and Visitor. In the last case b3 lacks
    // the text and b1 starts too early, which leaves b4.
    const Case cases[] = {
        {"no filter", "", false, {}, false, 0, 0, all},
        {"text in the name, camera name or description, any case", "door", false, {}, false, 0, 0, {"b3", "b1"}},
        {"text in the description", "BADGE", false, {}, false, 0, 0, {"b4"}},
        {"a text is no pattern", "a.c", false, {}, false, 0, 0, {"b2"}},
        {"a pattern's characters match only themselves", "V.*", false, {}, false, 0, 0, {}},
        {"cameras on with none chosen", "", true, {}, false, 0, 0, {}},
        {"chosen cameras", "", true, {"dev-1_1"}, false, 0, 0, {"b4", "b1"}},
        {"text hides a chosen camera", "fence", true, {"dev-1_1"}, false, 0, 0, {}},
        {"from a start on", "", false, {}, true, 1500, 0, {"b4", "b3", "b2"}},
        {"a closed range, ends included", "", false, {}, true, 1500, 2000, {"b3", "b2"}},
        {"a range stored but off", "", false, {}, false, 1500, 2000, all},
        {"all three", "gate", true, {"dev-1_1", "dev-2_1"}, true, 2000, 0, {"b4"}},
    };
    for (const Case& c : cases) {
        // Each case sets all five values, so nothing carries over from the one before. The flags
        // go first because they don't refilter by themselves.
        m_proxy.setCameraFilterEnabled(c.cameras);
        m_proxy.setDatetimeFilterEnabled(c.times);
        m_proxy.setChannelList(c.channels);
        m_proxy.setUtcFilter(c.from, c.to);
        m_proxy.setFilterText(c.text);
        EXPECT_EQ(Shown(), c.shown) << c.name;
    }
}

TEST_F(BookmarkListSortFilterProxyModelTest, FlagsAreAnnouncedAndApplyAtTheNextRefilter)
{
    QSignalSpy cameras(&m_proxy, &BookmarkListSortFilterProxyModel::cameraFilterEnabledChanged);
    QSignalSpy times(&m_proxy, &BookmarkListSortFilterProxyModel::datetimeFilterEnabledChanged);
    m_proxy.setUtcFilter(2000, 0);
    m_proxy.setDatetimeFilterEnabled(true);
    m_proxy.setDatetimeFilterEnabled(true);
    m_proxy.setCameraFilterEnabled(false);
    // The second call sets the value the flag already has and is announced all the same.
    EXPECT_EQ(times.size(), 2);
    ASSERT_EQ(cameras.size(), 1);
    EXPECT_FALSE(cameras.at(0).at(0).toBool());
    // The time filter is on, but all four rows stay until updateFilter. Then b1 at 1000 and b2 at
    // 1500 go, as they start before 2000.
    EXPECT_EQ(m_proxy.rowCount(), 4);
    m_proxy.updateFilter();
    EXPECT_EQ(Shown(), QStringList({"b4", "b3"}));
}

} // namespace
