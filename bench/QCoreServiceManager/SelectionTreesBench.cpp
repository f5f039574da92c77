// The device trees of the setup window and the searches against a
// QStandardItemModel doing the same work: the channel picker of the searches
// (channels in 300 groups) and the device setup tree (devices with their
// channels) over 500 devices x 16 channels, then 10,000 channel status
// events. Ours goes the whole road from a seeded object cache and the
// bridge's queued signal; the peer is filled with one item per node from
// the same records and updated from the same events through a key -> item
// hash. Both sides must end with every channel and the same number of
// abnormal channels before a ratio is printed. Prints the main thread's CPU
// times (median and spread of 5 rounds, order rotated) and the ratios.

#include <BaseTreeItemInfo.h>
#include <DeviceListTreeSourceModel.h>
#include <DeviceSelectionTreeSourceModel.h>
#include <TreeItemModel.h>

#include "../CorvaneMediaFramework/BenchRounds.h"
#include "TreeBenchScenario.h"

#include <Events/ChannelStatusEvent.h>
#include <Events/CoreFullInfoEvent.h>
#include <Interfaces/ICoreService.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>

#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QStandardItemModel>

#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

using namespace Corvane::Core;
using TreeBench::Changes;
using TreeBench::DeviceId;
using TreeBench::kChannels;
using TreeBench::kEvents;
using TreeBench::kGroups;
using TreeBench::StatusChange;
using TreeBench::StatusEvent;

namespace {

constexpr int kDevices = 500;
// The machine is shared: five rounds give a steadier median than three.
constexpr int kRounds = 5;

// The main thread's CPU time: all the work of both sides runs there, and
// the machine is shared.
struct CpuClock
{
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<CpuClock, duration>;
    static time_point now()
    {
        timespec spec{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spec);
        return time_point(duration(std::int64_t(spec.tv_sec) * 1000000000 + spec.tv_nsec));
    }
};

double Ms(CpuClock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Result
{
    double build = 0;
    double events = 0;
    int channels = 0; // channel nodes found by key
    int abnormal = 0; // of them, abnormal after the events
};

// Nodes a side's tree dropped go to deleteLater; they are deleted here,
// outside the timed work of the next side.
void Settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

template <class Tree>
Result Ours(QCoreServiceManager& bridge, const std::vector<StatusChange>& changes)
{
    Result result;
    const auto start = CpuClock::now();
    Tree tree(&bridge);
    if constexpr (std::is_same_v<Tree, DeviceSelectionTreeSourceModel>)
        tree.initializeTree();
    else
        tree.readDevices();
    result.build = Ms(CpuClock::now() - start);
    const auto eventsStart = CpuClock::now();
    for (const StatusChange& change : changes)
        bridge.onCoreServiceEvent(StatusEvent(change));
    QCoreApplication::processEvents();
    result.events = Ms(CpuClock::now() - eventsStart);
    for (int d = 0; d < kDevices; ++d)
        for (int c = 1; c <= kChannels; ++c)
            if (const TreeItemModel* node =
                    tree.findItem(QString::fromStdString(DeviceId(d) + "_" + std::to_string(c)))) {
                ++result.channels;
                result.abnormal += node->itemInfo()->itemStatus() == 2 ? 1 : 0;
            }
    return result;
}

Result Peer(QCoreServiceManager& bridge, const std::vector<StatusChange>& changes, bool byGroup)
{
    Result result;
    QCoreServiceDatabase& cache = *bridge.DB();
    const auto start = CpuClock::now();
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
    result.build = Ms(CpuClock::now() - start);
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
    const auto eventsStart = CpuClock::now();
    for (const StatusChange& change : changes)
        bridge.onCoreServiceEvent(StatusEvent(change));
    QCoreApplication::processEvents();
    result.events = Ms(CpuClock::now() - eventsStart);
    for (int d = 0; d < kDevices; ++d)
        for (int c = 1; c <= kChannels; ++c)
            if (const QStandardItem* item =
                    items.value(QString::fromStdString(DeviceId(d) + "_" + std::to_string(c)), nullptr)) {
                ++result.channels;
                result.abnormal += item->data(Qt::UserRole + 2).toInt() == 2 ? 1 : 0;
            }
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
    bridge.DB()->UpdateByEvent(TreeBench::Scenario(kDevices));
    const std::vector<StatusChange> changes = Changes(kDevices);

    struct Row
    {
        const char* name = "";
        std::vector<double> ourBuild, ourEvents, peerBuild, peerEvents;
        Result ours, peer; // the last round's, for the checks
    };
    Row rows[2];
    rows[0].name = "channel picker (groups)";
    rows[1].name = "device setup tree";
    for (int round = 0; round < kRounds; ++round) {
        for (int which = 0; which < 2; ++which) {
            // Order rotated between rounds.
            const bool peerFirst = (round % 2) == 1;
            Row& row = rows[which];
            if (peerFirst) {
                row.peer = Peer(bridge, changes, which == 0);
                Settle();
            }
            row.ours = which == 0 ? Ours<DeviceSelectionTreeSourceModel>(bridge, changes)
                                  : Ours<DeviceListTreeSourceModel>(bridge, changes);
            Settle();
            if (!peerFirst) {
                row.peer = Peer(bridge, changes, which == 0);
                Settle();
            }
            row.ourBuild.push_back(row.ours.build);
            row.ourEvents.push_back(row.ours.events);
            row.peerBuild.push_back(row.peer.build);
            row.peerEvents.push_back(row.peer.events);
        }
    }
    const int expected = kDevices * kChannels;
    for (const Row& row : rows)
        if (row.ours.channels != expected || row.peer.channels != expected || row.ours.abnormal != row.peer.abnormal) {
            std::printf("%s: sides did not do the same work: channels %d and %d (want %d), abnormal %d and %d\n",
                        row.name, row.ours.channels, row.peer.channels, expected, row.ours.abnormal,
                        row.peer.abnormal);
            return 1;
        }
    std::printf("%d devices x %d channels in %d groups, %d status events; main thread CPU ms, median of %d "
                "(lowest-highest), order rotated\n",
                kDevices, kChannels, kGroups, kEvents, kRounds);
    using BenchRounds::SpreadOf;
    using BenchRounds::Text;
    for (const Row& row : rows) {
        const double ob = SpreadOf(row.ourBuild).median, pb = SpreadOf(row.peerBuild).median;
        const double oe = SpreadOf(row.ourEvents).median, pe = SpreadOf(row.peerEvents).median;
        std::printf("%s (%d channels, %d abnormal after the events on both sides)\n", row.name, row.ours.channels,
                    row.ours.abnormal);
        std::printf("  build:   ours %s   QStandardItemModel %s   ratio %.2f\n",
                    Text(SpreadOf(row.ourBuild), "%.1f").c_str(), Text(SpreadOf(row.peerBuild), "%.1f").c_str(),
                    ob / pb);
        std::printf("  events:  ours %s   QStandardItemModel %s   ratio %.2f\n",
                    Text(SpreadOf(row.ourEvents), "%.1f").c_str(), Text(SpreadOf(row.peerEvents), "%.1f").c_str(),
                    oe / pe);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("process peak %.1f MiB; load average %s\n", usage.ru_maxrss / 1024.0,
                BenchRounds::LoadAverage().c_str());
    return 0;
}
