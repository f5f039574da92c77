// The event-type filter: where each name lands in the log and search
// variants, the in-place updates from the cached devices, and the core
// events that trigger them.

#include "../TreeTestRecords.h"
#include "FakeCoreService.h"

#include <EventFilterTreeSourceModel.h>
#include <FilterTreeRegistration.h>

#include <Define/CorvaneItemType.h>
#include <Events/CoreDeviceEvents.h>
#include <Events/CoreFullInfoEvent.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>

#include <QAbstractItemModelTester>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace TreeTestRecords;

namespace {

// "name" per node, indented by depth; groups marked "+", nodes that cannot
// be picked marked "-".
void DumpNames(const EventFilterTreeSourceModel& model, const QModelIndex& parent, int depth, std::string& out)
{
    // Walks the tree depth first through the model's public calls, so the text shows the rows in
    // the order a view would get them.
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        const TreeItemModel* node = model.itemFromIndex(index);
        out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + node->uuid().toStdString();
        // The two marks come from different sources, the item type and the index flags. That lets
        // a dump tell a group that can be picked ("VideoAnalytics +") from one that cannot
        // ("VideoAnalytics + -").
        if (node->itemType() == CorvaneViewerDefine::CorvaneItemType::EventGroup)
            out += " +";
        if (!(model.flags(index) & Qt::ItemIsSelectable))
            out += " -";
        out += "\n";
        DumpNames(model, index, depth + 1, out);
    }
}

// The invalid index stands for the root, which is not printed itself, so a tree without nodes
// gives an empty string.
std::string Names(const EventFilterTreeSourceModel& model)
{
    std::string out;
    DumpNames(model, QModelIndex(), 0, out);
    return out;
}

// A QSet has no order and drops duplicates, so the order in which a case lists its names cannot
// decide the order of the nodes.
QSet<QString> Set(const std::vector<const char*>& names)
{
    QSet<QString> set;
    for (const char* name : names)
        set.insert(QString::fromUtf8(name));
    return set;
}

class EventFilterTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_core = std::make_shared<BridgeTest::FakeCoreService>();
        m_bridge = std::make_unique<QCoreServiceManager>(m_core);
        m_model = std::make_unique<EventFilterTreeSourceModel>(m_bridge.get());
        // Attached while the model is still unfilled, so the later fills and updates all run under
        // the tester.
        m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get(),
                                                               QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    void TearDown() override
    {
        // The model was given the bridge as a raw pointer, so it has to go before the bridge, and
        // the tester before the model it watches. Member destruction would keep the same order but
        // leave no place for the Pump() calls in between.
        m_tester.reset();
        m_model.reset();
        Pump();
        m_bridge.reset();
        Pump();
    }

    // A device reporting these live event names and event-search types.
    void AddDevice(const std::string& id, std::vector<std::string> eventNames,
                   std::vector<std::string> searchTypes = {})
    {
        // The event describes the whole set of devices, not an addition: a test below makes the
        // names go by sending one without devices. A test that needs two devices therefore has to
        // put both into one event.
        auto event = std::make_shared<FullInfoEvent>();
        Core::Device device = MakeDevice(id, {});
        device.capability.dynamicEventNames = std::move(eventNames);
        device.capability.eventSearchResultTypes = std::move(searchTypes);
        event->devices[id] = device;
        // This fills the device cache alone; the tree follows when a test calls an update method
        // or sends a core event.
        m_bridge->DB()->UpdateByEvent(event);
    }

    std::shared_ptr<BridgeTest::FakeCoreService> m_core;
    std::unique_ptr<QCoreServiceManager> m_bridge;
    std::unique_ptr<EventFilterTreeSourceModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

// One set of names and the tree expected from it, written in the format of DumpNames. The search
// flag selects setEventSearchType, otherwise setEventData is used.
struct PlacementCase
{
    const char* label;
    bool search;
    std::vector<const char*> names;
    const char* tree;
};

TEST_F(EventFilterTreeTest, NamesLandWhereTheirVariantPutsThem)
{
    // The variants treat unknown names differently: the log variant gathers them under
    // DynamicEvent, the search variant puts them last under the root. So "AlertAlarm" comes first
    // in a log tree but last in a search tree. Spelling matters too: "Videoloss.End" opens a
    // Videoloss group, while bare "Videoloss" is unknown. The two disconnection names both turn
    // into a ByService entry that is not among the input names.
    const PlacementCase cases[] = {
        {"tampering alone opens the analytics group", false, {"Tampering"}, "VideoAnalytics + -\n  Tampering\n"},
        {"a group without leaves can be picked", false, {"VideoAnalytics"}, "VideoAnalytics +\n"},
        {"bare tracking and video loss are unknown names",
         false,
         {"Tracking", "Videoloss"},
         "DynamicEvent + -\n  Tracking\n  Videoloss\n"},
        {"object detection has no rule of its own",
         false,
         {"ObjectDetection.Person", "MotionDetection"},
         "MotionDetection\nDynamicEvent + -\n  ObjectDetection.Person\n"},
        {"the four disconnections share one entry",
         false,
         {"SystemEvent.CoreService.DeviceDisconnectedWithError", "SystemEvent.CoreService.DeviceDisconnectedWithRestriction"},
         "SystemEvent.CoreService.DeviceDisconnectedByService\n"},
        {"rules fix the order, not the input",
         false,
         {"User Login", "AlertAlarm", "Videoloss.End", "SystemEvent.HDDFull", "AudioAnalytics.Scream"},
         "AlertAlarm\nAudioAnalytics + -\n  AudioAnalytics.Scream\nVideoloss + -\n  Videoloss.End\n"
         "SystemEvent.HDDFull\nUser Login\n"},
        {"all is never a node", true, {"All", "Normal"}, "Normal\n"},
        {"unknown search names go last under the root",
         true,
         {"AlertAlarm", "VideoAnalysis.Loitering", "Manual"},
         "Manual\nVideoAnalysis + -\n  VideoAnalysis.Loitering\nAlertAlarm\n"},
        {"an empty set leaves the root alone", true, {}, ""},
    };
    // The cases share one model, so each call must also clear away the previous tree, across the
    // change from log to search names as well. The empty last case shows that nothing stays
    // behind.
    for (const PlacementCase& c : cases) {
        if (c.search)
            m_model->setEventSearchType(Set(c.names));
        else
            m_model->setEventData(Set(c.names));
        EXPECT_EQ(Names(*m_model), c.tree) << c.label;
    }
}

TEST_F(EventFilterTreeTest, IndexByValueFindsLeavesAndGroupsOnly)
{
    m_model->setEventData(Set({"VideoAnalytics.Passing", "MotionDetection"}));
    // "VideoAnalytics" was not among the names set; the group exists because of its leaf and can
    // still be found by its own value.
    const QModelIndex group = m_model->getIndexByValue(QStringLiteral("VideoAnalytics"));
    ASSERT_TRUE(group.isValid());
    EXPECT_EQ(m_model->itemFromIndex(m_model->index(0, 0, group))->uuid(), QStringLiteral("VideoAnalytics.Passing"));
    EXPECT_FALSE(m_model->getIndexByValue(QStringLiteral("Unknown")).isValid());
    // The root has a uuid like the other nodes, but it must not be found, since callers could not
    // tell it from a real entry.
    EXPECT_FALSE(m_model->getIndexByValue(m_model->rootItem()->uuid()).isValid());
}

TEST_F(EventFilterTreeTest, DefaultsAndDevicesFillTheLogVariantAndUpdatesChangeOnlyWhatDiffers)
{
    // On a model that has not been filled yet, this call adds no node.
    m_model->setAlertAlarm();
    EXPECT_EQ(Names(*m_model), "");
    AddDevice("d1", {"ObjectDetection", "SystemEvent.FanError"});
    m_model->setAllEventData();
    const std::string full = Names(*m_model);
    // Searching backwards from position 0 can match just at the start, so this is a starts-with
    // test. The device reported none of these three names, so they come from the defaults.
    EXPECT_EQ(full.rfind("AlertAlarm\nMotionDetection\nVideoAnalytics + -\n", 0), 0u) << full;
    EXPECT_NE(full.find("SystemEvent.FanError\n"), std::string::npos);
    // The device reported bare "ObjectDetection", yet the group starts with
    // "ObjectDetection.Face": the bare name is replaced by entries per object.
    EXPECT_NE(full.find("DynamicEvent + -\n  ObjectDetection.Face\n"), std::string::npos);

    QSignalSpy inserted(m_model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(m_model.get(), &QAbstractItemModel::rowsRemoved);
    // The cache has not changed since the fill, so rows must not be taken out and put back.
    m_model->updateAllEventData();
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(removed.count(), 0);

    // The device goes: its names go, and with the last dynamic name the group.
    auto gone = std::make_shared<FullInfoEvent>();
    // An event without devices empties the cache; the tree still shows the old names until the
    // update on the next line.
    m_bridge->DB()->UpdateByEvent(gone);
    m_model->updateAllEventData();
    const std::string after = Names(*m_model);
    EXPECT_EQ(after.find("SystemEvent.FanError"), std::string::npos) << after;
    EXPECT_EQ(after.find("DynamicEvent"), std::string::npos) << after;
    // A default name does not depend on a device, so it outlives the last one.
    EXPECT_NE(after.find("MotionDetection"), std::string::npos);
}

TEST_F(EventFilterTreeTest, SearchUpdateAppendsToTheExistingGroup)
{
    // The empty first list means no live event names, so the tree below is built from the search
    // types alone.
    AddDevice("d1", {}, {"Normal", "VideoAnalysis.Passing"});
    m_model->setAllEventSearchType();
    EXPECT_EQ(Names(*m_model), "Normal\nVideoAnalysis + -\n  VideoAnalysis.Passing\n");
    // Built by hand because "d1" has to stay while "d2" joins it in the same full set.
    auto both = std::make_shared<FullInfoEvent>();
    Core::Device first = MakeDevice("d1", {});
    first.capability.eventSearchResultTypes = {"Normal", "VideoAnalysis.Passing"};
    Core::Device second = MakeDevice("d2", {});
    second.capability.eventSearchResultTypes = {"VideoAnalysis.Loitering"};
    both->devices["d1"] = first;
    both->devices["d2"] = second;
    m_bridge->DB()->UpdateByEvent(both);
    m_model->updateAllEventSearchType();
    // The new leaf joins the group that is already there, after its present leaf, instead of
    // opening a second group.
    EXPECT_EQ(Names(*m_model),
              "Normal\nVideoAnalysis + -\n  VideoAnalysis.Passing\n  VideoAnalysis.Loitering\n");
}

TEST_F(EventFilterTreeTest, DeviceEventsUpdateTheTreeOnceConnected)
{
    // Starting from an empty tree means that the node found at the end was brought in by the core
    // event.
    m_model->setEventData({});
    m_model->connectCoreService();
    AddDevice("d1", {"SystemEvent.HDDFull"});
    // The event carries no device data here; it merely tells the model to read the names again
    // from the cache that AddDevice has just filled.
    auto added = std::make_shared<AddDeviceEvent>();
    m_bridge->onCoreServiceEvent(added);
    Pump();
    EXPECT_NE(Names(*m_model).find("SystemEvent.HDDFull\n"), std::string::npos);
}

TEST(EventFilterTreeQml, TypesAreCreatableFromTheirModules)
{
    // Registration has to come first, or the imports below would not resolve.
    Corvane::Viewer::RegisterFilterTreeTypes();
    QQmlEngine engine;
    for (const char* type : {"EventFilterTreeSourceModel", "UserFilterTreeSourceModel"}) {
        QQmlComponent component(&engine);
        // Both %1 markers take the same text, because each type lives in a module of its own name,
        // as in "import Corvane.UserFilterTreeSourceModel 1.0".
        component.setData(QStringLiteral("import Corvane.%1 1.0\n%1 {}\n").arg(QLatin1String(type)).toUtf8(), QUrl());
        // create() returns null when the import or the type fails, and the component's error text
        // then explains why. The caller owns the object, and the unique_ptr frees it before the
        // component and the engine go.
        std::unique_ptr<QObject> object(component.create());
        EXPECT_TRUE(object) << type << component.errorString().toStdString();
    }
}

} // namespace
