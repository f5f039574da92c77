#pragma once

#include "DeviceAlarmTreeSourceModel.h"

// The device picker of the event rule editor's device system triggers (fan,
// power, storage, connection ...): a flat list of the cached devices, each
// model(host), Abnormal unless connected.
class DeviceEventTreeSourceModel : public DeviceAlarmTreeSourceModel
{
    Q_OBJECT

public:
    explicit DeviceEventTreeSourceModel(QObject* parent = nullptr);
    explicit DeviceEventTreeSourceModel(QCoreServiceManager* bridge, QObject* parent = nullptr);

    Q_INVOKABLE void readDevice();

protected:
    bool isSelectable(int itemType) const override;
    void rebuild() override;
    void addAlarmItems(TreeItemModel* deviceNode, const Corvane::Core::Device& device) override;
};
