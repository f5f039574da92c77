#include "cgis/SystemDateCgi.h"

#include "Log.h"
#include "cgis/NameValueText.h"

#include <boost/date_time/local_time/local_time.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include <cstddef>
#include <stdexcept>
#include <string>

namespace Corvane::Device {
namespace {

namespace lt = boost::local_time;
namespace pt = boost::posix_time;

// Boost's date, duration and zone readers convert each number with
// lexical_cast, whose unsigned short conversion overflows a signed int on
// characters below '0' (and on bytes above 0x7F); a device's text therefore
// reaches them only when it has the shape they read, digit runs of a
// length a date, a time or a zone rule can have.
class Scanner
{
public:
    explicit Scanner(const std::string& text)
        : m_text(text)
    {
    }
    bool atEnd() const { return m_at == m_text.size(); }
    bool take(char c)
    {
        if (atEnd() || m_text[m_at] != c)
            return false;
        ++m_at;
        return true;
    }
    bool takeSign() { return take('+') || take('-'); }
    bool digits(std::size_t least, std::size_t most)
    {
        std::size_t count = 0;
        while (!atEnd() && count < most && IsDigit(m_text[m_at])) {
            ++m_at;
            ++count;
        }
        return count >= least && (atEnd() || !IsDigit(m_text[m_at]));
    }
    bool letters()
    {
        const std::size_t from = m_at;
        while (!atEnd() && IsLetter(m_text[m_at]))
            ++m_at;
        return m_at > from;
    }
    // [+-]h[h..][:mm[:ss]]
    bool clock(std::size_t hourDigits)
    {
        takeSign();
        if (!digits(1, hourDigits))
            return false;
        for (int part = 0; part < 2 && take(':'); ++part) {
            if (!digits(1, 2))
                return false;
        }
        return true;
    }
    // Mm.w.d, Jn or n, then an optional /time.
    bool rule()
    {
        if (take('M')) {
            if (!digits(1, 2) || !take('.') || !digits(1, 1) || !take('.') || !digits(1, 1))
                return false;
        } else {
            take('J');
            if (!digits(1, 3))
                return false;
        }
        return !take('/') || clock(3);
    }

private:
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    static bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

    const std::string& m_text;
    std::size_t m_at = 0;
};

// "YYYY-MM-DD hh:mm:ss[.fraction]".
bool IsUtcTimeText(const std::string& text)
{
    Scanner in(text);
    return in.digits(1, 4) && in.take('-') && in.digits(1, 2) && in.take('-') && in.digits(1, 2) && in.take(' ')
           && in.digits(1, 2) && in.take(':') && in.digits(1, 2) && in.take(':') && in.digits(1, 2)
           && (!in.take('.') || in.digits(1, 9)) && in.atEnd();
}

// std offset [dst [offset] [,rule,rule]], names of letters only.
bool IsPosixZoneText(const std::string& text)
{
    Scanner in(text);
    if (!in.letters() || !in.clock(2))
        return false;
    if (in.atEnd())
        return true;
    if (!in.letters())
        return false;
    if (!in.atEnd() && !in.take(',') && (!in.clock(2) || (!in.atEnd() && !in.take(','))))
        return false;
    if (in.atEnd())
        return true;
    return in.rule() && in.take(',') && in.rule() && in.atEnd();
}

pt::ptime ReadUtcTime(const std::string& text)
{
    if (!IsUtcTimeText(text))
        throw std::invalid_argument("UTC time is not \"YYYY-MM-DD hh:mm:ss\"");
    const std::size_t blank = text.find(' ');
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
    if (!IsPosixZoneText(info.posixTimeZone))
        throw std::invalid_argument("time zone is not a POSIX TZ rule");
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
