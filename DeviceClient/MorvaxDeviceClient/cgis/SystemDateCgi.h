#pragma once

// system.cgi date view: the device's local and UTC time and its POSIX time
// zone, from which the base UTC offset and the DST period of the current
// year are derived.

#include "Records/DeviceDateInfo.h"
#include "cgis/BaseCommand.h"
#include "cgis/IniParser.h"

#include <string>

namespace Corvane::Device {

class SystemDateView : public BaseCommand, public IniParser
{
public:
    SystemDateView(std::string logPrefix, std::shared_ptr<ResponseBase> response,
                   bool parseOnHttpError = false, bool postOnParseError = false);
    ~SystemDateView() override;
    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    // Throws when the UTC time or the time-zone rule cannot be read; the
    // command framework turns that into a failed parse.
    bool parseIni(const NameValueText& table) override;
    const Core::DeviceDateInfo& result() const { return m_result; }

    // Fills utcOffsetMinutes and, when dstEnable is set and the rule has a
    // DST part, the DST start and end of the year of utcTime. Throws
    // std::exception on a text it cannot read.
    static void ApplyTimeZone(Core::DeviceDateInfo& info, const std::string& logPrefix = {});

private:
    Core::DeviceDateInfo m_result;
};

} // namespace Corvane::Device
