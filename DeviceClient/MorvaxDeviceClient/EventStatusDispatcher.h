#pragma once

// Dispatcher for event-status streams of name=value lines, such as
//   Timestamp=2024-03-05T10:20:30Z
//   Channel.0.MotionDetection=True
//   SystemEvent.HDDFail.0=True
//   AlarmOutput.2=False
// Channels arrive counted from 0 and events carry them 1-based; alarm-input
// and system indices ("SystemID") are passed on as the device numbers them.

#include "IEventStatusDispatcher.h"

#include <memory>
#include <map>
#include <set>
#include <string>

namespace Corvane::Device {

class EventStatusDispatcher : public IEventStatusDispatcher
{
public:
    explicit EventStatusDispatcher(std::string logPrefix);
    ~EventStatusDispatcher() override;

    void Dispatch(const std::string& part) override;

    // Bound on the per-stream sets of names below, so that a device sending
    // ever new channel texts cannot grow them without limit.
    static constexpr std::size_t MaxTrackedNames = 4096;

private:
    void DispatchEventName(int64_t deviceTime, const std::string& fullName, bool state);
    std::shared_ptr<DeviceEventBase> MakeDeviceEvent(const std::string& eventName, int64_t deviceTime, bool isDevice,
                                                     bool isChannel, const std::string& channel,
                                                     const std::string& outputId,
                                                     const std::map<std::string, std::string>& sourceParameters,
                                                     bool state);
    void SendLatestStatus(const std::string& eventName, int64_t deviceTime, bool state);
    // Start/End events: whether a false state of fullName is reported.
    bool PassEndState(const std::string& fullName);

    // Names whose first false state has arrived without a start before it.
    std::set<std::string> m_firstEndSeen;
    // Names whose true state has arrived: their false state always ends them.
    std::set<std::string> m_startSeen;
};

} // namespace Corvane::Device
