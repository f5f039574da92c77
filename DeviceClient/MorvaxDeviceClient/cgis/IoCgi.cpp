#include "cgis/IoCgi.h"

#include "cgis/CgiUri.h"
#include "cgis/NameValueText.h"
#include "cgis/ViewText.h"

namespace Corvane::Device {

IoAlarmOutputView::IoAlarmOutputView(std::string logPrefix, std::shared_ptr<ResponseBase> response,
                                     bool parseOnHttpError, bool postOnParseError)
    : BaseCommand(static_cast<IniParser*>(this), std::move(logPrefix), std::move(response),
                  parseOnHttpError, postOnParseError)
{
}

IoAlarmOutputView::~IoAlarmOutputView() = default;

std::string IoAlarmOutputView::RequestUri()
{
    return "/vlk-cgi/io.cgi?msubmenu=alarmoutput&action=view";
}

std::shared_ptr<ResponseBase> IoAlarmOutputView::ProcessPost()
{
    return nullptr;
}

bool IoAlarmOutputView::parseIni(const NameValueText& table)
{
    std::int32_t index = 0;
    std::string field;
    for (const auto& [key, value] : table.m_valueList) {
        if (!ViewText::SplitIndexedKey(key, "AlarmOutput", index, field))
            continue;
        AlarmOutputEntry& entry = m_result[index];
        if (field == "Type")
            entry.type = value;
        else if (field == "IdleState")
            entry.idleState = value;
    }
    return true;
}

IoAlarmOutputControl::IoAlarmOutputControl(std::string logPrefix,
                                           std::shared_ptr<DeviceSetAlarmOutputRequest> request)
    : BaseCommand(nullptr, std::move(logPrefix), std::make_shared<ResponseBase>())
    , m_request(std::move(request))
{
}

IoAlarmOutputControl::~IoAlarmOutputControl() = default;

std::string IoAlarmOutputControl::RequestUri()
{
    // The output number sits inside the key; encoded as a query component
    // like every other outside text, it cannot start another parameter.
    return "/vlk-cgi/io.cgi?msubmenu=alarmoutput&action=control&AlarmOutput."
        + CgiUri::EncodeQueryComponent(m_request->alarmOutputID) + ".State=" + (m_request->on ? "On" : "Off");
}

std::shared_ptr<ResponseBase> IoAlarmOutputControl::ProcessPost()
{
    m_response->errorCode = ErrorCode::Success;
    return m_response;
}

} // namespace Corvane::Device
