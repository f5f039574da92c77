#pragma once

#include "DeviceTreeSourceModel.h"

// The device tree of the setup window's device list page: every device with
// all its channels. It follows the core's events item by item (statuses in
// place, devices added and removed) and asks the page to expand every node
// after each structural change.
class DeviceListTreeSourceModel : public DeviceTreeSourceModel
{
    Q_OBJECT

public:
    explicit DeviceListTreeSourceModel(QObject* parent = nullptr);
    explicit DeviceListTreeSourceModel(QCoreServiceManager* bridge, QObject* parent = nullptr);

    Q_INVOKABLE void readDevices();

    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void expand();

protected:
    void handleEvent(const QCoreServiceEventPtr& event) override;
    QString deviceText(const Corvane::Core::Device& device) const override;
    int channelState(const Corvane::Core::DeviceChannel& channel,
                     const Corvane::Core::DeviceStatus& status) const override;

private:
    void addDeviceEvent(const QCoreServiceEventPtr& event);
    void removeDevicesEvent(const QCoreServiceEventPtr& event);
};
