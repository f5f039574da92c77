#include "cgis/SystemDateCgi.h"

#include "Log.h"
#include "cgis/NameValueText.h"

#include <boost/date_time/local_time/local_time.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include <stdexcept>

namespace Corvane::Device {
namespace {

namespace lt = boost::local_time;
namespace pt = boost::posix_time;

pt::ptime ReadUtcTime(const std::string& text)
{
    const std::size_t blank = text.find(' ');
    if (blank == std::string::npos)
        throw std::invalid_argument("UTC time without a time of day");
    const boost::gregorian::date day = boost::gregorian::from_simple_string(text.substr(0, blank));
    const pt::time_duration clock = pt::duration_from_string(text.substr(blank + 1));
    const pt::ptime time(day, clock);
    if (time.is_special())
        throw std::invalid_argument("UTC time is not a date");
    return time;
}

} // namespace

SystemDateView::SystemDateView(std::string logPrefix, std::shared_ptr<ResponseBase> response,
                               bool parseOnHttpError, bool postOnParseError)
    : BaseCommand(static_cast<IniParser*>(this), std::move(logPrefix), std::move(response),
                  parseOnHttpError, postOnParseError)
{
}
SystemDateView::~SystemDateView() = default;

std::string SystemDateView::RequestUri()
{
    return "/vlk-cgi/system.cgi?msubmenu=date&action=view";
}

std::shared_ptr<ResponseBase> SystemDateView::ProcessPost()
{
    return nullptr;
}

bool SystemDateView::parseIni(const NameValueText& table)
{
    m_result.localTime = table.getString("LocalTime");
    m_result.utcTime = table.getString("UTCTime");
    m_result.posixTimeZone = table.getString("POSIXTimeZone");
    m_result.dstEnable = table.getBool("DSTEnable", false);
    ApplyTimeZone(m_result, m_logPrefix);
    return true;
}

void SystemDateView::ApplyTimeZone(Core::DeviceDateInfo& info, const std::string& logPrefix)
{
    const pt::ptime utc = ReadUtcTime(info.utcTime);
    // Boost's reader reports most malformed rules by exceptions of its own,
    // all derived from std::exception.
    const lt::posix_time_zone zone(info.posixTimeZone);

    const pt::time_duration base = zone.base_utc_offset();
    // No zone on earth is a day or more away from UTC; a larger offset is a
    // garbled rule, not a place.
    if (base.is_special() || base.total_seconds() <= -24 * 3600 || base.total_seconds() >= 24 * 3600)
        throw std::invalid_argument("time zone offset out of range");
    info.utcOffsetMinutes = base.total_seconds() / 60;

    std::string startText = "-";
    std::string endText = "-";
    if (info.dstEnable && zone.has_dst()) {
        const int year = utc.date().year();
        const pt::ptime start = zone.dst_local_start_time(year);
        const pt::ptime end = zone.dst_local_end_time(year);
        if (!start.is_special() && !end.is_special()) {
            info.dstStartMonth = start.date().month();
            info.dstStartDay = start.date().day();
            info.dstStartHour = start.time_of_day().hours();
            info.dstStartMinute = start.time_of_day().minutes();
            info.dstEndMonth = end.date().month();
            info.dstEndDay = end.date().day();
            info.dstEndHour = end.time_of_day().hours();
            info.dstEndMinute = end.time_of_day().minutes();
            startText = pt::to_simple_string(start);
            endText = pt::to_simple_string(end);
        }
    }
    CLOG_INFO(logPrefix.c_str(), "[Timezone] offset H:{} M:{} {} {} ", info.utcOffsetMinutes / 60,
              info.utcOffsetMinutes % 60, startText, endText);
}

} // namespace Corvane::Device
