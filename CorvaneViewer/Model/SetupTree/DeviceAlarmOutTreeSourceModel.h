#pragma once

#include "DeviceAlarmTreeSourceModel.h"

// The alarm output picker of the event rule editor: each device's alarm
// outputs, a beep output marked " (Beep)".
class DeviceAlarmOutTreeSourceModel : public DeviceAlarmTreeSourceModel
{
    Q_OBJECT

public:
    explicit DeviceAlarmOutTreeSourceModel(QObject* parent = nullptr);
    explicit DeviceAlarmOutTreeSourceModel(QCoreServiceManager* bridge, QObject* parent = nullptr);

    Q_INVOKABLE void readAlarmOut();

protected:
    bool isSelectable(int itemType) const override;
    void rebuild() override;
    void addAlarmItems(TreeItemModel* deviceNode, const Corvane::Core::Device& device) override;
};
