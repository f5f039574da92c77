#pragma once

#include <BaseTreeModel.h>

#include <QCoreServiceEvent.h>
#include <Records/Device.h>
#include <Records/DeviceStatus.h>

#include <QMap>
#include <QModelIndex>
#include <QString>

class BaseTreeItemInfo;
class QCoreServiceManager;
class TreeItemModel;

// What the device picker and the device setup tree share: an invisible root,
// a device root (uuid: the null UUID text) with one node per device and one
// per channel below it, and a map from uuid to node. The two trees differ in
// the device's text, the channel's state and the events they follow.
class DeviceTreeSourceModel : public BaseTreeModel
{
    Q_OBJECT

public:
    static const QString emptyUuidString;

    DeviceTreeSourceModel(QCoreServiceManager* bridge, QObject* parent);
    ~DeviceTreeSourceModel() override;

    // The index of the node with this uuid; invalid when there is none.
    Q_INVOKABLE QModelIndex getModelIndex(QString guid) const;

    TreeItemModel* deviceRoot() const { return m_deviceRoot; }
    TreeItemModel* findItem(const QString& uuid) const { return m_nodes.value(uuid, nullptr); }

    // 1 (Normal) for a device status of 4 or 5, else 2 (Abnormal).
    static int deviceStateOf(int deviceStatus);
    // 1 (Normal) for a channel status of 2 or 4, else 2 (Abnormal).
    static int channelStateOf(int channelStatus);
    // A channel id read as a decimal number; false for anything else.
    static bool channelNumberOf(const std::string& channelId, int& number);

protected slots:
    void onCoreServiceEvent(const QCoreServiceEventPtr& event);

protected:
    virtual void handleEvent(const QCoreServiceEventPtr& event) = 0;
    virtual QString deviceText(const Corvane::Core::Device& device) const = 0;
    virtual int channelState(const Corvane::Core::DeviceChannel& channel,
                             const Corvane::Core::DeviceStatus& status) const = 0;
    // Whether a channel of the device gets a node; every channel by default.
    virtual bool listsChannel(const Corvane::Core::DeviceChannel& channel) const;

    BaseTreeItemInfo* makeInfo(const QString& uuid, int type, int status, const QString& name);
    // Adds a device node (and, when asked, its channel nodes) under the
    // device root, without announcing it: callers wrap it in a reset.
    TreeItemModel* addDevice(const Corvane::Core::Device& device, const Corvane::Core::DeviceStatus& status,
                             bool withChannels);
    // Rebuilds every device inside one model reset.
    void rebuild(bool allChannels);
    void setDeviceStatus(const std::string& deviceId, const Corvane::Core::DeviceStatus& status);
    void setChannelStatus(const std::string& deviceId, const std::string& channelId, int value);

    QCoreServiceManager* m_bridge = nullptr;
    TreeItemModel* m_deviceRoot = nullptr;
    QMap<QString, TreeItemModel*> m_nodes;
};
