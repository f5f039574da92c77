#pragma once

#include "SelectionTreeSourceModel.h"

#include <QCoreServiceEvent.h>
#include <Records/Device.h>
#include <Records/DeviceStatus.h>

class QCoreServiceManager;

// What the alarm input and alarm output pickers share: one node per cached
// device (model(host), Abnormal unless connected) with the device's alarm
// nodes below, rebuilt from the cache on device events.
class DeviceAlarmTreeSourceModel : public SelectionTreeSourceModel
{
    Q_OBJECT

public:
    DeviceAlarmTreeSourceModel(QCoreServiceManager* bridge, QObject* parent);

protected slots:
    void onCoreServiceEventTriggered(const QCoreServiceEventPtr& event);

protected:
    virtual void rebuild() = 0;
    virtual void addAlarmItems(TreeItemModel* deviceNode, const Corvane::Core::Device& device) = 0;
    // Rebuilds every device inside one model reset.
    void readDevices(const char* className);

    QCoreServiceManager* m_bridge = nullptr;
};
