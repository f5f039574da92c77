// The layout tree against a QStandardItemModel doing the same work: 2,000
// layouts x 16 camera items and 50 sequences x 10 steps, built from a seeded
// object cache (initializeTree, then the full information, which must add
// nothing), then 10,000 channel status events. Ours goes the whole road
// (cache lookups of device, channel and status per item, the node and
// resource-key maps, the layout view model of every layout and step); the
// peer holds one item per node from the same records and is updated from
// the same events on the same road through a key -> items hash (the full
// information passes the bridge on both sides; each side hears the bridge's
// signal as ours does, on the GUI thread). Each side starts from the cache
// as the login leaves it, every camera normal, and must end with the same
// cameras abnormal as the events leave them. Then each side's tree is
// torn down, its deferred deletes included. Prints both CPU times (median
// of three rounds, order rotated), the ratios and the memory each side's
// tree adds; then the tree's build, clear() and teardown at 1k to 68k nodes
// (see TreeScaling.h).

#include <BaseTreeItemInfo.h>
#include <LayoutTreeModel.h>
#include <TreeItemModel.h>

#include "../CorvaneMediaFramework/BenchRounds.h"
#include "TreeBenchScenario.h"
#include "TreeScaling.h"

#include <Events/ChannelStatusEvent.h>
#include <Events/CoreFullInfoEvent.h>
#include <Interfaces/ICoreService.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceEvent.h>
#include <QCoreServiceManager.h>

#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QStandardItemModel>

#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Corvane::Core;

// The main thread's CPU time: all the work of both sides runs there, and
// the machine is shared.
struct Clock
{
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<Clock, duration>;
    static time_point now()
    {
        timespec spec{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spec);
        return time_point(duration(std::int64_t(spec.tv_sec) * 1000000000 + spec.tv_nsec));
    }
};

using TreeBench::Changes;
using TreeBench::DeviceId;
using TreeBench::kChannels;
using TreeBench::kEvents;
using TreeBench::StatusChange;
using TreeBench::StatusEvent;

namespace {

constexpr int kLayouts = 2000;
constexpr int kItems = 16;
constexpr int kSequences = 50;
constexpr int kSteps = 10;
constexpr int kDevices = 200;

std::string LayoutId(int i)
{
    char text[40];
    std::snprintf(text, sizeof text, "%08d-0000-0000-0000-000000000000", i);
    return text;
}

// Layout l shows the 16 channels of device l % 200; the logged-in user owns
// every layout.
std::shared_ptr<FullInfoEvent> Scenario(int layouts = kLayouts, int sequences = kSequences)
{
    auto event = std::make_shared<FullInfoEvent>();
    User user;
    user.userID = "u-1";
    user.loginID = "admin";
    event->users[user.userID] = user;
    for (int d = 0; d < kDevices; ++d) {
        Device device;
        device.deviceID = DeviceId(d);
        DeviceStatus status;
        status.deviceID = device.deviceID;
        for (int c = 1; c <= kChannels; ++c) {
            DeviceChannel channel;
            channel.deviceID = device.deviceID;
            channel.channelID = std::to_string(c);
            channel.name = "Camera " + std::to_string(d) + "-" + std::to_string(c);
            channel.use = true;
            device.channels[channel.channelID] = channel;
            ChannelStatus channelStatus;
            channelStatus.deviceID = device.deviceID;
            channelStatus.channelID = channel.channelID;
            channelStatus.status = 2;
            status.channelStatuses[channel.channelID] = channelStatus;
        }
        event->devices[device.deviceID] = device;
        event->devicesStatus[device.deviceID] = status;
    }
    for (int l = 0; l < layouts; ++l) {
        Layout layout;
        layout.layoutID = LayoutId(l);
        layout.userName = "admin";
        layout.name = "Layout " + std::to_string(l);
        for (int i = 0; i < kItems; ++i) {
            LayoutItem item;
            item.layoutItemID = layout.layoutID + "-" + std::to_string(i);
            item.deviceID = DeviceId(l % kDevices);
            item.channelID = std::to_string(i + 1);
            item.column = i % 4;
            item.row = i / 4;
            layout.items.push_back(item);
        }
        event->layouts[layout.layoutID] = layout;
    }
    for (int s = 0; s < sequences; ++s) {
        SequenceLayout sequence;
        sequence.sequenceID = "seq-" + std::to_string(s);
        sequence.name = "Tour " + std::to_string(s);
        for (int k = 0; k < kSteps; ++k) {
            SequenceLayoutItem step;
            step.sequenceItemID = sequence.sequenceID + "-" + std::to_string(k);
            step.layoutID = LayoutId((s * kSteps + k) % layouts);
            step.delayMs = 5;
            step.order = k;
            sequence.items.push_back(step);
        }
        event->sequenceLayouts[sequence.sequenceID] = sequence;
    }
    return event;
}

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Heap in use now, in MiB: the allocator keeps freed memory resident, so
// resident size would not show what a tree built after another one holds.
double ResidentMiB()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

struct Result
{
    double build = 0;
    double events = 0;
    double teardown = 0;
    double memory = 0; // heap MiB the tree added
    int nodes = 0;
    int abnormal = 0;
};

int CountNodes(const TreeItemModel* node)
{
    int count = 1;
    for (const TreeItemModel* child : node->children())
        count += CountNodes(child);
    return count;
}

Result Ours(QCoreServiceManager& bridge, const std::shared_ptr<FullInfoEvent>& full,
            const std::vector<StatusChange>& changes)
{
    Result result;
    // Every side starts from the cache as the login leaves it (every
    // camera normal), so that only the events it applies itself mark
    // cameras abnormal.
    bridge.DB()->UpdateByEvent(full);
    const double before = ResidentMiB();
    const auto start = Clock::now();
    auto owned = std::make_unique<LayoutTreeModel>(&bridge);
    LayoutTreeModel& tree = *owned;
    tree.initializeTree();
    // The full information after login: every layout is already there.
    bridge.onCoreServiceEvent(full);
    QCoreApplication::processEvents();
    result.build = Ms(Clock::now() - start);
    result.memory = ResidentMiB() - before;
    const auto eventsStart = Clock::now();
    for (const StatusChange& change : changes)
        bridge.onCoreServiceEvent(StatusEvent(change));
    QCoreApplication::processEvents();
    result.events = Ms(Clock::now() - eventsStart);
    result.nodes = CountNodes(tree.rootItem()) - 1;
    for (int d = 0; d < kDevices; ++d)
        for (int c = 1; c <= kChannels; ++c)
            for (const QString& id : tree.itemIdsOf(QString::fromStdString(DeviceId(d) + "_" + std::to_string(c))))
                if (TreeItemModel* node = tree.findItem(id); node && node->itemInfo()->itemStatus() == 2)
                    ++result.abnormal;
    const auto teardownStart = Clock::now();
    owned.reset();
    TreeScaling::RunDeferredDeletes();
    result.teardown = Ms(Clock::now() - teardownStart);
    return result;
}

Result Peer(QCoreServiceManager& bridge, const std::shared_ptr<FullInfoEvent>& full,
            const std::vector<StatusChange>& changes)
{
    Result result;
    QCoreServiceDatabase& cache = *bridge.DB();
    bridge.DB()->UpdateByEvent(full); // as for ours
    const double before = ResidentMiB();
    const auto start = Clock::now();
    auto owned = std::make_unique<QStandardItemModel>();
    QStandardItemModel& model = *owned;
    QHash<QString, QList<QStandardItem*>> items; // resource key -> items
    auto* layoutsRoot = new QStandardItem(QStringLiteral("Layouts"));
    auto* sequencesRoot = new QStandardItem(QStringLiteral("Sequences"));
    model.appendRow(layoutsRoot);
    model.appendRow(sequencesRoot);
    const auto layouts = cache.GetLayouts();
    for (const auto& [id, layout] : layouts) {
        auto* node = new QStandardItem(QString::fromStdString(layout.name));
        node->setData(QString::fromStdString(id), Qt::UserRole + 1);
        for (const LayoutItem& item : layout.items) {
            DeviceChannel channel;
            ChannelStatus status;
            if (!cache.FindChannel(item.deviceID, item.channelID, channel)
                || !cache.FindChannelStatus(item.deviceID, item.channelID, status))
                continue;
            auto* child = new QStandardItem(QString::fromStdString(channel.name));
            child->setData(QString::fromStdString(item.layoutItemID), Qt::UserRole + 1);
            child->setData(status.status == 2 || status.status == 4 ? 1 : 2, Qt::UserRole + 2);
            node->appendRow(child);
            items[QString::fromStdString(item.deviceID + "_" + item.channelID)].append(child);
        }
        layoutsRoot->appendRow(node);
    }
    for (const auto& [id, sequence] : cache.GetSequenceLayouts()) {
        auto* node = new QStandardItem(QString::fromStdString(sequence.name));
        for (const SequenceLayoutItem& step : sequence.items) {
            const auto found = layouts.find(step.layoutID);
            if (found != layouts.end())
                node->appendRow(new QStandardItem(QString::fromStdString(found->second.name)));
        }
        sequencesRoot->appendRow(node);
    }
    // The full information after login on the same road: the bridge takes
    // it into the cache as it does for ours; the peer's rows are already
    // there, so it adds nothing either.
    bridge.onCoreServiceEvent(full);
    QCoreApplication::processEvents();
    result.build = Ms(Clock::now() - start);
    result.memory = ResidentMiB() - before;
    QObject::connect(
        &bridge, &QCoreServiceManager::coreServiceEventTriggered, &model,
        [&items](const QCoreServiceEventPtr& event) {
            const auto* status = dynamic_cast<const Corvane::Device::ChannelStatusEvent*>(event->eventData.get());
            if (!status)
                return;
            for (const auto& entry : status->channelStatus) {
                const ChannelStatus& record = entry.second;
                const int state = record.status == 2 || record.status == 4 ? 1 : 2;
                for (QStandardItem* item :
                     items.value(QString::fromStdString(record.deviceID + "_" + record.channelID)))
                    item->setData(state, Qt::UserRole + 2);
            }
        });
    const auto eventsStart = Clock::now();
    for (const StatusChange& change : changes)
        bridge.onCoreServiceEvent(StatusEvent(change));
    QCoreApplication::processEvents();
    result.events = Ms(Clock::now() - eventsStart);
    for (const QList<QStandardItem*>& list : qAsConst(items))
        for (const QStandardItem* item : list)
            if (item->data(Qt::UserRole + 2).toInt() == 2)
                ++result.abnormal;
    result.nodes = model.rowCount() + layoutsRoot->rowCount() + sequencesRoot->rowCount();
    for (int row = 0; row < layoutsRoot->rowCount(); ++row)
        result.nodes += layoutsRoot->child(row)->rowCount();
    for (int row = 0; row < sequencesRoot->rowCount(); ++row)
        result.nodes += sequencesRoot->child(row)->rowCount();
    const auto teardownStart = Clock::now();
    owned.reset();
    TreeScaling::RunDeferredDeletes();
    result.teardown = Ms(Clock::now() - teardownStart);
    return result;
}

// Whatever a side left in the event queue, run before the next side.
void Settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The scaling table's trees: layouts of 16 items, no sequences, as many as
// make about `nodes` nodes, each in a cache of its own.
std::unique_ptr<QCoreServiceManager> ScalingBridge(int nodes)
{
    auto bridge = std::make_unique<QCoreServiceManager>(std::shared_ptr<ICoreService>{});
    bridge->DB()->SetLoginUserID("admin");
    bridge->DB()->UpdateByEvent(Scenario(std::max(1, (nodes - 2 + kItems / 2) / (1 + kItems)), 0));
    return bridge;
}

double Median(const std::vector<double>& values)
{
    return BenchRounds::SpreadOf(values).median;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // --rounds N (3 by default; more on a busy machine); --no-scaling: the
    // comparison only (for a profile of it).
    int rounds = 3;
    bool scaling = true;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (std::string(argv[i]) == "--no-scaling")
            scaling = false;
    }
    // The trees' per-node and per-event debug lines off, as at the viewer's
    // usual log level.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    // A bridge over no running core: only the cache and the signal are used.
    QCoreServiceManager bridge(std::shared_ptr<ICoreService>{});
    bridge.DB()->SetLoginUserID("admin");
    const auto full = Scenario();
    bridge.DB()->UpdateByEvent(full);
    const std::vector<StatusChange> changes = Changes(kDevices);

    std::vector<double> ourBuild, ourEvents, peerBuild, peerEvents, ourTeardown, peerTeardown;
    Result ours, peer;
    for (int round = 0; round < rounds; ++round) {
        for (int side : BenchRounds::Rotation(2, round)) {
            if (side == 0)
                ours = Ours(bridge, full, changes);
            else
                peer = Peer(bridge, full, changes);
            Settle();
        }
        ourBuild.push_back(ours.build);
        ourEvents.push_back(ours.events);
        peerBuild.push_back(peer.build);
        peerEvents.push_back(peer.events);
        ourTeardown.push_back(ours.teardown);
        peerTeardown.push_back(peer.teardown);
    }
    const int expectedNodes = 2 + kLayouts * (1 + kItems) + kSequences * (1 + kSteps);
    // The events leave some cameras abnormal: a side that did not apply
    // them would show none.
    if (ours.nodes != expectedNodes || peer.nodes != expectedNodes || ours.abnormal != peer.abnormal
        || ours.abnormal == 0) {
        std::printf("sides did not do the same work: %d and %d nodes (want %d), abnormal items %d vs %d\n",
                    ours.nodes, peer.nodes, expectedNodes, ours.abnormal, peer.abnormal);
        return 1;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("layout tree, %d layouts x %d items, %d sequences x %d steps, %d status events; median of %d "
                "(lowest-highest), order rotated\n",
                kLayouts, kItems, kSequences, kSteps, kEvents, rounds);
    using BenchRounds::SpreadOf;
    using BenchRounds::Text;
    std::printf("build CPU ms:   ours %s   QStandardItemModel %s\n", Text(SpreadOf(ourBuild), "%.1f").c_str(),
                Text(SpreadOf(peerBuild), "%.1f").c_str());
    std::printf("events CPU ms:  ours %s   QStandardItemModel %s\n", Text(SpreadOf(ourEvents), "%.1f").c_str(),
                Text(SpreadOf(peerEvents), "%.1f").c_str());
    std::printf("teardown CPU ms: ours %s   QStandardItemModel %s\n", Text(SpreadOf(ourTeardown), "%.1f").c_str(),
                Text(SpreadOf(peerTeardown), "%.1f").c_str());
    std::printf("build:          ours %8.1f ms   QStandardItemModel %8.1f ms   ratio %.2f\n", Median(ourBuild),
                Median(peerBuild), Median(ourBuild) / Median(peerBuild));
    std::printf("%d events:  ours %8.1f ms   QStandardItemModel %8.1f ms   ratio %.2f\n", kEvents, Median(ourEvents),
                Median(peerEvents), Median(ourEvents) / Median(peerEvents));
    std::printf("teardown:       ours %8.1f ms   QStandardItemModel %8.1f ms   ratio %.2f\n", Median(ourTeardown),
                Median(peerTeardown), Median(ourTeardown) / Median(peerTeardown));
    std::printf("build + events ratio (ours / QStandardItemModel): %.2f (aim <= 1.3)\n",
                (Median(ourBuild) + Median(ourEvents)) / (Median(peerBuild) + Median(peerEvents)));
    std::printf("build + events + teardown ratio: %.2f\n",
                (Median(ourBuild) + Median(ourEvents) + Median(ourTeardown))
                    / (Median(peerBuild) + Median(peerEvents) + Median(peerTeardown)));
    std::printf("heap the tree adds (last round): ours %.1f MiB   QStandardItemModel %.1f MiB; process peak %.1f MiB\n",
                ours.memory, peer.memory, usage.ru_maxrss / 1024.0);
    std::printf("load average %s\n\n", BenchRounds::LoadAverage().c_str());
    if (!scaling)
        return 0;

    std::vector<std::unique_ptr<QCoreServiceManager>> bridges;
    for (int nodes : TreeScaling::kSizes)
        bridges.push_back(ScalingBridge(nodes));
    const bool scaled = TreeScaling::Run<LayoutTreeModel>("layout tree", rounds, [&](int i) {
        QCoreServiceManager* sized = bridges[std::size_t(i)].get();
        TreeScaling::Sizing<LayoutTreeModel> sizing;
        sizing.make = [sized] {
            auto tree = std::make_unique<LayoutTreeModel>(sized);
            tree->initializeTree();
            return tree;
        };
        sizing.clear = [](LayoutTreeModel& tree) { tree.clear(); };
        sizing.nodes = [](const LayoutTreeModel& tree) { return CountNodes(tree.rootItem()); };
        return sizing;
    });
    return scaled ? 0 : 1;
}
