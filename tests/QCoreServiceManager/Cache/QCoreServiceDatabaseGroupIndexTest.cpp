// The resource-group tree index: loads, saves, removals and device keys.

#include "CacheFixture.h"

#include <QCoreServiceDatabaseGroupIndex.h>

using namespace CacheTest;
using Index = QCoreServiceDatabaseGroupIndex;

namespace {

Index LoadAB()
{
    Index index;
    index.Load({{"A", MakeGroup("A", "")}, {"B", MakeGroup("B", "A")}}, {});
    return index;
}

void ExpectRelation(const Index& index, const std::string& id, const std::string& parent,
                    const std::set<std::string>& subGroups)
{
    SCOPED_TRACE("relation " + id);
    // When the id is missing, this ASSERT leaves only the helper, so the lines below never
    // dereference the end iterator; the calling test carries on.
    auto it = index.Relations().find(id);
    ASSERT_NE(it, index.Relations().end());
    EXPECT_EQ(it->second.groupID, id);
    EXPECT_EQ(it->second.parentGroupID, parent);
    EXPECT_EQ(it->second.subGroups, subGroups);
}

} // namespace

TEST(QCoreServiceDatabaseGroupIndex, LoadEntersGroupsAndTheirParents)
{
    const Index index = LoadAB();
    // Two groups give three relations, because A's empty parent id gets an entry of its own that
    // lists the top-level groups.
    EXPECT_EQ(index.Relations().size(), 3u);
    ExpectRelation(index, "A", "", {"B"});
    ExpectRelation(index, "B", "A", {});
    ExpectRelation(index, "", "", {"A"});
}

TEST(QCoreServiceDatabaseGroupIndex, SaveGroupMovesItUnderTheNewParent)
{
    Index index = LoadAB();
    // C was not loaded as a group, yet naming it as a parent gives it a relation with an empty
    // parent. B must also leave A's subGroups, or it would hang in two places.
    index.SaveGroup(MakeGroup("B", "C", {"d_1"}));
    ExpectRelation(index, "A", "", {});
    ExpectRelation(index, "C", "", {"B"});
    ExpectRelation(index, "B", "C", {});
    EXPECT_EQ(index.Groups().at("B").mappings.size(), 1u);

    const auto before = index.Relations().size();
    index.SaveGroup(MakeGroup("B", "C", {"d_1"}));
    EXPECT_EQ(index.Relations().size(), before);
    ExpectRelation(index, "C", "", {"B"});

    index.SaveGroup(MakeGroup("N", "A"));
    ExpectRelation(index, "A", "", {"N"});
    ExpectRelation(index, "N", "A", {});
}

TEST(QCoreServiceDatabaseGroupIndex, RemoveGroupsDropsTheSubTreeFromTheIndexOnly)
{
    Index index;
    index.Load({{"A", MakeGroup("A", "")}, {"B", MakeGroup("B", "A")}, {"D", MakeGroup("D", "B")}}, {});
    // Only A is named; B and D lose their relations because the removal follows subGroups
    // downwards. The empty id keeps its entry but loses A, while Groups() drops A alone.
    index.RemoveGroups({"A"});
    EXPECT_EQ(index.Relations().count("A"), 0u);
    EXPECT_EQ(index.Relations().count("B"), 0u);
    EXPECT_EQ(index.Relations().count("D"), 0u);
    ExpectRelation(index, "", "", {});
    EXPECT_EQ(KeysOf(index.Groups()), (std::set<std::string>{"B", "D"}));
}

TEST(QCoreServiceDatabaseGroupIndex, RemoveGroupsSurvivesACycle)
{
    Index index;
    // A and B are each other's parent and S is its own, so the removal has to end although the
    // subGroups lead back to the start. No group has an empty parent, hence no entry is left for
    // the empty id.
    index.Load({{"A", MakeGroup("A", "B")}, {"B", MakeGroup("B", "A")}, {"S", MakeGroup("S", "S")}}, {});
    index.RemoveGroups({"A", "S"});
    EXPECT_TRUE(index.Relations().empty());
}

TEST(QCoreServiceDatabaseGroupIndex, RemovingADeviceKeepsKeysOfOtherShapes)
{
    Index index;
    index.Load({{"G", MakeGroup("G", "", {"D_1", "D_2", "D_1_x", "DD_1", "E_1", "D"})}},
               {{"D_1", "G"}, {"D_2", "G"}, {"D_1_x", "G"}, {"DD_1", "G"}, {"E_1", "G"}, {"D", "G"}});
    // A key belongs to device D only if it splits into D and a channel: D_1 and D_2 go, D_1_x has
    // a second underscore, D has none, and DD_1 splits into DD.
    index.RemoveDeviceResources("D");
    const std::set<std::string> expected{"D", "DD_1", "D_1_x", "E_1"};
    EXPECT_EQ(KeysOf(index.Mappings()), expected);
    EXPECT_EQ(KeysOf(index.Groups().at("G").mappings), expected);
}

TEST(QCoreServiceDatabaseGroupIndex, SplitChannelKey)
{
    struct Row
    {
        const char* key;
        bool ok;
        const char* device;
        const char* channel;
    };
    // A key splits only if it holds exactly one underscore; either side of it may be empty.
    const Row rows[] = {{"dev_1", true, "dev", "1"}, {"dev_1_x", false, "", ""}, {"dev", false, "", ""},
                        {"_1", true, "", "1"},       {"dev_", true, "dev", ""}};
    for (const Row& row : rows) {
        std::string_view device, channel;
        EXPECT_EQ(Index::SplitChannelKey(row.key, device, channel), row.ok) << row.key;
        if (row.ok) {
            EXPECT_EQ(device, row.device);
            EXPECT_EQ(channel, row.channel);
        }
    }
}
