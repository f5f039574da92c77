/*
 * Turns what a dispatcher sends out into lines of text. Attach fixes the device id and the clock
 * and registers four handlers that all append to lines, so calls to different handlers stay in
 * their true order. The two event handlers first pass the event to Check, which collects broken
 * rules in problems, and then to Describe, whose text the expected tables spell out.
 */
#pragma once

// Wires a dispatcher's handlers to a list of one-line texts, so a test can
// compare everything that left the dispatcher, in order, with a table.

#include "Events/DeviceEvents.h"
#include "IEventStatusDispatcher.h"

#include <spdlog/spdlog.h>

#include <string>
#include <vector>

namespace EventStatusTest {

constexpr int64_t FixedNow = 1700000000000;

// Tests compare whole lines, so the exact text matters: an alarm on input 1 reads
// "DeviceAlarmEvent(4) AlarmInput device src:SystemID=1 data=1". A type that matches none of the
// casts gives just its name and id.
inline std::string Describe(const Corvane::Device::DeviceEventBase& base)
{
    using namespace Corvane::Device;
    std::string text = base.EventTypeName() + "(" + std::to_string(base.EventTypeId()) + ")";
    if (const auto* e = dynamic_cast<const DeviceAlarmEvent*>(&base)) {
        text += " " + e->type + (e->isDevice ? " device" : "") + (e->isChannel ? " channel" : "");
        if (!e->channelID.empty())
            text += " ch=" + e->channelID;
        for (const auto& [k, v] : e->sourceParameters)
            text += " src:" + k + "=" + v;
        for (const auto& [k, v] : e->dataParameters)
            text += " data:" + k + "=" + v;
        text += std::string(" data=") + (e->data ? "1" : "0");
    } else if (const auto* e = dynamic_cast<const AlarmOutputStatusEvent*>(&base)) {
        text += " out=" + e->deviceOutputID + " status=" + (e->status ? "1" : "0");
    } else if (const auto* e = dynamic_cast<const DeviceLatestStatusEvent*>(&base)) {
        text += " " + e->eventName + " status=" + (e->status ? "1" : "0");
    }
    // Zero stands for no device time, so such an event gets no " t=" part.
    if (base.deviceUtcTimeMsec != 0)
        text += " t=" + std::to_string(base.deviceUtcTimeMsec);
    return text;
}

struct Recorder {
    std::vector<std::string> lines;
    std::vector<std::string> problems; // fields that must hold for every event

    // The handlers capture this, so the recorder must be neither moved nor destroyed while the
    // dispatcher may still call them.
    void Attach(Corvane::Device::IEventStatusDispatcher& d)
    {
        using namespace Corvane::Device;
        d.SetDeviceIdSource([] { return std::string("uuid-1"); });
        d.SetClock([] { return FixedNow; });
        d.SetEventHandler([this](const std::shared_ptr<DeviceEventBase>& e) {
            Check(*e, e->EventTypeId() != 8);
            lines.push_back(Describe(*e));
        });
        d.SetLatestStatusHandler([this](const std::shared_ptr<DeviceEventBase>& e) {
            Check(*e, e->EventTypeId() == 8);
            lines.push_back(Describe(*e));
        });
        d.SetChangedConfigUriHandler([this](const std::string& uri) { lines.push_back("config " + uri); });
        d.SetAlarmOutputStatusHandler([this](const std::string& id, bool state) {
            lines.push_back("output " + id + (state ? " on" : " off"));
        });
    }

    // Adds to problems instead of asserting, so one event can report several broken rules and the
    // owner of the recorder decides when to fail.
    void Check(const Corvane::Device::DeviceEventBase& e, bool rightHandler)
    {
        const bool latest = e.EventTypeId() == 8;
        if (!rightHandler)
            problems.push_back("wrong handler: " + Describe(e));
        if (e.deviceID != "uuid-1" || !e.IsDeviceEvent() || !e.serviceID.empty())
            problems.push_back("identity: " + Describe(e));
        // Latest-status events carry no service time; the others carry "now".
        if (e.serviceUtcTimeMsec != (latest ? 0 : FixedNow))
            problems.push_back("service time: " + Describe(e));
    }
};

// Quiets the expected warnings of malformed input for the life of a test.
struct QuietLog {
    // The level is global to spdlog, so loggers outside the test fall silent too until the
    // destructor puts it back.
    QuietLog() : m_level(spdlog::get_level()) { spdlog::set_level(spdlog::level::critical); }
    ~QuietLog() { spdlog::set_level(m_level); }
    spdlog::level::level_enum m_level;
};

} // namespace EventStatusTest
