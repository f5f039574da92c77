#include "cgis/ImageCgi.h"

#include "cgis/CgiUri.h"
#include "cgis/NameValueText.h"
#include "cgis/ViewText.h"

#include <Responses/DevicePtzResponses.h>

namespace Corvane::Device {

std::string ImageFocusModeControl::RequestUri()
{
    const char* mode = "";
    switch (m_request->focusMode) {
    case 1:
        mode = "SimpleFocus";
        break;
    case 2:
        mode = "Reset";
        break;
    case 3:
        mode = "AutoFocus";
        break;
    default:
        break; // sent empty: the device answers what it makes of it
    }
    return CgiUri("image", "focus", "control").channel(m_request->channelID).addWord("Mode", mode).str();
}

// ---- defog -------------------------------------------------------------------------------------

const char* ImageImageEnhancementsView::DefogModeName(int mode)
{
    switch (mode) {
    case 0:
        return "Off";
    case 1:
        return "Auto";
    case 2:
        return "Manual";
    default:
        return "";
    }
}

ImageImageEnhancementsView::ImageImageEnhancementsView(std::string logPrefix,
                                                       std::shared_ptr<const ChannelRequestBase> request)
    : BaseCommand(static_cast<IniParser*>(this), std::move(logPrefix), std::make_shared<DeviceGetDefogResponse>())
    , m_request(std::move(request))
{
}

ImageImageEnhancementsView::~ImageImageEnhancementsView() = default;

std::string ImageImageEnhancementsView::RequestUri()
{
    return CgiUri("image", "imageenhancements", "view").channel(m_request->channelID).str();
}

bool ImageImageEnhancementsView::parseIni(const NameValueText& table)
{
    for (const auto& [key, value] : table.m_valueList) {
        if (key.size() < 7 || key.find("Channel") == std::string::npos)
            continue;
        const auto parts = ViewText::SplitKey(key);
        if (parts.size() < 3)
            continue;
        if (parts[2] == "DefogMode") {
            for (int mode = 0; mode <= 2; ++mode)
                if (value == DefogModeName(mode))
                    m_defogMode = mode;
        } else if (parts[2] == "DefogLevel") {
            tryStoiWhole(value, m_defogLevel, -1);
        }
    }
    return true;
}

std::shared_ptr<ResponseBase> ImageImageEnhancementsView::ProcessPost()
{
    auto response = std::static_pointer_cast<DeviceGetDefogResponse>(m_response);
    response->defogMode = m_defogMode;
    response->defogLevel = m_defogLevel;
    response->errorCode = ErrorCode::Success;
    return response;
}

std::string ImageImageEnhancementsSetDefog::RequestUri()
{
    CgiUri uri("image", "imageenhancements", "set");
    uri.channel(m_request->channelID).addWord("DefogMode", ImageImageEnhancementsView::DefogModeName(m_request->defogMode));
    // Off needs no level; an unnamed mode still carries it.
    if (m_request->defogMode != 0)
        uri.add("DefogLevel", m_request->defogLevel);
    return uri.str();
}

} // namespace Corvane::Device
