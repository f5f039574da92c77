#pragma once

#include <string>
#include <tuple>

namespace Corvane::Core {

// One source or target of an event rule: a service, device, channel or
// alarm. In an alarm-output action deviceID and alarmID name a device's
// output; in an e-mail action deviceID carries the id of the user to mail.
struct EventRuleItemRecord
{
    bool isService = false;
    bool isDevice = false;
    bool isChannel = false;
    bool isAlarm = false;
    std::string serviceID;
    std::string deviceID;
    std::string channelID;
    std::string alarmID;
};

// Item sets (std::set<EventRuleItemRecord>) iterate the greatest id tuple
// first: stored rules, the rule editor and the rule engine all rely on that
// order, and two items with the same four ids are one item whatever their
// flags.
inline bool operator<(const EventRuleItemRecord& a, const EventRuleItemRecord& b)
{
    return std::tie(b.serviceID, b.deviceID, b.channelID, b.alarmID)
           < std::tie(a.serviceID, a.deviceID, a.channelID, a.alarmID);
}

} // namespace Corvane::Core
