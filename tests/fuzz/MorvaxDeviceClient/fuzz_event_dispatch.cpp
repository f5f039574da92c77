// Event-status deliveries come from the device: any text handed to either
// dispatcher must leave only well-formed events, never a crash. The first
// byte selects the dispatcher (bit 0) and whether the rest is handed over
// whole or line by line (bit 1), as the stream may group lines either way.
#include "EventStatusDispatcher.h"
#include "Events/DeviceEvents.h"
#include "SchemaBasedEventStatusDispatcher.h"

#include <spdlog/spdlog.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Corvane::Device;

namespace {

// The name=value dispatcher passes the device's own system ids through as
// text; only the JSON dispatcher turns its numbers into one-based ids.
bool g_numericSystemIds = false;

bool IsDecimal(const std::string& text)
{
    if (text.empty())
        return false;
    std::size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

void CheckEvent(const std::shared_ptr<DeviceEventBase>& event)
{
    if (!event || event->deviceID != "uuid" || event->serviceUtcTimeMsec != 42)
        std::abort();
    if (auto* alarm = dynamic_cast<DeviceAlarmEvent*>(event.get())) {
        if (alarm->type.empty() || (!alarm->channelID.empty() && !IsDecimal(alarm->channelID)))
            std::abort();
        const auto systemId = alarm->sourceParameters.find("SystemID");
        if (g_numericSystemIds && alarm->isDevice && systemId != alarm->sourceParameters.end() && !IsDecimal(systemId->second))
            std::abort();
    } else if (!dynamic_cast<AlarmOutputStatusEvent*>(event.get())) {
        std::abort();
    }
}

void Wire(IEventStatusDispatcher& dispatcher)
{
    dispatcher.SetDeviceIdSource([] { return std::string("uuid"); });
    dispatcher.SetClock([] { return int64_t{42}; });
    dispatcher.SetEventHandler(CheckEvent);
    dispatcher.SetLatestStatusHandler([](const std::shared_ptr<DeviceEventBase>& event) {
        auto* latest = dynamic_cast<DeviceLatestStatusEvent*>(event.get());
        if (!latest || latest->eventName.empty() || latest->serviceUtcTimeMsec != 0)
            std::abort();
    });
    dispatcher.SetChangedConfigUriHandler([](const std::string&) {});
    dispatcher.SetAlarmOutputStatusHandler([](const std::string&, bool) {});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        spdlog::set_level(spdlog::level::off);
        return true;
    }();
    (void)quiet;
    if (size < 1)
        return 0;
    const uint8_t selector = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    std::unique_ptr<IEventStatusDispatcher> dispatcher;
    g_numericSystemIds = (selector & 1) != 0;
    if (selector & 1)
        dispatcher = std::make_unique<SchemaBasedEventStatusDispatcher>("[fuzz] ");
    else
        dispatcher = std::make_unique<EventStatusDispatcher>("[fuzz] ");
    Wire(*dispatcher);

    if (selector & 2) {
        std::size_t begin = 0;
        while (begin < text.size()) {
            std::size_t end = text.find('\n', begin);
            end = end == std::string::npos ? text.size() : end + 1;
            dispatcher->Dispatch(text.substr(begin, end - begin));
            begin = end;
        }
    } else {
        dispatcher->Dispatch(text);
    }
    // Time texts of any shape convert without trouble.
    (void)IEventStatusDispatcher::ParseDeviceTime(text);
    if (!IsDecimal(IEventStatusDispatcher::ToOneBasedChannel(text)))
        std::abort();
    return 0;
}
