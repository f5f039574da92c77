// The resource tree against a QStandardItemModel doing the same work:
// building 1,000 devices x 16 channels in 300 groups, then applying 10,000
// channel status events, then tearing the tree down (the deferred deletes
// it leaves included). Ours goes the whole road from a seeded object cache
// (group nesting, mappings, status rule, node map) and status events through
// the bridge's signal; the peer is filled with one item per node from the
// same records and updated, from the same events on the same road, through
// a key -> item hash, hearing the bridge's signal as ours does. Both sides
// start from the cache as the login leaves it (every camera normal) and
// must end with the same cameras marked abnormal. Main-thread CPU, three rounds in turned order, medians with
// spreads. Then the tree's build, clear() and teardown at 1k to 68k nodes
// (see TreeScaling.h).

#include <BaseTreeItemInfo.h>
#include <ResourceTreeModel.h>
#include <TreeItemModel.h>

#include "../CorvaneMediaFramework/BenchRounds.h"
#include "TreeBenchScenario.h"
#include "TreeScaling.h"

#include <Define/CorvaneItemStatus.h>
#include <Define/CorvaneItemType.h>
#include <Events/ChannelStatusEvent.h>
#include <Events/CoreFullInfoEvent.h>
#include <Interfaces/ICoreService.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>

#include <QGuiApplication>
#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QStandardItemModel>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Corvane::Core;
using namespace TreeBench;
using TreeKind = CorvaneViewerDefine::CorvaneItemType;
using TreeState = CorvaneViewerDefine::CorvaneItemStatus;

namespace {

constexpr int kDevices = 1000;

struct Side
{
    double build = 0;
    double events = 0;
    double teardown = 0;
    int nodes = 0;
    int abnormal = 0; // cameras marked abnormal after the events
};

int CountNodes(const TreeItemModel* node)
{
    int count = 1;
    for (const TreeItemModel* child : node->children())
        count += CountNodes(child);
    return count;
}

int CountAbnormal(const TreeItemModel* node)
{
    int count = node->itemType() == TreeKind::Camera && node->itemInfo()->itemStatus() == TreeState::Abnormal ? 1 : 0;
    for (const TreeItemModel* child : node->children())
        count += CountAbnormal(child);
    return count;
}

// The main thread's CPU time in ms: all the work of both sides runs there,
// and the machine is shared.
double CpuMs()
{
    return TreeScaling::ThreadCpuMs();
}

// Every side starts from the cache as the login leaves it (every camera
// normal), so that only the events it applies itself mark cameras abnormal.
Side Ours(QCoreServiceManager& bridge, const std::shared_ptr<FullInfoEvent>& login,
          const std::vector<StatusChange>& changes)
{
    Side result;
    bridge.DB()->UpdateByEvent(login);
    auto tree = std::make_unique<ResourceTreeModel>(&bridge);
    double start = CpuMs();
    tree->initializeTree();
    result.build = CpuMs() - start;
    // The events go the bridge's road: cache first, then the queued signal.
    start = CpuMs();
    for (const StatusChange& change : changes)
        bridge.onCoreServiceEvent(StatusEvent(change));
    QCoreApplication::processEvents();
    result.events = CpuMs() - start;
    result.nodes = CountNodes(tree->rootItem());
    result.abnormal = CountAbnormal(tree->rootItem());
    start = CpuMs();
    tree.reset();
    TreeScaling::RunDeferredDeletes();
    result.teardown = CpuMs() - start;
    return result;
}

Side Peer(QCoreServiceManager& bridge, const std::shared_ptr<FullInfoEvent>& login,
          const std::vector<StatusChange>& changes)
{
    Side result;
    bridge.DB()->UpdateByEvent(login);
    QCoreServiceDatabase& cache = *bridge.DB();
    double start = CpuMs();
    auto model = std::make_unique<QStandardItemModel>();
    QHash<QString, QStandardItem*> items;
    QStandardItem* root = new QStandardItem(QStringLiteral("Root"));
    model->appendRow(root);
    const auto groups = cache.GetGroups();
    // Parents first: the scenario's top-level groups sort before their children.
    for (const auto& [id, group] : groups) {
        auto* item = new QStandardItem(QString::fromStdString(group.name));
        QStandardItem* parent = items.value(QString::fromStdString(group.parentGroupID), root);
        parent->appendRow(item);
        items.insert(QString::fromStdString(id), item);
    }
    const auto mappings = cache.GetGroupMappings();
    const auto statuses = cache.GetDevicesStatus();
    QList<QStandardItem*> cameras;
    for (const auto& [deviceId, device] : cache.GetDevices()) {
        const DeviceStatus& status = statuses.at(deviceId);
        for (const auto& [channelId, channel] : device.channels) {
            if (!channel.use)
                continue;
            const QString key = QString::fromStdString(deviceId + "_" + channelId);
            auto* item = new QStandardItem(QString::fromStdString(channel.name));
            const int value = status.channelStatuses.at(channelId).status;
            item->setData(value == 2 || value == 4 ? 1 : 2, Qt::UserRole + 2);
            item->setData(std::stoi(channelId), Qt::UserRole + 3);
            const auto mapped = mappings.find(key.toStdString());
            QStandardItem* parent = mapped == mappings.end() ? root : items.value(QString::fromStdString(mapped->second));
            parent->appendRow(item);
            items.insert(key, item);
            cameras.append(item);
        }
    }
    result.build = CpuMs() - start;
    // The same events on the same road, applied by a receiver of the signal.
    QObject::connect(
        &bridge, &QCoreServiceManager::coreServiceEventTriggered, model.get(),
        [&items](const QCoreServiceEventPtr& event) {
            const auto* status = dynamic_cast<const Corvane::Device::ChannelStatusEvent*>(event->eventData.get());
            if (!status)
                return;
            for (const auto& entry : status->channelStatus) {
                const ChannelStatus& record = entry.second;
                QStandardItem* item =
                    items.value(QString::fromStdString(record.deviceID + "_" + record.channelID), nullptr);
                if (item)
                    item->setData(record.status == 2 || record.status == 4 ? 1 : 2, Qt::UserRole + 2);
            }
        });
    start = CpuMs();
    for (const StatusChange& change : changes)
        bridge.onCoreServiceEvent(StatusEvent(change));
    QCoreApplication::processEvents();
    result.events = CpuMs() - start;
    // The invisible root, the resource root and the (empty) local files
    // root count as ours does.
    result.nodes = int(items.size()) + 3;
    for (const QStandardItem* item : qAsConst(cameras))
        result.abnormal += item->data(Qt::UserRole + 2).toInt() == 2 ? 1 : 0;
    start = CpuMs();
    model.reset();
    TreeScaling::RunDeferredDeletes();
    result.teardown = CpuMs() - start;
    return result;
}

// The scaling table's trees: 300 groups and as many devices of 16 channels
// as make about `nodes` nodes, each in a cache of its own.
std::unique_ptr<QCoreServiceManager> ScalingBridge(int nodes)
{
    auto bridge = std::make_unique<QCoreServiceManager>(std::shared_ptr<ICoreService>{});
    bridge->DB()->UpdateByEvent(Scenario(std::max(1, (nodes - kGroups + kChannels / 2) / kChannels)));
    return bridge;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // --rounds N: 3 by default; more on a busy machine.
    int rounds = 3;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--rounds")
            rounds = std::max(1, std::atoi(argv[i + 1]));
    // The trees' per-node and per-event debug lines off, as at the viewer's
    // usual log level; with them written to the terminal the ratio is
    // about 1.8 (the formatting and the writes, not the tree).
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    // A bridge over no running core: only the cache and the signal are used.
    QCoreServiceManager bridge(std::shared_ptr<ICoreService>{});
    const auto login = Scenario(kDevices);
    bridge.DB()->UpdateByEvent(login);
    const std::vector<StatusChange> changes = Changes(kDevices);

    std::vector<double> figures[2][4]; // side, (build, events, teardown, total)
    Side last[2];
    for (int round = 0; round < rounds; ++round) {
        for (int side : BenchRounds::Rotation(2, round)) {
            const Side result = side == 0 ? Ours(bridge, login, changes) : Peer(bridge, login, changes);
            figures[side][0].push_back(result.build);
            figures[side][1].push_back(result.events);
            figures[side][2].push_back(result.teardown);
            figures[side][3].push_back(result.build + result.events + result.teardown);
            last[side] = result;
        }
    }
    const int expectedNodes = 3 + kGroups + kDevices * kChannels;
    if (last[0].nodes != expectedNodes || last[1].nodes != expectedNodes || last[0].abnormal != last[1].abnormal
        || last[0].abnormal == 0) {
        std::printf("sides did not do the same work: %d and %d nodes (want %d), abnormal cameras %d vs %d\n",
                    last[0].nodes, last[1].nodes, expectedNodes, last[0].abnormal, last[1].abnormal);
        return 1;
    }
    std::printf("resource tree, %d devices x %d channels in %d groups (%d nodes), %d status events (%d cameras "
                "abnormal after them on both sides); CPU ms, median of %d (lowest-highest), order rotated\n",
                kDevices, kChannels, kGroups, expectedNodes, kEvents, last[0].abnormal, rounds);
    const char* names[] = {"build", "events", "teardown", "total"};
    for (int figure = 0; figure < 4; ++figure) {
        const auto ours = BenchRounds::SpreadOf(figures[0][figure]);
        const auto peer = BenchRounds::SpreadOf(figures[1][figure]);
        std::printf("%-9s ours %-28s QStandardItemModel %-28s ratio %.2f\n", names[figure],
                    BenchRounds::Text(ours, "%.1f").c_str(), BenchRounds::Text(peer, "%.1f").c_str(),
                    peer.median > 0 ? ours.median / peer.median : -1.0);
    }
    std::printf("load average %s\n\n", BenchRounds::LoadAverage().c_str());

    std::vector<std::unique_ptr<QCoreServiceManager>> bridges;
    for (int nodes : TreeScaling::kSizes)
        bridges.push_back(ScalingBridge(nodes));
    const bool scaled = TreeScaling::Run<ResourceTreeModel>("resource tree", rounds, [&](int i) {
        QCoreServiceManager* sized = bridges[std::size_t(i)].get();
        TreeScaling::Sizing<ResourceTreeModel> sizing;
        sizing.make = [sized] {
            auto tree = std::make_unique<ResourceTreeModel>(sized);
            tree->initializeTree();
            return tree;
        };
        sizing.clear = [](ResourceTreeModel& tree) { tree.clear(); };
        sizing.nodes = [](const ResourceTreeModel& tree) { return CountNodes(tree.rootItem()); };
        return sizing;
    });
    return scaled ? 0 : 1;
}
