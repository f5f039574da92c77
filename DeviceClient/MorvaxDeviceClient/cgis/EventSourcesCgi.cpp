#include "cgis/EventSourcesCgi.h"

#include "Log.h"
#include "cgis/CgiUri.h"
#include "cgis/NameValueText.h"
#include "cgis/ViewText.h"

#include <Responses/DevicePtzResponses.h>

#include <algorithm>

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

// ---- auto tracking ---------------------------------------------------------------------------

EventsourcesAutoTrackingView::EventsourcesAutoTrackingView(std::string logPrefix,
                                                           std::shared_ptr<const ChannelRequestBase> request)
    : BaseCommand(static_cast<IniParser*>(this), std::move(logPrefix),
                  std::make_shared<DeviceGetAutoTrackingResponse>())
    , m_request(std::move(request))
{
}

EventsourcesAutoTrackingView::~EventsourcesAutoTrackingView() = default;

std::string EventsourcesAutoTrackingView::RequestUri()
{
    return CgiUri("eventsources", "autotracking", "view").channel(m_request->channelID).str();
}

bool EventsourcesAutoTrackingView::parseIni(const NameValueText& table)
{
    for (const auto& [key, value] : table.m_valueList) {
        // Runs of dots count as one separator here: Channel..0.Enable is
        // Channel, 0, Enable.
        std::vector<std::string> parts = ViewText::SplitKey(key);
        parts.erase(std::remove(parts.begin(), parts.end(), std::string()), parts.end());
        if (parts.size() < 3) {
            CLOG_ERROR(m_logPrefix.c_str(), "Failed to find a exact value : {}", key);
            continue;
        }
        if (parts[2] != "Enable")
            continue;
        int index = 0;
        tryStoi(parts[1], index, 0);
        const bool enable = ViewText::IsTrue(value);
        m_enableByChannel.emplace(std::to_string(static_cast<long long>(index) + 1), enable);
        CLOG_INFO(m_logPrefix.c_str(), "AutoTracking View : channel={}, Enable={}", index, enable);
    }
    return true;
}

std::shared_ptr<ResponseBase> EventsourcesAutoTrackingView::ProcessPost()
{
    auto response = std::static_pointer_cast<DeviceGetAutoTrackingResponse>(m_response);
    const auto found = m_enableByChannel.find(m_request->channelID);
    if (found == m_enableByChannel.end()) {
        response->errorCode = ErrorCode::InvalidRequest;
        return response;
    }
    response->enable = found->second;
    response->errorCode = ErrorCode::Success;
    return response;
}

std::string EventsourcesAutoTrackingSet::RequestUri()
{
    return CgiUri("eventsources", "autotracking", "set")
        .channel(m_request->channelID)
        .addBool("Enable", m_request->enable)
        .str();
}

std::string EventsourcesAutoTrackingTargetLockCoordinateControl::RequestUri()
{
    return CgiUri("eventsources", "autotracking", "control")
        .channel(m_request->channelID)
        .addWord("TargetLockCoordinate", std::to_string(m_request->x) + "," + std::to_string(m_request->y))
        .str();
}

} // namespace Corvane::Device
