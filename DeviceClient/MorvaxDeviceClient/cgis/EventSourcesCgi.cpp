#include "cgis/EventSourcesCgi.h"

#include "cgis/NameValueText.h"
#include "cgis/ViewText.h"

namespace Corvane::Device {

EventSourcesAlarmInputView::EventSourcesAlarmInputView(std::string logPrefix,
                                                       std::shared_ptr<ResponseBase> response,
                                                       bool parseOnHttpError, bool postOnParseError)
    : BaseCommand(static_cast<IniParser*>(this), std::move(logPrefix), std::move(response),
                  parseOnHttpError, postOnParseError)
{
}

EventSourcesAlarmInputView::~EventSourcesAlarmInputView() = default;

std::string EventSourcesAlarmInputView::RequestUri()
{
    return "/vlk-cgi/eventsources.cgi?msubmenu=alarminput&action=view";
}

std::shared_ptr<ResponseBase> EventSourcesAlarmInputView::ProcessPost()
{
    return nullptr;
}

bool EventSourcesAlarmInputView::parseIni(const NameValueText& table)
{
    std::int32_t index = 0;
    std::string field;
    for (const auto& [key, value] : table.m_valueList) {
        if (!ViewText::SplitIndexedKey(key, "AlarmInput", index, field))
            continue;
        AlarmInputEntry& entry = m_result[index];
        if (field == "Enable")
            entry.enable = ViewText::IsTrue(value);
        else if (field == "State")
            entry.state = value;
    }
    return true;
}

EventSourcesNetworkAlarmInputView::EventSourcesNetworkAlarmInputView(
    std::string logPrefix, std::shared_ptr<ResponseBase> response, bool parseOnHttpError,
    bool postOnParseError)
    : BaseCommand(static_cast<IniParser*>(this), std::move(logPrefix), std::move(response),
                  parseOnHttpError, postOnParseError)
{
}

EventSourcesNetworkAlarmInputView::~EventSourcesNetworkAlarmInputView() = default;

std::string EventSourcesNetworkAlarmInputView::RequestUri()
{
    return "/vlk-cgi/eventsources.cgi?msubmenu=networkalarminput&action=view";
}

std::shared_ptr<ResponseBase> EventSourcesNetworkAlarmInputView::ProcessPost()
{
    return nullptr;
}

bool EventSourcesNetworkAlarmInputView::parseIni(const NameValueText& table)
{
    std::int32_t index = 0;
    std::string field;
    for (const auto& [key, value] : table.m_valueList) {
        if (!ViewText::SplitIndexedKey(key, "Channel", index, field))
            continue;
        bool& enable = m_result[index];
        if (field == "Enable")
            enable = ViewText::IsTrue(value);
    }
    return true;
}

} // namespace Corvane::Device
