// What the user does in the layout tree: the requests each action sends
// (a table against the stand-in core), the refusals for other users' and
// locked layouts, and the unsaved edits of an open tab.

#include "LayoutTreeTestSupport.h"

#include <DragItemListModel.h>
#include <MediaLayoutItemViewModel.h>
#include <Requests/ServiceLayoutRequests.h>

#include <QSignalSpy>
#include <QVariantList>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace LayoutTreeTest;
using Corvane::Media::DragItemListModel;
using Corvane::Media::MediaLayoutItemViewModel;

// "Operation id" per request of the tree, e.g. "RemoveLayouts L1".
std::vector<std::string> Requests(const std::vector<BridgeTest::FakeCoreService::Call>& calls)
{
    std::vector<std::string> out;
    for (const auto& call : calls) {
        // The casts below are independent, and a request that matches none of them stays as its
        // bare operation name, so an unexpected call still breaks the comparison.
        std::string line = call.operation;
        if (auto save = std::dynamic_pointer_cast<SaveLayoutRequest>(call.request))
            line += " " + save->layout.name;
        if (auto save = std::dynamic_pointer_cast<SaveSequenceLayoutRequest>(call.request))
            line += " " + save->sequenceLayout.name;
        if (auto remove = std::dynamic_pointer_cast<RemoveLayoutsRequest>(call.request))
            for (const auto& id : remove->ids)
                line += " " + id;
        if (auto remove = std::dynamic_pointer_cast<RemoveSequenceLayoutsRequest>(call.request))
            for (const auto& id : remove->ids)
                line += " " + id;
        out.push_back(line);
    }
    return out;
}

TEST_F(LayoutTreeFixture, ActionsSendTheirRequests)
{
    struct Case
    {
        const char* name;
        std::function<void(LayoutTreeModel&)> action;
        std::vector<std::string> requests;
    };
    // An empty request list means the action must be refused without sending anything. deleteItems
    // takes ids joined by colons: "L1:i-1" sends just the layout's removal, as the item goes with
    // it, and in "::S1:" plus the branch's uuid the empty parts and the branch are passed over.
    const std::vector<Case> cases{
        {"rename own layout", [](LayoutTreeModel& m) { m.changeDisplayName("L1", 7, "Lobby 2"); },
         {"SaveLayout Lobby 2"}},
        {"rename another user's layout",
         [](LayoutTreeModel& m) { m.changeDisplayName("LB", 7, "Mine"); }, {}},
        {"rename a layout not cached", [](LayoutTreeModel& m) { m.changeDisplayName("L9", 7, "X"); }, {}},
        {"rename a camera", [](LayoutTreeModel& m) { m.changeDisplayName("d-1_1", 4, "X"); }, {}},
        {"rename a sequence", [](LayoutTreeModel& m) { m.changeDisplayName("S1", 9, "Night"); },
         {"SaveSequenceLayout Night"}},
        {"delete a layout with one of its items", [](LayoutTreeModel& m) { m.deleteItems("L1:i-1"); },
         {"RemoveLayouts L1"}},
        {"delete another user's layout and item", [](LayoutTreeModel& m) { m.deleteItems("LB:i-10"); }, {}},
        {"delete a step, a branch key and a sequence",
         [](LayoutTreeModel& m) { m.deleteItems(QStringLiteral("::S1:") + m.layoutRoot()->uuid()); },
         {"RemoveSequenceLayouts S1"}},
        {"drop onto a key without a node",
         [](LayoutTreeModel& m) {
             DragItemListModel drag;
             drag.append("d-2_1", 4);
             m.dropSource("nowhere", &drag);
         },
         {}},
    };
    for (const Case& c : cases) {
        // Each row starts from a freshly built tree, so a rename or removal cannot change what the
        // next row finds.
        TearDown();
        SetUp();
        LayoutTreeModel& model = Built();
        // Whatever building the tree sent must have arrived before the calls are counted. Only
        // calls from index "before" on are compared, so with 3 calls before and 4 after, the row
        // is judged on the last one.
        m_core->Drain();
        const std::size_t before = TreeCalls().size();
        c.action(model);
        m_core->Drain();
        Pump();
        const auto calls = TreeCalls();
        EXPECT_EQ(Requests({calls.begin() + static_cast<long>(before), calls.end()}), c.requests) << c.name;
    }
}

TEST_F(LayoutTreeFixture, NewLayoutsAreSavedNotAdded)
{
    LayoutTreeModel& model = Built();
    model.makeNewLayout();
    model.makeNewLayout();
    m_core->Drain();
    const auto saves = m_core->CallsOf("SaveLayout");
    ASSERT_EQ(saves.size(), 2u);
    const auto first = std::dynamic_pointer_cast<SaveLayoutRequest>(saves[0].request)->layout;
    const auto second = std::dynamic_pointer_cast<SaveLayoutRequest>(saves[1].request)->layout;
    EXPECT_EQ(first.name, "Layout");
    EXPECT_EQ(second.name, "Layout");
    // Both layouts get the same name, so the id alone tells them apart. 36 characters is the
    // length of a uuid written without braces.
    EXPECT_NE(first.layoutID, second.layoutID);
    EXPECT_EQ(first.layoutID.size(), 36u);
    EXPECT_EQ(first.userName, "alice");
    EXPECT_EQ(first.cellWidth, 160.0f);
    EXPECT_EQ(first.cellHeight, 90.0f);
    // No save event is delivered in this test, so there must be no node yet. The tree gets a new
    // layout from the core's SaveLayoutEvent; adding it here as well would give it two sources.
    EXPECT_EQ(model.findItem(QString::fromStdString(first.layoutID)), nullptr);
}

TEST_F(LayoutTreeFixture, SequenceRenameIsAnnouncedOnlyOnSuccess)
{
    LayoutTreeModel& model = Built();
    QSignalSpy renamed(&model, &LayoutTreeModel::sequenceInfoChanged);
    // The spy is in place before the refused rename, so the count of 1 further down also shows
    // that the failure announced nothing late.
    m_core->SetErrorCode("SaveSequenceLayout", ErrorCode::InvalidRequest);
    model.changeDisplayName("S1", 9, "Night");
    m_core->Drain();
    Pump();
    EXPECT_EQ(renamed.size(), 0);
    // From here on the core accepts the save, and the same rename, repeated unchanged, must be
    // announced once with the new name first and the sequence id second.
    m_core->SetAnswer("SaveSequenceLayout", [](const std::shared_ptr<RequestBase>&) {
        return std::make_shared<ResponseBase>();
    });
    model.changeDisplayName("S1", 9, "Night");
    m_core->Drain();
    Pump();
    ASSERT_EQ(renamed.size(), 1);
    EXPECT_EQ(renamed.at(0).at(0).toString(), QStringLiteral("Night"));
    EXPECT_EQ(renamed.at(0).at(1).toString(), QStringLiteral("S1"));
}

TEST_F(LayoutTreeFixture, DropsReachOnlyOwnUnlockedLayouts)
{
    LayoutTreeModel& model = Built();
    // Counts through the layout's view model, which is made on the first call if the layout had
    // none. The id must be that of a layout in the tree.
    const auto itemsOf = [&](const char* layoutId) {
        return qobject_cast<LayoutTreeItemInfo*>(model.getItemInfo(layoutId))->layoutViewModel()->items().size();
    };
    // The same camera twice, a layout and a sequence: four entries, of which L2 may gain a single
    // item. The same list is used for all three drops, so the other two differ only in their
    // target.
    DragItemListModel drag;
    drag.append("d-2_1", 4);
    drag.append("d-2_1", 4);
    drag.append("L2", 7);
    drag.append("S1", 9);

    const int own = itemsOf("L2");
    model.dropSource("L2", &drag);
    EXPECT_EQ(itemsOf("L2"), own + 1);

    const int theirs = itemsOf("LB");
    model.dropSource("LB", &drag);
    EXPECT_EQ(itemsOf("LB"), theirs);

    auto* lobby = qobject_cast<LayoutTreeItemInfo*>(model.getItemInfo("L1"));
    // L1 is the user's own layout, so the lock alone must cause the refusal. The count is taken
    // after locking and compared with the one after the drop.
    lobby->layoutViewModel()->setLocked(true);
    const int locked = itemsOf("L1");
    model.dropSource("L1", &drag);
    EXPECT_EQ(itemsOf("L1"), locked);
}

TEST_F(LayoutTreeFixture, UnsavedTabEditsAndClosingWithoutSave)
{
    LayoutTreeModel& model = Built();
    MediaLayoutItemViewModel added;
    added.setItemId("i-30");
    added.setItemType(MediaLayoutItemViewModel::Camera);
    added.setDeviceId("d-2");
    added.setChannelId("1");
    MediaLayoutItemViewModel shown;
    shown.setItemId("i-1");
    shown.setItemType(MediaLayoutItemViewModel::Camera);
    shown.setDeviceId("d-1");
    shown.setChannelId("1");
    // i-30 is new to the layout, while i-1 already has a node there and must not get a second one.
    // Items are looked up by channel under device id and channel id joined by "_", so d-1 and 1
    // give d-1_1, which still lists i-1 and i-8.
    model.addLayoutItems("L1", {QVariant::fromValue(&added), QVariant::fromValue(&shown)});
    ASSERT_NE(model.findItem("i-30"), nullptr);
    EXPECT_EQ(model.itemIdsOf("d-1_1"), (QSet<QString>{"i-1", "i-8"}));

    // Only i-1 is an item of L1. i-8 belongs to another layout and "missing" to none, so both must
    // be passed over although they are in the list.
    model.removeLayoutItems("L1", {"i-1", "i-8", "missing"});
    EXPECT_EQ(model.findItem("i-1"), nullptr);
    EXPECT_NE(model.findItem("i-8"), nullptr); // another layout's item
    EXPECT_EQ(model.itemIdsOf("d-1_1"), QSet<QString>{"i-8"});

    // Closing without saving takes the tree back to the layout as last saved: the added i-30 goes
    // and the removed i-1 returns, in the lookup by item and in the one by channel. An id that has
    // no layout is skipped.
    model.tabClosedWithoutSave({"L1", "never-saved"});
    EXPECT_EQ(model.findItem("i-30"), nullptr);
    EXPECT_NE(model.findItem("i-1"), nullptr);
    EXPECT_EQ(model.itemIdsOf("d-1_1"), (QSet<QString>{"i-1", "i-8"}));
    EXPECT_TRUE(model.itemIdsOf("d-2_1").contains("i-10"));
    EXPECT_FALSE(model.itemIdsOf("d-2_1").contains("i-30"));
    // With the edits dropped, the layout counts as saved again.
    EXPECT_TRUE(qobject_cast<LayoutTreeItemInfo*>(model.getItemInfo("L1"))->saveStatus());
}

} // namespace
