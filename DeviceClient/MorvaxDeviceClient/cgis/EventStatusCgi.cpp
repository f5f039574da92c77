#include "cgis/EventStatusCgi.h"

#include "Log.h"
#include "cgis/NameValueText.h"
#include "cgis/ViewText.h"

namespace Corvane::Device {

EventStatusSchemaView::EventStatusSchemaView(std::string logPrefix,
                                             std::shared_ptr<ResponseBase> response,
                                             bool parseOnHttpError, bool postOnParseError)
    : BaseCommand(static_cast<IniParser*>(this), std::move(logPrefix), std::move(response),
                  parseOnHttpError, postOnParseError)
{
}

EventStatusSchemaView::~EventStatusSchemaView() = default;

std::string EventStatusSchemaView::RequestUri()
{
    return "/vlk-cgi/eventstatus.cgi?msubmenu=eventstatusschema&action=view";
}

std::shared_ptr<ResponseBase> EventStatusSchemaView::ProcessPost()
{
    return nullptr;
}

bool EventStatusSchemaView::IsDynamicEventName(const std::string& name)
{
    static const char* const fixed[] = {
        "MotionDetection", "VideoAnalytics", "Tampering",      "Tracking",
        "AlarmOutput",     "DefocusDetection", "FogDetection", "AudioDetection",
        "AudioAnalytics",  "AlarmInput",     "NetworkAlarmInput", "Videoloss",
        "FaceDetection",   "SystemEvent",
    };
    for (const char* f : fixed)
        if (name == f)
            return false;
    return true;
}

bool EventStatusSchemaView::parseIni(const NameValueText& table)
{
    for (const auto& [key, value] : table.m_valueList) {
        const std::vector<std::string> parts = ViewText::SplitKey(key);
        if (parts.size() != 3) {
            CLOG_DEBUG(m_logPrefix.c_str(), "Not the Event Name line = {} = ", key);
            continue;
        }
        if (parts[2] != "Name") {
            CLOG_DEBUG(m_logPrefix.c_str(), "Not the Name token = {} = {}", key, value);
            continue;
        }
        if (!IsDynamicEventName(value))
            continue;
        CLOG_INFO(m_logPrefix.c_str(), "DYNAMIC EVENT NAME = {}", value);
        m_result.push_back(value);
    }
    return true;
}

} // namespace Corvane::Device
