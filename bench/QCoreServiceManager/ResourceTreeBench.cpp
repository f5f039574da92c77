// The resource tree against a QStandardItemModel doing the same work:
// building 1,000 devices x 16 channels in 300 groups, then applying 10,000
// channel status events. Ours goes the whole road from a seeded object cache
// (group nesting, mappings, status rule, node map) and status events through
// the bridge's signal; the peer is filled with one item per node from the
// same records and updated, from the same events on the same road, through
// a key -> item hash. Prints both times and
// the ratio (ours / peer).

#include <ResourceTreeModel.h>
#include <TreeItemModel.h>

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
#include <vector>

using namespace Corvane::Core;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kDevices = 1000;
constexpr int kChannels = 16;
constexpr int kGroups = 300;
constexpr int kEvents = 10000;

std::string GroupId(int i)
{
    char text[40];
    std::snprintf(text, sizeof text, "%08d-0000-0000-0000-000000000000", i + 1);
    return text;
}

std::string DeviceId(int i)
{
    return "dev-" + std::to_string(i);
}

// 300 groups: 30 top-level groups, each with 9 sub-groups (nesting two deep);
// each device's channels are mapped to one group, round robin.
std::shared_ptr<FullInfoEvent> Scenario()
{
    auto event = std::make_shared<FullInfoEvent>();
    for (int g = 0; g < kGroups; ++g) {
        Group group;
        group.groupID = GroupId(g);
        group.name = "Group " + std::to_string(g);
        group.parentGroupID = g < 30 ? "00000000-0000-0000-0000-000000000000" : GroupId(g % 30);
        event->groups[group.groupID] = group;
    }
    for (int d = 0; d < kDevices; ++d) {
        Device device;
        device.deviceID = DeviceId(d);
        device.name = "Recorder " + std::to_string(d);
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
            event->groupMappings[device.deviceID + "_" + channel.channelID] = GroupId(d % kGroups);
        }
        event->devices[device.deviceID] = device;
        event->devicesStatus[device.deviceID] = status;
    }
    return event;
}

struct StatusChange
{
    std::string device;
    std::string channel;
    int status;
};

std::vector<StatusChange> Changes()
{
    std::mt19937 random(7);
    std::vector<StatusChange> changes;
    for (int i = 0; i < kEvents; ++i)
        changes.push_back({DeviceId(static_cast<int>(random() % kDevices)),
                           std::to_string(1 + static_cast<int>(random() % kChannels)), (i % 2) ? 2 : 5});
    return changes;
}

std::shared_ptr<Corvane::Device::ChannelStatusEvent> StatusEvent(const StatusChange& change)
{
    auto event = std::make_shared<Corvane::Device::ChannelStatusEvent>();
    event->deviceID = change.device;
    ChannelStatus status;
    status.deviceID = change.device;
    status.channelID = change.channel;
    status.status = change.status;
    event->channelStatus[change.channel] = status;
    return event;
}

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Result
{
    double build = 0;
    double events = 0;
};

Result Ours(QCoreServiceManager& bridge, const std::vector<StatusChange>& changes)
{
    Result result;
    const auto start = Clock::now();
    ResourceTreeModel tree(&bridge);
    tree.initializeTree();
    result.build = Ms(Clock::now() - start);
    // The events go the bridge's road: cache first, then the queued signal.
    const auto eventsStart = Clock::now();
    for (const StatusChange& change : changes)
        bridge.onCoreServiceEvent(StatusEvent(change));
    QCoreApplication::processEvents();
    result.events = Ms(Clock::now() - eventsStart);
    if (tree.findItem(QStringLiteral("dev-0_1")) == nullptr)
        std::printf("ours: tree incomplete\n");
    return result;
}

Result Peer(QCoreServiceManager& bridge, const std::vector<StatusChange>& changes)
{
    Result result;
    QCoreServiceDatabase& cache = *bridge.DB();
    const auto start = Clock::now();
    QStandardItemModel model;
    QHash<QString, QStandardItem*> items;
    QStandardItem* root = new QStandardItem(QStringLiteral("Root"));
    model.appendRow(root);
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
    bridge.DB()->UpdateByEvent(Scenario());
    const std::vector<StatusChange> changes = Changes();

    Result ours{1e30, 1e30};
    Result peer{1e30, 1e30};
    for (int round = 0; round < 3; ++round) {
        const Result o = Ours(bridge, changes);
        const Result p = Peer(bridge, changes);
        ours = {std::min(ours.build, o.build), std::min(ours.events, o.events)};
        peer = {std::min(peer.build, p.build), std::min(peer.events, p.events)};
    }
    std::printf("resource tree, %d devices x %d channels in %d groups, best of 3\n", kDevices, kChannels, kGroups);
    std::printf("build:          ours %8.1f ms   QStandardItemModel %8.1f ms   ratio %.2f\n", ours.build, peer.build,
                ours.build / peer.build);
    std::printf("%d events:  ours %8.1f ms   QStandardItemModel %8.1f ms   ratio %.2f\n", kEvents, ours.events,
                peer.events, ours.events / peer.events);
    const double total = (ours.build + ours.events) / (peer.build + peer.events);
    std::printf("total ratio (ours / QStandardItemModel): %.2f\n", total);
    return 0;
}
