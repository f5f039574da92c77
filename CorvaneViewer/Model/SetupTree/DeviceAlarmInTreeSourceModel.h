#pragma once

#include "DeviceAlarmTreeSourceModel.h"

// The alarm input picker of the event rule editor: each device's alarm
// inputs, or, in network mode, the alarm inputs of each device's channels.
class DeviceAlarmInTreeSourceModel : public DeviceAlarmTreeSourceModel
{
    Q_OBJECT

public:
    explicit DeviceAlarmInTreeSourceModel(QObject* parent = nullptr);
    explicit DeviceAlarmInTreeSourceModel(QCoreServiceManager* bridge, QObject* parent = nullptr);

    Q_INVOKABLE void readAlarmIn(bool isNetworkAlarmIn);
    Q_INVOKABLE void readAlarmIn();

    bool isNetworkAlarmIn() const { return m_isNetworkAlarmIn; }

protected:
    bool isSelectable(int itemType) const override;
    void rebuild() override;
    void addAlarmItems(TreeItemModel* deviceNode, const Corvane::Core::Device& device) override;

private:
    bool m_isNetworkAlarmIn = false;
};
