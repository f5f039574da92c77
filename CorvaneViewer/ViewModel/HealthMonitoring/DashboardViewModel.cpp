#include "DashboardViewModel.h"

#include <DashboardErrorListModel.h>

#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Records/ChannelStatus.h>
#include <Records/Device.h>
#include <Records/Group.h>

#include <QCoreApplication>
#include <QDebug>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <map>
#include <string>
#include <utility>

namespace {

const QString SystemEventPrefix = QStringLiteral("SystemEvent.");

QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

// The channel's group and every group above it, nearest first; a parent
// chain that loops stops where it repeats.
QStringList GroupChain(const std::string& groupId, const std::map<std::string, Corvane::Core::Group>& groups)
{
    QStringList chain;
    std::string id = groupId;
    while (!id.empty()) {
        const QString key = Text(id);
        if (chain.contains(key))
            break;
        const auto found = groups.find(id);
        if (found == groups.end())
            break;
        chain.append(key);
        id = found->second.parentGroupID;
    }
    return chain;
}

} // namespace

DashboardViewModel::Category DashboardViewModel::categoryOf(const QString& statusName)
{
    if (!statusName.startsWith(SystemEventPrefix))
        return Category::None;
    const QString name = statusName.mid(SystemEventPrefix.size());
    if (name == QLatin1String("DualSMPSFail"))
        return Category::Power;
    for (const char* prefix : {"HDD", "SD", "NAS", "RAID"})
        if (name.startsWith(QLatin1String(prefix)))
            return Category::Disk;
    for (const char* disk : {"iSCSIDisconnect", "RecordFiltering", "RecordingError"})
        if (name == QLatin1String(disk))
            return Category::Disk;
    for (const char* overload :
         {"CpuOverload", "NetTxTrafficOverflow", "NetCamTrafficOverFlow", "VPUError", "MemoryError", "LowFps"})
        if (name == QLatin1String(overload))
            return Category::Overload;
    if (name == QLatin1String("CoreService.DeviceDisconnectedByService"))
        return Category::Connection;
    if (name.endsWith(QLatin1String("FanError")))
        return Category::Fan;
    return Category::None;
}

DashboardViewModel::DashboardViewModel(QCoreServiceManager* bridge, QObject* parent)
    : QObject(parent)
    , m_bridge(bridge)
{
    m_disconnectedProxy.setSourceModel(&m_disconnectedCameras);
    m_connectedProxy.setSourceModel(&m_connectedCameras);
    m_groupTreeProxy.setSourceModel(&m_groupTree);
    m_deviceTreeProxy.setSourceModel(&m_deviceTree);
    connect(&m_powerErrors, &DashboardDeviceErrorListModel::totalErrorCountChanged, this,
            &DashboardViewModel::powerErrorCountChanged);
    connect(&m_diskErrors, &DashboardDeviceErrorListModel::totalErrorCountChanged, this,
            &DashboardViewModel::diskErrorCountChanged);
    connect(&m_overloadErrors, &DashboardDeviceErrorListModel::totalErrorCountChanged, this,
            &DashboardViewModel::overloadErrorCountChanged);
    connect(&m_connectionErrors, &DashboardDeviceErrorListModel::totalErrorCountChanged, this,
            &DashboardViewModel::connectionErrorCountChanged);
    connect(&m_fanErrors, &DashboardDeviceErrorListModel::totalErrorCountChanged, this,
            &DashboardViewModel::fanErrorCountChanged);
}

DashboardViewModel::~DashboardViewModel()
{
    // The proxies let go of their sources before the sources go.
    m_deviceTreeProxy.setSourceModel(nullptr);
    m_groupTreeProxy.setSourceModel(nullptr);
    m_connectedProxy.setSourceModel(nullptr);
    m_disconnectedProxy.setSourceModel(nullptr);
}

int DashboardViewModel::recorderCount() const
{
    if (!m_bridge || !m_bridge->DB())
        return 0;
    return static_cast<int>(m_bridge->DB()->GetDeviceIDs().size());
}

int DashboardViewModel::recorderErrorCount() const
{
    return powerErrorCount() + diskErrorCount() + overloadErrorCount() + connectionErrorCount() + fanErrorCount();
}

QVariantMap DashboardViewModel::getChartData() const
{
    struct Series
    {
        const char* label;
        const char* colour;
    };
    static const Series series[] = {{"Power error", "#FFA722"}, {"SystemEvent.RecordingError", "#7C88EB"},
                                    {"Overload", "#D13022"},    {"Connection error", "#4356FF"},
                                    {"SystemEvent.FanError", "#CC601A"}, {"Disconnected", "#2738D0"}};
    QVariantList labels;
    for (int day = 1; day <= 7; ++day)
        labels.append(QStringLiteral("6/%1").arg(day));
    QVariantList datasets;
    for (const Series& one : series) {
        QVariantList data;
        for (int day = 0; day < 7; ++day)
            data.append(0);
        const QString colour = QLatin1String(one.colour);
        QVariantMap set;
        set.insert(QStringLiteral("label"), QCoreApplication::translate("CorvaneLinguist", one.label));
        set.insert(QStringLiteral("fill"), false);
        set.insert(QStringLiteral("cubicInterpolationMode"), QStringLiteral("monotone"));
        set.insert(QStringLiteral("lineTension"), 0.0);
        set.insert(QStringLiteral("pointBorderColor"), QStringLiteral("#C4C4C4"));
        set.insert(QStringLiteral("pointHoverBorderColor"), QStringLiteral("#FFFFFF"));
        set.insert(QStringLiteral("pointHoverBackgroundColor"), colour);
        set.insert(QStringLiteral("backgroundColor"), colour);
        set.insert(QStringLiteral("borderColor"), colour);
        set.insert(QStringLiteral("data"), data);
        datasets.append(set);
    }
    QVariantMap chart;
    chart.insert(QStringLiteral("labels"), labels);
    chart.insert(QStringLiteral("datasets"), datasets);
    return chart;
}

void DashboardViewModel::printStatus()
{
    qDebug() << "DashboardViewModel::printStatus";
    if (!m_bridge || !m_bridge->DB())
        return;
    const auto statuses = m_bridge->DB()->GetDevicesLatestStatus();
    for (const auto& [deviceId, names] : statuses)
        for (const auto& [name, value] : names)
            qDebug() << Text(deviceId) << Text(name) << (value != 0);
}

DashboardDeviceErrorListModel* DashboardViewModel::listOf(Category category)
{
    switch (category) {
    case Category::Power:
        return &m_powerErrors;
    case Category::Disk:
        return &m_diskErrors;
    case Category::Overload:
        return &m_overloadErrors;
    case Category::Connection:
        return &m_connectionErrors;
    case Category::Fan:
        return &m_fanErrors;
    case Category::None:
        break;
    }
    return nullptr;
}

void DashboardViewModel::refreshData()
{
    fillErrorLists();
    fillCameraLists();
    fillTrees();
    emitCounts();
    const QVariantMap chart = getChartData();
    emit chartDataUpdated(chart, chart, chart, chart);
}

void DashboardViewModel::fillErrorLists()
{
    for (DashboardDeviceErrorListModel* list :
         {&m_powerErrors, &m_diskErrors, &m_overloadErrors, &m_connectionErrors, &m_fanErrors})
        list->clear();
    if (!m_bridge || !m_bridge->DB())
        return;
    QCoreServiceDatabase* cache = m_bridge->DB();
    const auto statuses = cache->GetDevicesLatestStatus();
    for (const auto& [deviceId, names] : statuses) {
        // A status of a device that is no longer registered is not shown.
        Corvane::Core::Device device;
        if (!cache->FindDevice(deviceId, device))
            continue;
        for (const auto& [name, value] : names) {
            const QString statusName = Text(name);
            DashboardDeviceErrorListModel* list = listOf(categoryOf(statusName));
            if (!list || value == 0)
                continue;
            list->errorList(statusName)->addEntry(Text(deviceId), 0, Text(device.name));
        }
    }
}

void DashboardViewModel::fillCameraLists()
{
    QVector<DashboardCameraListModel::Entry> disconnected;
    QVector<DashboardCameraListModel::Entry> connected;
    if (m_bridge && m_bridge->DB()) {
        QCoreServiceDatabase* cache = m_bridge->DB();
        const auto groups = cache->GetGroups();
        const auto mappings = cache->GetGroupMappings();
        const auto devices = cache->GetDevices();
        for (const auto& [deviceId, device] : devices) {
            for (const auto& [channelId, channel] : device.channels) {
                if (!channel.use)
                    continue;
                DashboardCameraListModel::Entry entry;
                const std::string key = deviceId + "_" + channelId;
                entry.key = Text(key);
                entry.objectType = 1;
                entry.objectName = Text(channel.name);
                entry.deviceId = Text(deviceId);
                const auto mapped = mappings.find(key);
                if (mapped != mappings.end())
                    entry.groupIds = GroupChain(mapped->second, groups);
                Corvane::Core::ChannelStatus status;
                const bool live = cache->FindChannelStatus(deviceId, channelId, status)
                    && (status.status == 2 || status.status == 4);
                (live ? connected : disconnected).append(entry);
            }
        }
    }
    m_disconnectedCameras.setEntries(std::move(disconnected));
    m_connectedCameras.setEntries(std::move(connected));
}

void DashboardViewModel::fillTrees()
{
    std::map<std::string, Corvane::Core::Group> groups;
    QVector<std::pair<QString, QString>> recorders;
    if (m_bridge && m_bridge->DB()) {
        groups = m_bridge->DB()->GetGroups();
        for (const auto& [id, device] : m_bridge->DB()->GetDevices())
            recorders.append({Text(id), Text(device.name)});
    }
    m_groupTree.setGroups(groups);
    m_deviceTree.setDevices(recorders);
}

void DashboardViewModel::emitCounts()
{
    emit recorderCountChanged();
    emit powerErrorCountChanged();
    emit diskErrorCountChanged();
    emit overloadErrorCountChanged();
    emit connectionErrorCountChanged();
    emit fanErrorCountChanged();
    emit recorderErrorCountChanged();
    emit disconnectedCameraCountChanged();
    emit connectedCameraCountChanged();
}
