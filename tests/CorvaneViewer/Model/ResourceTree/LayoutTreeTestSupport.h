#pragma once

// A layout tree over the stand-in core, seeded with two devices, a web
// page, the login user's layouts and another user's layout, and a sequence.

#include "TreeTestSupport.h"

#include <LayoutTreeItemInfo.h>
#include <LayoutTreeModel.h>

#include <Records/Layout.h>
#include <Records/SequenceLayout.h>

#include <QAbstractItemModelTester>

#include <memory>
#include <string>
#include <vector>

namespace LayoutTreeTest {

using namespace TreeTest;

inline LayoutItem Camera(const std::string& id, const std::string& device, const std::string& channel)
{
    LayoutItem item;
    item.layoutItemID = id;
    item.itemType = 0;
    item.deviceID = device;
    item.channelID = channel;
    return item;
}

inline LayoutItem OtherItem(const std::string& id, int type, const std::string& resource)
{
    LayoutItem item;
    item.layoutItemID = id;
    item.itemType = type;
    if (type == 1)
        item.webpageID = resource;
    else
        item.localResource = resource;
    return item;
}

inline Layout MakeLayout(const std::string& id, const std::string& name, std::vector<LayoutItem> items,
                         const std::string& owner = "alice")
{
    Layout layout;
    layout.layoutID = id;
    layout.userName = owner;
    layout.name = name;
    layout.items.assign(items.begin(), items.end());
    return layout;
}

inline SequenceLayout MakeSequence(const std::string& id, const std::string& name,
                                   const std::vector<std::string>& layouts)
{
    SequenceLayout sequence;
    sequence.sequenceID = id;
    sequence.userName = "alice";
    sequence.name = name;
    int order = 0;
    for (const std::string& layout : layouts) {
        SequenceLayoutItem step;
        step.sequenceItemID = id + "-step-" + std::to_string(order);
        step.layoutID = layout;
        step.delayMs = 5;
        step.order = order++;
        sequence.items.push_back(step);
    }
    return sequence;
}

// "name [type/status]" per node, indented by depth, from the invisible root.
inline std::string DumpLayouts(const LayoutTreeModel& model)
{
    std::string out;
    DumpNode(model.rootItem(), 0, out);
    return out;
}

class LayoutTreeFixture : public TreeFixture
{
protected:
    void TearDown() override
    {
        m_layoutTester.reset();
        m_layoutModel.reset();
        TreeFixture::TearDown();
    }

    // Devices d-1 (channels 1 connected, 2 deactivated) and d-2 (channel 1
    // connected), web page w-1, alice's layouts L1 and L2, bob's layout LB
    // and the sequence S1 over L1, a missing layout and L2.
    std::shared_ptr<FullInfoEvent> Seeded()
    {
        auto full = FullInfo();
        full->devices["d-1"] = MakeDevice("d-1", {MakeChannel("d-1", "1", "Gate"), MakeChannel("d-1", "2", "Yard")});
        full->devicesStatus["d-1"] = MakeStatus("d-1", {{"1", 2}, {"2", 3}});
        full->devices["d-2"] = MakeDevice("d-2", {MakeChannel("d-2", "1", "Hall")});
        full->devicesStatus["d-2"] = MakeStatus("d-2", {{"1", 4}});
        full->webpages["w-1"] = MakeWebpage("w-1", "Intranet");
        full->layouts["L1"] = MakeLayout("L1", "Lobby",
                                         {Camera("i-1", "d-1", "1"), Camera("i-2", "d-1", "2"),
                                          OtherItem("i-3", 1, "w-1"), OtherItem("i-4", 3, ""),
                                          OtherItem("i-5", 2, "file:///rec/a/clip.mp4"),
                                          OtherItem("i-6", 4, "file:///rec/b/shot.png"), Camera("i-7", "d-1", "9")});
        full->layouts["L2"] = MakeLayout("L2", "Gate", {Camera("i-8", "d-1", "1"), OtherItem("i-9", 1, "w-1")});
        full->layouts["LB"] = MakeLayout("LB", "Bob's", {Camera("i-10", "d-2", "1")}, "bob");
        full->sequenceLayouts["S1"] = MakeSequence("S1", "Tour", {"L1", "gone", "L2"});
        return full;
    }

    LayoutTreeModel& MakeLayoutModel()
    {
        m_layoutModel = std::make_unique<LayoutTreeModel>(m_bridge.get());
        m_layoutTester = std::make_unique<QAbstractItemModelTester>(
            m_layoutModel.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        return *m_layoutModel;
    }

    // Seeds the cache and builds the tree from it.
    LayoutTreeModel& Built()
    {
        Seed(Seeded());
        LayoutTreeModel& model = MakeLayoutModel();
        model.initializeTree();
        return model;
    }

    int StatusOf(const QString& itemId) const
    {
        TreeItemModel* node = m_layoutModel->findItem(itemId);
        return node ? node->itemInfo()->itemStatus() : -1;
    }

    std::unique_ptr<LayoutTreeModel> m_layoutModel;
    std::unique_ptr<QAbstractItemModelTester> m_layoutTester;
};

inline const char* const BuiltTree = "Layouts [6/1]\n"
                                     "  Lobby [7/1]\n"
                                     "    Gate [4/1]\n"
                                     "    Yard [4/2]\n"
                                     "    Intranet [12/1]\n"
                                     "    clip.mp4 [18/1]\n"
                                     "    shot.png [18/1]\n"
                                     "  Gate [7/1]\n"
                                     "    Gate [4/1]\n"
                                     "    Intranet [12/1]\n"
                                     "  Bob's [7/1]\n"
                                     "    Hall [4/1]\n"
                                     "Sequences [8/1]\n"
                                     "  Tour [9/1]\n"
                                     "    Lobby [10/1]\n"
                                     "    Gate [10/1]\n";

} // namespace LayoutTreeTest
