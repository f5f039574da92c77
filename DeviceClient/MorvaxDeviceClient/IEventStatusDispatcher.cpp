/*
 * Gives the event-status dispatchers their common tools: a filter for event names, conversion of
 * device times and channel numbers, log shortening, and guarded calls to the client's handlers.
 * The name sets are filled in the constructor and never change, so the filter depends on nothing
 * but the name. Parsing helpers move a shared position through the text and stop at the first
 * mismatch. Malformed input gives a neutral value, time 0 or channel 1, and not an error.
 */
#include "IEventStatusDispatcher.h"

#include "cgis/NameValueText.h"

#include <chrono>
#include <cstring>

namespace Corvane::Device {
namespace {

// Three names are accepted both bare and with the prefix, such as "LowFps" and
// "SystemEvent.LowFps". The others need the prefix: "SystemEvent.FanError" is in the set,
// "FanError" is not.
std::set<std::string> SupportedSystemEvents()
{
    static const char* const names[] = {
        "FanError", "CPUFanError", "FrameFanError", "LeftFanError", "RightFanError", "DualSMPSFail",
        "RecordingError", "RecordFiltering", "CpuOverload", "NetTxTrafficOverflow", "NetCamTrafficOverFlow",
        "VPUError", "MemoryError", "HDDFull", "SDFull", "NASFull", "HDDNone", "HDDFail", "SDFail", "NASFail",
        "HDDError", "RAIDDegrade", "RAIDRebuildStart", "RAIDFail", "iSCSIDisconnect", "NASDisconnect", "LowFps",
        "NewFWAvailable",
    };
    std::set<std::string> set = {"SDFull", "SDFail", "LowFps"};
    for (const char* name : names)
        set.insert(std::string("SystemEvent.") + name);
    return set;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    // compare() limits the range to the text's length, so a text shorter than the prefix is simply
    // unequal.
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// 1 to maxDigits decimal digits at pos.
bool ReadNumber(const std::string& text, std::size_t& pos, int maxDigits, int& value)
{
    value = 0;
    int digits = 0;
    // Stops at maxDigits and leaves further digits in place. A five-digit year therefore fails at
    // the dash expected next, while a one-digit month such as "5" is accepted.
    while (pos < text.size() && IsDigit(text[pos]) && digits < maxDigits) {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++digits;
    }
    return digits > 0;
}

bool Expect(const std::string& text, std::size_t& pos, char c)
{
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1 to 12, or the index leaves the table. ParseDeviceTime tests the month before
    // it calls this.
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d)
{
    // January and February count as the end of the previous year, which puts the leap day last.
    // For 2000-03-01, era is 5 and yoe, doy and doe are 0, giving 5 * 146097 - 719468 = 11017
    // days.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

} // namespace

IEventStatusDispatcher::IEventStatusDispatcher(std::string logPrefix)
    : m_supportedSystemEvents(SupportedSystemEvents())
    , m_unsupportedEvents({"RecordingStatus", "PriorityRecordingStatus", "UserInput", "NetworkCameraConnect",
                           "AMDStart", "USBWIFIConnect", "AlarmOutput", "POS"})
    , m_logPrefix(std::move(logPrefix))
{
}

IEventStatusDispatcher::~IEventStatusDispatcher()
{
    // The handlers hold the device client; let go of it first.
    m_eventHandler = nullptr;
    m_changedConfigUriHandler = nullptr;
    m_deviceIdSource = nullptr;
}

bool IEventStatusDispatcher::IsSupportedEvent(const std::string& name) const
{
    // The prefix only selects the stricter rule, and the lookup then needs the exact name.
    // "SDFullX" is refused, whereas an unknown name without such a prefix is accepted.
    if (StartsWith(name, "SystemEvent") || StartsWith(name, "SDFull") || StartsWith(name, "SDFail")
        || StartsWith(name, "LowFps"))
        return m_supportedSystemEvents.count(name) != 0;
    return m_unsupportedEvents.count(name) == 0;
}

int64_t IEventStatusDispatcher::ParseDeviceTime(const std::string& text)
{
    std::size_t pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    const bool read = ReadNumber(text, pos, 4, year) && Expect(text, pos, '-') && ReadNumber(text, pos, 2, month)
                      && Expect(text, pos, '-') && ReadNumber(text, pos, 2, day) && Expect(text, pos, 'T')
                      && ReadNumber(text, pos, 2, hour) && Expect(text, pos, ':') && ReadNumber(text, pos, 2, minute)
                      && Expect(text, pos, ':') && ReadNumber(text, pos, 2, second);
    // The order matters: the month is known to be valid before DaysInMonth uses it. Second 60 is
    // allowed for leap seconds and yields the same value as second 0 of the next minute.
    if (!read || year < 1400 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23
        || minute > 59 || second > 60)
        return 0;
    const int64_t seconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    // Device quirk: the digits of an event time are always UTC. What
    // follows the seconds (fractions, "Z", or an offset such as "+09:00",
    // which names the device's zone setting rather than the digits' zone)
    // is ignored; applying the offset would shift a UTC time by it.
    return seconds * 1000;
}

std::string IEventStatusDispatcher::ToOneBasedChannel(const std::string& text)
{
    int channel = 0;
    tryStoi(text, channel, 0);
    // Widened before the addition, so the largest int does not overflow.
    return std::to_string(static_cast<int64_t>(channel) + 1);
}

int64_t IEventStatusDispatcher::SystemClockMsec()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Works on bytes, so a UTF-8 character outside ASCII shows as several dots. With the default
// limit, a 300-byte text gives 256 characters followed by "... (300 bytes)".
std::string IEventStatusDispatcher::LogSnippet(const std::string& text, std::size_t maxBytes)
{
    const std::size_t n = text.size() < maxBytes ? text.size() : maxBytes;
    std::string out;
    out.reserve(n + 24);
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        out.push_back(c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '.');
    }
    if (n < text.size())
        out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

void IEventStatusDispatcher::NotifyEvent(const std::shared_ptr<DeviceEventBase>& event) const
{
    if (m_eventHandler)
        m_eventHandler(event);
}

void IEventStatusDispatcher::NotifyLatestStatus(const std::shared_ptr<DeviceEventBase>& event) const
{
    if (m_latestStatusHandler)
        m_latestStatusHandler(event);
}

void IEventStatusDispatcher::NotifyChangedConfigUri(const std::string& uri) const
{
    if (m_changedConfigUriHandler)
        m_changedConfigUriHandler(uri);
}

void IEventStatusDispatcher::NotifyAlarmOutputStatus(const std::string& outputId, bool state) const
{
    if (m_alarmOutputStatusHandler)
        m_alarmOutputStatusHandler(outputId, state);
}

} // namespace Corvane::Device
