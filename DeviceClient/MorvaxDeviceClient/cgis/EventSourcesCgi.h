#pragma once

// eventsources.cgi views read at connect: the device's alarm inputs and the
// channels that take a network alarm input; and the auto tracking of a PTZ
// channel (read, switch, lock onto a point).

#include "cgis/BaseCommand.h"
#include "cgis/ChannelControlCommand.h"
#include "cgis/IniParser.h"

#include <Requests/DevicePtzRequests.h>
#include <RequestBase.h>

#include <cstdint>
#include <map>
#include <string>

namespace Corvane::Device {

struct AlarmInputEntry {
    bool enable = false;
    std::string state;
};
using AlarmInputMap = std::map<std::int32_t, AlarmInputEntry>;
// channel index -> enable
using NetworkAlarmInputMap = std::map<std::int32_t, bool>;

class EventSourcesAlarmInputView : public BaseCommand, public IniParser
{
public:
    EventSourcesAlarmInputView(std::string logPrefix, std::shared_ptr<ResponseBase> response,
                               bool parseOnHttpError = true, bool postOnParseError = true);
    ~EventSourcesAlarmInputView() override;

    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseIni(const NameValueText& table) override;

    const AlarmInputMap& result() const { return m_result; }

private:
    AlarmInputMap m_result;
};

class EventSourcesNetworkAlarmInputView : public BaseCommand, public IniParser
{
public:
    EventSourcesNetworkAlarmInputView(std::string logPrefix, std::shared_ptr<ResponseBase> response,
                                      bool parseOnHttpError = true, bool postOnParseError = true);
    ~EventSourcesNetworkAlarmInputView() override;

    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseIni(const NameValueText& table) override;

    const NetworkAlarmInputMap& result() const { return m_result; }

private:
    NetworkAlarmInputMap m_result;
};

// Reads Channel.<n>.Enable for every channel of the reply and answers the
// requested channel's flag; InvalidRequest when the reply has none for it
// (the channel text must match exactly: "01" is not "1").
class EventsourcesAutoTrackingView : public BaseCommand, public IniParser
{
public:
    EventsourcesAutoTrackingView(std::string logPrefix, std::shared_ptr<const ChannelRequestBase> request);
    ~EventsourcesAutoTrackingView() override;

    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseIni(const NameValueText& table) override;

private:
    std::shared_ptr<const ChannelRequestBase> m_request;
    std::map<std::string, bool> m_enableByChannel; // channel text counted from 1 -> Enable
};

class EventsourcesAutoTrackingSet : public ChannelControlCommand<DeviceSetAutoTrackingRequest>
{
public:
    using ChannelControlCommand::ChannelControlCommand;
    std::string RequestUri() override;
};

class EventsourcesAutoTrackingTargetLockCoordinateControl
    : public ChannelControlCommand<DeviceSetTargetLockCoordinateRequest>
{
public:
    using ChannelControlCommand::ChannelControlCommand;
    std::string RequestUri() override;
};

} // namespace Corvane::Device
