#pragma once

// eventstatus.cgi event-status schema view: the names of the device's
// dynamic events (those that are not one of the fixed event kinds).

#include "cgis/BaseCommand.h"
#include "cgis/IniParser.h"

#include <string>
#include <vector>

namespace Corvane::Device {

class EventStatusSchemaView : public BaseCommand, public IniParser
{
public:
    EventStatusSchemaView(std::string logPrefix, std::shared_ptr<ResponseBase> response,
                          bool parseOnHttpError = true, bool postOnParseError = true);
    ~EventStatusSchemaView() override;

    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseIni(const NameValueText& table) override;

    // In reply order.
    const std::vector<std::string>& result() const { return m_result; }

    // False for the fixed event kinds every device has.
    static bool IsDynamicEventName(const std::string& name);

private:
    std::vector<std::string> m_result;
};

} // namespace Corvane::Device
