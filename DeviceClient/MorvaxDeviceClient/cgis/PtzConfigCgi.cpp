#include "cgis/PtzConfigCgi.h"

#include "Log.h"
#include "cgis/CgiUri.h"
#include "cgis/NameValueText.h"
#include "cgis/ViewText.h"

#include <Responses/DevicePtzResponses.h>

#include <rapidjson/document.h>

namespace Corvane::Device {

namespace {

// Calls f for every element of the array `name` of `object`. A member that
// is missing or of another type is a branch the device did not send.
template <class F>
void ForEachElement(const rapidjson::Value& object, const char* name, F&& f)
{
    if (!object.IsObject())
        return;
    const auto member = object.FindMember(name);
    if (member == object.MemberEnd() || !member->value.IsArray())
        return;
    for (const auto& element : member->value.GetArray())
        f(element);
}

bool IntMember(const rapidjson::Value& object, const char* name, int& out)
{
    if (!object.IsObject())
        return false;
    const auto member = object.FindMember(name);
    if (member == object.MemberEnd() || !member->value.IsInt())
        return false;
    out = member->value.GetInt();
    return true;
}

bool StringMember(const rapidjson::Value& object, const char* name, std::string& out)
{
    if (!object.IsObject())
        return false;
    const auto member = object.FindMember(name);
    if (member == object.MemberEnd() || !member->value.IsString())
        return false;
    out.assign(member->value.GetString(), member->value.GetStringLength());
    return true;
}

} // namespace

// ---- presets -----------------------------------------------------------------------------------

PTZConfigPresetView::PTZConfigPresetView(std::string logPrefix, std::shared_ptr<const DeviceGetPresetRequest> request,
                                         int maxPreset)
    : BaseCommand(static_cast<IniParser*>(this), std::move(logPrefix), std::make_shared<DeviceGetPresetResponse>())
    , m_request(std::move(request))
    , m_maxPreset(maxPreset)
{
}

PTZConfigPresetView::~PTZConfigPresetView() = default;

std::string PTZConfigPresetView::RequestUri()
{
    return CgiUri("ptzconfig", "preset", "view").channel(m_request->channelID).str();
}

bool PTZConfigPresetView::parseIni(const NameValueText& table)
{
    for (const auto& [key, value] : table.m_valueList) {
        if (key.size() < 7 || key.find("Channel") == std::string::npos)
            continue;
        const auto parts = ViewText::SplitKey(key);
        if (parts.size() < 5)
            continue;
        int number = 0;
        // A preset number is never negative; such a key is not a preset.
        if (!tryStoiWhole(parts[3], number, 0) || number < 0)
            continue;
        m_presets.emplace(static_cast<unsigned int>(number), value);
    }
    return true;
}

std::shared_ptr<ResponseBase> PTZConfigPresetView::ProcessPost()
{
    auto response = std::static_pointer_cast<DeviceGetPresetResponse>(m_response);
    response->maxPreset = m_maxPreset;
    response->presets = m_presets;
    response->errorCode = ErrorCode::Success;
    return response;
}

std::string PTZConfigPresetAdd::RequestUri()
{
    CgiUri uri("ptzconfig", "preset", "add");
    uri.channel(m_request->channelID)
        .addUnsigned("Preset", m_request->presetNumber)
        .addText("Name", m_request->presetName);
    if (m_request->subViewIndex != 0)
        uri.add("SubViewIndex", m_request->subViewIndex);
    return uri.str();
}

std::string PTZConfigPresetRemove::RequestUri()
{
    return CgiUri("ptzconfig", "preset", "remove")
        .channel(m_request->channelID)
        .addUnsigned("Preset", m_request->presetNumber)
        .str();
}

// ---- swing -------------------------------------------------------------------------------------

PTZConfigSwingView::PTZConfigSwingView(std::string logPrefix, std::shared_ptr<const ChannelRequestBase> request)
    : BaseCommand(static_cast<JsonParser*>(this), std::move(logPrefix), std::make_shared<DeviceGetSwingResponse>())
    , m_request(std::move(request))
{
    CLOG_DEBUG(m_logPrefix.c_str(), "DevicePTZSwing::PTZConfigSwingView()");
}

PTZConfigSwingView::~PTZConfigSwingView() = default;

std::string PTZConfigSwingView::RequestUri()
{
    CLOG_DEBUG(m_logPrefix.c_str(), "DevicePTZSwing::PTZConfigSwingView::RequestUri()");
    return CgiUri("ptzconfig", "swing", "view").channel(m_request->channelID).str();
}

bool PTZConfigSwingView::parseJson(const rapidjson::Document& document)
{
    ForEachElement(document, "PTZSwing", [this](const rapidjson::Value& swing) {
        ForEachElement(swing, "SwingSequence", [this](const rapidjson::Value& entry) {
            std::string mode;
            int from = 0;
            int to = 0;
            if (!StringMember(entry, "Mode", mode) || !IntMember(entry, "FromPreset", from)
                || !IntMember(entry, "ToPreset", to))
                return;
            CLOG_DEBUG(m_logPrefix.c_str(),
                       "DevicePTZSwing::PTZConfigSwingView::parseJson() - swingModeString={} fromPreset={} toPreset={}",
                       mode, from, to);
            if (mode == "Pan") {
                m_panStart = from;
                m_panEnd = to;
            } else if (mode == "Tilt") {
                m_tiltStart = from;
                m_tiltEnd = to;
            } else if (mode == "PanTilt") {
                m_panTiltStart = from;
                m_panTiltEnd = to;
            }
        });
    });
    return true;
}

std::shared_ptr<ResponseBase> PTZConfigSwingView::ProcessPost()
{
    CLOG_DEBUG(m_logPrefix.c_str(), "DevicePTZSwing::PTZConfigSwingView::ProcessPost()");
    auto response = std::static_pointer_cast<DeviceGetSwingResponse>(m_response);
    response->panStartPreset = m_panStart;
    response->panEndPreset = m_panEnd;
    response->tiltStartPreset = m_tiltStart;
    response->tiltEndPreset = m_tiltEnd;
    response->panTiltStartPreset = m_panTiltStart;
    response->panTiltEndPreset = m_panTiltEnd;
    response->errorCode = ErrorCode::Success;
    return response;
}

// ---- group -------------------------------------------------------------------------------------

PTZConfigGroupView::PTZConfigGroupView(std::string logPrefix, std::shared_ptr<const ChannelRequestBase> request)
    : BaseCommand(static_cast<JsonParser*>(this), std::move(logPrefix), std::make_shared<DeviceGetGroupResponse>())
    , m_request(std::move(request))
{
    CLOG_DEBUG(m_logPrefix.c_str(), "DevicePTZGroup::PTZConfigGroupView()");
}

PTZConfigGroupView::~PTZConfigGroupView() = default;

std::string PTZConfigGroupView::RequestUri()
{
    CLOG_DEBUG(m_logPrefix.c_str(), "DevicePTZGroup::PTZConfigGroupView::RequestUri()");
    return CgiUri("ptzconfig", "group", "view").channel(m_request->channelID).str();
}

bool PTZConfigGroupView::parseJson(const rapidjson::Document& document)
{
    CLOG_DEBUG(m_logPrefix.c_str(), "DevicePTZGroup::PTZConfigGroupView::parseJson()");
    ForEachElement(document, "PTZGroups", [this](const rapidjson::Value& groups) {
        ForEachElement(groups, "Groups", [this](const rapidjson::Value& group) {
            int number = 0;
            IntMember(group, "Group", number);
            std::vector<int> presets;
            ForEachElement(group, "PresetSequences", [&](const rapidjson::Value& step) {
                int preset = 0;
                if (!IntMember(step, "Preset", preset))
                    return;
                presets.push_back(preset);
                CLOG_DEBUG(m_logPrefix.c_str(), "PTZConfigGroupView::parseJson() groupIdx={} preset={}", number,
                           preset);
            });
            m_groupPresets[number] = std::move(presets);
        });
    });
    return true;
}

std::shared_ptr<ResponseBase> PTZConfigGroupView::ProcessPost()
{
    CLOG_DEBUG(m_logPrefix.c_str(), "DevicePTZGroup::PTZConfigGroupView::ProcessPost()");
    auto response = std::static_pointer_cast<DeviceGetGroupResponse>(m_response);
    response->groupPresets = m_groupPresets;
    response->errorCode = ErrorCode::Success;
    return response;
}

// ---- tour --------------------------------------------------------------------------------------

PTZConfigTourView::PTZConfigTourView(std::string logPrefix, std::shared_ptr<const ChannelRequestBase> request)
    : BaseCommand(static_cast<JsonParser*>(this), std::move(logPrefix), std::make_shared<DeviceGetTourResponse>())
    , m_request(std::move(request))
{
    CLOG_DEBUG(m_logPrefix.c_str(), "DevicePTZTour::PTZConfigTourView()");
}

PTZConfigTourView::~PTZConfigTourView() = default;

std::string PTZConfigTourView::RequestUri()
{
    CLOG_DEBUG(m_logPrefix.c_str(), "DevicePTZTour::PTZConfigTourView::RequestUri()");
    return CgiUri("ptzconfig", "tour", "view").channel(m_request->channelID).str();
}

bool PTZConfigTourView::parseJson(const rapidjson::Document& document)
{
    CLOG_DEBUG(m_logPrefix.c_str(), "DevicePTZTour::PTZConfigTourView::parseJson()");
    ForEachElement(document, "PTZTours", [this](const rapidjson::Value& tours) {
        ForEachElement(tours, "Tours", [this](const rapidjson::Value& tour) {
            ForEachElement(tour, "GroupSequences", [this](const rapidjson::Value& step) {
                int group = 0;
                if (!IntMember(step, "Group", group))
                    return;
                m_groups.push_back(group);
                CLOG_DEBUG(m_logPrefix.c_str(), "PTZConfigTourView::parseJson() group={}", group);
            });
        });
    });
    return true;
}

std::shared_ptr<ResponseBase> PTZConfigTourView::ProcessPost()
{
    CLOG_DEBUG(m_logPrefix.c_str(), "DevicePTZTour::PTZConfigTourView::ProcessPost()");
    auto response = std::static_pointer_cast<DeviceGetTourResponse>(m_response);
    response->tourGroups = m_groups;
    response->errorCode = ErrorCode::Success;
    return response;
}

// ---- trace -------------------------------------------------------------------------------------

PTZConfigTraceView::PTZConfigTraceView(std::string logPrefix, std::shared_ptr<const ChannelRequestBase> request)
    : BaseCommand(static_cast<JsonParser*>(this), std::move(logPrefix), std::make_shared<DeviceGetTraceResponse>())
    , m_request(std::move(request))
{
    CLOG_DEBUG(m_logPrefix.c_str(), "DevicePTZTrace::PTZConfigTraceView()");
}

PTZConfigTraceView::~PTZConfigTraceView() = default;

std::string PTZConfigTraceView::RequestUri()
{
    CLOG_DEBUG(m_logPrefix.c_str(), "DevicePTZTrace::PTZConfigTraceView::RequestUri()");
    return CgiUri("ptzconfig", "trace", "view").channel(m_request->channelID).str();
}

bool PTZConfigTraceView::parseJson(const rapidjson::Document& document)
{
    CLOG_DEBUG(m_logPrefix.c_str(), "DevicePTZTrace::PTZConfigTraceView::parseJson()");
    ForEachElement(document, "PTZTraces", [this](const rapidjson::Value& traces) {
        ForEachElement(traces, "Traces", [this](const rapidjson::Value& entry) {
            int trace = 0;
            if (!IntMember(entry, "Trace", trace))
                return;
            m_traces.push_back(trace);
            CLOG_DEBUG(m_logPrefix.c_str(), "PTZConfigTraceView::parseJson() trace={}", trace);
        });
    });
    return true;
}

std::shared_ptr<ResponseBase> PTZConfigTraceView::ProcessPost()
{
    CLOG_DEBUG(m_logPrefix.c_str(), "DevicePTZTrace::PTZConfigTraceView::ProcessPost()");
    auto response = std::static_pointer_cast<DeviceGetTraceResponse>(m_response);
    response->traces = m_traces;
    response->errorCode = ErrorCode::Success;
    return response;
}

} // namespace Corvane::Device
