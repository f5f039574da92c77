#pragma once

// eventsources.cgi views read at connect: the device's alarm inputs and the
// channels that take a network alarm input.

#include "cgis/BaseCommand.h"
#include "cgis/IniParser.h"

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

} // namespace Corvane::Device
