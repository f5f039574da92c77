#pragma once

// io.cgi: the alarm-output view read at connect, and the switch of one
// alarm output (relay).

#include "cgis/BaseCommand.h"
#include "cgis/IniParser.h"

#include <Requests/DeviceMaintenanceRequests.h>

#include <cstdint>
#include <map>
#include <string>

namespace Corvane::Device {

struct AlarmOutputEntry {
    std::string type; // "Alarmout" for a plain alarm output
    std::string idleState;
};
using AlarmOutputMap = std::map<std::int32_t, AlarmOutputEntry>;

class IoAlarmOutputView : public BaseCommand, public IniParser
{
public:
    IoAlarmOutputView(std::string logPrefix, std::shared_ptr<ResponseBase> response,
                      bool parseOnHttpError = true, bool postOnParseError = true);
    ~IoAlarmOutputView() override;

    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseIni(const NameValueText& table) override;

    const AlarmOutputMap& result() const { return m_result; }

private:
    AlarmOutputMap m_result;
};

// Switches one output on or off; the reply carries nothing to read.
class IoAlarmOutputControl : public BaseCommand
{
public:
    IoAlarmOutputControl(std::string logPrefix, std::shared_ptr<DeviceSetAlarmOutputRequest> request);
    ~IoAlarmOutputControl() override;

    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;

private:
    std::shared_ptr<DeviceSetAlarmOutputRequest> m_request;
};

} // namespace Corvane::Device
