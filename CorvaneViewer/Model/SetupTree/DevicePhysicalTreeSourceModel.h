#pragma once

#include "DeviceTreeSourceModel.h"

// The tree of registered devices and their channels from which the user
// group editor and the event rule editor pick cameras. It rebuilds itself
// whenever devices come, go or change; statuses are refreshed on request.
// Only channels in use are listed: a recorder reports every input it has,
// and the unused ones carry no name (blank rows that sort above the cameras
// the user knows and push them out of sight).
class DevicePhysicalTreeSourceModel : public DeviceTreeSourceModel
{
    Q_OBJECT

public:
    explicit DevicePhysicalTreeSourceModel(QObject* parent = nullptr);
    explicit DevicePhysicalTreeSourceModel(QCoreServiceManager* bridge, QObject* parent = nullptr);

    // With `all` false only devices that are connected (status 4 or 5) get
    // their channels.
    Q_INVOKABLE void readDevices(bool all);
    Q_INVOKABLE void readDevices();
    Q_INVOKABLE void updateChannelStatus();

    Qt::ItemFlags flags(const QModelIndex& index) const override;

protected:
    void handleEvent(const QCoreServiceEventPtr& event) override;
    QString deviceText(const Corvane::Core::Device& device) const override;
    int channelState(const Corvane::Core::DeviceChannel& channel,
                     const Corvane::Core::DeviceStatus& status) const override;
    bool listsChannel(const Corvane::Core::DeviceChannel& channel) const override;
};
