#include "DeviceFirmwareUpgradeEvent.h"

#include "DeviceObjectComposer.h"
#include "Log.h"
#include "MorvaxDeviceClientImpl.h"

#include <chrono>

namespace Corvane::Device {

std::shared_ptr<DeviceAlarmEvent> MakeFirmwareUpgradeEvent(const std::string& deviceID, int64_t nowMsec)
{
    auto event = std::make_shared<DeviceAlarmEvent>();
    event->serviceUtcTimeMsec = nowMsec;
    event->deviceUtcTimeMsec = 0;
    event->type = FirmwareUpgradeEventType;
    event->isDevice = true;
    event->isChannel = false;
    event->deviceID = deviceID;
    event->data = true;
    return event;
}

void MorvaxDeviceClientImpl::NotifyFirmwareUpgradeEvent()
{
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    // Like the device's own alarms: the model's id once the device is
    // composed, the client's before.
    const std::string& modelId = m_objectComposer->device().deviceID;
    auto event = MakeFirmwareUpgradeEvent(modelId.empty() ? m_deviceUUID : modelId, now);
    CLOG_DEBUG(m_logPrefix.c_str(), "DeviceAlarm : {}", event->ToString());
    notifyDeviceEvent(event);
}

} // namespace Corvane::Device
