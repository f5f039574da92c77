#pragma once

#include <Events/EventBase.h>
#include <Interfaces/IDeviceClient.h>

#include <string>
#include <utility>

namespace Corvane::Device {

// Common base of the device clients: the device operations stay pure, the
// lifecycle operations have harmless defaults so that a client without
// sessions (the null device) needs to override nothing but the operations.
class BaseDeviceClient : public IDeviceClient
{
public:
    explicit BaseDeviceClient(std::string deviceUUID, int intValue = 0)
        : deviceUUID(std::move(deviceUUID))
        , m_intValue(intValue)
    {
    }

    ~BaseDeviceClient() override = default;

    BaseDeviceClient(const BaseDeviceClient&) = delete;
    BaseDeviceClient& operator=(const BaseDeviceClient&) = delete;

    // True once the client has nothing left running; a client without
    // sessions is always released.
    virtual bool IsReleased() const { return true; }
    virtual void Release() {}
    virtual void SetDeviceEventHandler(DeviceEventHandler handler) { (void)handler; }
    virtual void SetDeviceLatestStatusEventHandler(DeviceEventHandler handler) { (void)handler; }
    virtual int GetIntValue() const { return m_intValue; }
    virtual const std::string& GetDeviceUUID() const { return deviceUUID; }
    virtual bool GetBoolValue() const { return false; }

protected:
    const std::string deviceUUID;

private:
    const int m_intValue; // reserved; 0 for every client
};

} // namespace Corvane::Device
