#pragma once

// The first event after the event service of a login started: the whole
// object model the user may see. Every map is ordered by the record's id
// text unless said otherwise.

#include "Events/EventBase.h"
#include "Records/Device.h"
#include "Records/DeviceStatus.h"
#include "Records/EventEmail.h"
#include "Records/EventRule.h"
#include "Records/EventSchedule.h"
#include "Records/Group.h"
#include "Records/Layout.h"
#include "Records/LdapSetting.h"
#include "Records/SequenceLayout.h"
#include "Records/Statistics.h"
#include "Records/User.h"
#include "Records/UserGroup.h"
#include "Records/Webpage.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Corvane::Core {

struct FullInfoEvent : EventBase {
    std::string EventTypeName() const override { return "FullInfoEvent"; }
    int EventTypeId() const override { return 10001; }

    std::map<std::string, UserGroup> userGroups;
    std::map<std::string, User> users;
    std::map<std::string, Group> groups;
    std::map<std::string, std::string> groupMappings; // "deviceID_channelID" -> group id
    std::map<std::string, Layout> layouts;
    std::map<std::string, SequenceLayout> sequenceLayouts;
    std::map<std::string, Webpage> webpages;
    std::map<std::string, Device> devices;
    std::map<std::string, DeviceStatus> devicesStatus;
    std::map<std::string, EventRule> eventRules;
    std::map<std::string, EventSchedule> eventSchedules;
    std::shared_ptr<EventEmail> eventEmail; // null when none is stored
    LdapSetting ldapSetting;
    Statistics statistics;
    // device id -> latest status name -> value
    std::map<std::string, std::map<std::string, std::uint8_t>> devicesLatestStatus;
};

} // namespace Corvane::Core
