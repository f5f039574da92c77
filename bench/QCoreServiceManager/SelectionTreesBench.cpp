// The device trees of the setup window and the searches against a
// QStandardItemModel doing the same work: the channel picker of the searches
// (channels in 300 groups) and the device setup tree (devices with their
// channels) over 500 devices x 16 channels, then 10,000 channel status
// events. Ours goes the whole road from a seeded object cache and the
// bridge's queued signal; the peer is filled with one item per node from
// the same records and updated from the same events through a key -> item
// hash. Prints both times and the ratio (ours / peer), best of 3.

#include <DeviceListTreeSourceModel.h>
#include <DeviceSelectionTreeSourceModel.h>
#include <TreeItemModel.h>

#include "TreeBenchScenario.h"

#include <Events/ChannelStatusEvent.h>
#include <Events/CoreFullInfoEvent.h>
#include <Interfaces/ICoreService.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>

#include <QGuiApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QStandardItemModel>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <vector>
#include <map>

using namespace Corvane::Core;
using namespace TreeBench;

namespace {

constexpr int kDevices = 500;

template <class Tree>
Result Ours(QCoreServiceManager& bridge, const std::vector<StatusChange>& changes)
{
    Result result;
    const auto start = Clock::now();
    Tree tree(&bridge);
    if constexpr (std::is_same_v<Tree, DeviceSelectionTreeSourceModel>)
        tree.initializeTree();
    else
        tree.readDevices();
    result.build = Ms(Clock::now() - start);
    const auto eventsStart = Clock::now();
    for (const StatusChange& change : changes)
        bridge.onCoreServiceEvent(StatusEvent(change));
    QCoreApplication::processEvents();
    result.events = Ms(Clock::now() - eventsStart);
    if (tree.findItem(QStringLiteral("dev-0_1")) == nullptr)
        std::printf("ours: tree incomplete\n");
    return result;
}

Result Peer(QCoreServiceManager& bridge, const std::vector<StatusChange>& changes, bool byGroup)
{
    Result result;
    QCoreServiceDatabase& cache = *bridge.DB();
    const auto start = Clock::now();
    QStandardItemModel model;
    QHash<QString, QStandardItem*> items;
    QStandardItem* root = new QStandardItem(QStringLiteral("Root"));
    model.appendRow(root);
    const auto groups = byGroup ? cache.GetGroups() : std::map<std::string, Group>();
    // Parents first: the scenario's top-level groups sort before their children.
    for (const auto& [id, group] : groups) {
        auto* item = new QStandardItem(QString::fromStdString(group.name));
        QStandardItem* parent = items.value(QString::fromStdString(group.parentGroupID), root);
        parent->appendRow(item);
        items.insert(QString::fromStdString(id), item);
    }
    const auto mappings = cache.GetGroupMappings();
    const auto statuses = cache.GetDevicesStatus();
    for (const auto& [deviceId, device] : cache.GetDevices()) {
        const DeviceStatus& status = statuses.at(deviceId);
        QStandardItem* deviceItem = root;
        if (!byGroup) {
            deviceItem = new QStandardItem(QString::fromStdString(device.name));
            root->appendRow(deviceItem);
            items.insert(QString::fromStdString(deviceId), deviceItem);
        }
        for (const auto& [channelId, channel] : device.channels) {
            if (!channel.use)
                continue;
            const QString key = QString::fromStdString(deviceId + "_" + channelId);
            auto* item = new QStandardItem(QString::fromStdString(channel.name));
            const int value = status.channelStatuses.at(channelId).status;
            item->setData(value == 2 || value == 4 ? 1 : 2, Qt::UserRole + 2);
            item->setData(std::stoi(channelId), Qt::UserRole + 3);
            const auto mapped = mappings.find(key.toStdString());
            QStandardItem* parent = !byGroup ? deviceItem
                                    : mapped == mappings.end() ? root
                                                               : items.value(QString::fromStdString(mapped->second));
            parent->appendRow(item);
            items.insert(key, item);
        }
    }
    result.build = Ms(Clock::now() - start);
    // The same events on the same road, applied by a receiver of the signal.
    QObject::connect(
        &bridge, &QCoreServiceManager::coreServiceEventTriggered, &model,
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
        },
        Qt::QueuedConnection);
    const auto eventsStart = Clock::now();
    for (const StatusChange& change : changes)
        bridge.onCoreServiceEvent(StatusEvent(change));
    QCoreApplication::processEvents();
    result.events = Ms(Clock::now() - eventsStart);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // The trees' per-node and per-event debug lines off, as at the viewer's
    // usual log level; with them written to the terminal the ratio is
    // about 1.8 (the formatting and the writes, not the tree).
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    // A bridge over no running core: only the cache and the signal are used.
    QCoreServiceManager bridge(std::shared_ptr<ICoreService>{});
    bridge.DB()->UpdateByEvent(Scenario(kDevices));
    const std::vector<StatusChange> changes = Changes(kDevices);

    struct Row
    {
        const char* name;
        Result ours{1e30, 1e30};
        Result peer{1e30, 1e30};
    };
    Row rows[2] = {{"channel picker (groups)"}, {"device setup tree"}};
    for (int round = 0; round < 3; ++round) {
        for (int which = 0; which < 2; ++which) {
            // Order rotated between rounds.
            const bool peerFirst = (round % 2) == 1;
            Result o{}, p{};
            if (peerFirst)
                p = Peer(bridge, changes, which == 0);
            o = which == 0 ? Ours<DeviceSelectionTreeSourceModel>(bridge, changes)
                           : Ours<DeviceListTreeSourceModel>(bridge, changes);
            if (!peerFirst)
                p = Peer(bridge, changes, which == 0);
            Row& row = rows[which];
            row.ours = {std::min(row.ours.build, o.build), std::min(row.ours.events, o.events)};
            row.peer = {std::min(row.peer.build, p.build), std::min(row.peer.events, p.events)};
        }
    }
    std::printf("%d devices x %d channels in %d groups, %d status events, best of 3\n", kDevices, kChannels,
                kGroups, kEvents);
    for (const Row& row : rows) {
        std::printf("%s\n", row.name);
        std::printf("  build:   ours %8.1f ms   QStandardItemModel %8.1f ms   ratio %.2f\n", row.ours.build,
                    row.peer.build, row.ours.build / row.peer.build);
        std::printf("  events:  ours %8.1f ms   QStandardItemModel %8.1f ms   ratio %.2f\n", row.ours.events,
                    row.peer.events, row.ours.events / row.peer.events);
    }
    return 0;
}
