#include "cgis/MediaCameraUpgradeCgi.h"

#include "ErrorCodeText.h"
#include "Log.h"
#include "cgis/CgiUri.h"
#include "cgis/NameValueText.h"

#include <rapidjson/document.h>

#include <exception>

namespace Corvane::Device {

std::string FirmwareFileName(const std::string& path)
{
    const auto separator = path.find_last_of("/\\");
    std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
    if (name.empty() || name == "." || name == "..")
        return {};
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || c == '"')
            return {};
    }
    return name;
}

// --- token -------------------------------------------------------------------

MediaCameraUpgradeRequestTokenControl::MediaCameraUpgradeRequestTokenControl(std::string logPrefix,
                                                                             std::shared_ptr<DeviceRequestBase> request)
    : BaseCommand(static_cast<IniParser*>(this), std::move(logPrefix), std::make_shared<GetDeviceUpgradeTokenResponse>())
    , m_request(std::move(request))
{
}

MediaCameraUpgradeRequestTokenControl::~MediaCameraUpgradeRequestTokenControl() = default;

std::string MediaCameraUpgradeRequestTokenControl::RequestUri()
{
    return CgiUri("media", "cameraupgrade", "control").addWord("Mode", "Start").str();
}

bool MediaCameraUpgradeRequestTokenControl::parseIni(const NameValueText& table)
{
    try {
        m_token = table.getStringOptional("UpgradeToken");
    } catch (const std::exception& e) {
        CLOG_ERROR(m_logPrefix.c_str(), "Getting Upgrade Token Exception = {}", e.what());
    }
    return true;
}

std::shared_ptr<ResponseBase> MediaCameraUpgradeRequestTokenControl::ProcessPost()
{
    auto response = std::static_pointer_cast<GetDeviceUpgradeTokenResponse>(m_response);
    response->upgradeToken = m_token.value_or("-");
    return response;
}

// --- upload ------------------------------------------------------------------

MediaChannelFirmwareUpdateControl::MediaChannelFirmwareUpdateControl(
    std::string logPrefix, std::shared_ptr<DeviceChannelFirmwareUpdateRequest> request, std::string token,
    int currentIndex)
    : BaseCommand(static_cast<IniParser*>(this), std::move(logPrefix),
                  std::make_shared<DeviceChannelFirmwareUpdateResponse>())
    , m_request(std::move(request))
    , m_token(std::move(token))
    , m_currentIndex(currentIndex)
{
}

MediaChannelFirmwareUpdateControl::~MediaChannelFirmwareUpdateControl() = default;

std::string MediaChannelFirmwareUpdateControl::RequestUri()
{
    const auto& list = m_request->firmwareUpdatingList;
    const bool valid = m_currentIndex >= 0 && static_cast<std::size_t>(m_currentIndex) < list.size();
    const FirmwareUpdatingItem item = valid ? list[static_cast<std::size_t>(m_currentIndex)] : FirmwareUpdatingItem{};
    CLOG_DEBUG(m_logPrefix.c_str(), "MediaChannelFirmwareUpdateControl : m_request->firmwareUpdatingList[m_currentIndex].channelID = {}",
               item.channelID);
    const bool extra = valid && static_cast<std::size_t>(m_currentIndex) + 1 < list.size();
    return CgiUri("media", "cameraupgrade", "set")
        .addWord("Mode", "Start")
        .channel(item.channelID)
        .addBool("downloadFromServer", m_downloadFromServer)
        .addText("UpgradeToken", m_token)
        .addBool("Extra", extra)
        .addBool("IgnoreMultipartResponse", true)
        .addText("FileName", FirmwareFileName(item.fwPath))
        .str();
}

std::string MediaChannelFirmwareUpdateControl::RequestFilePath()
{
    const auto& list = m_request->firmwareUpdatingList;
    if (m_currentIndex < 0 || static_cast<std::size_t>(m_currentIndex) >= list.size())
        return {};
    return list[static_cast<std::size_t>(m_currentIndex)].fwPath;
}

void MediaChannelFirmwareUpdateControl::CreateResponse()
{
    m_response = std::make_shared<DeviceChannelFirmwareUpdateResponse>();
    m_progressInReply = false;
}

void MediaChannelFirmwareUpdateControl::SetProgress(bool hasMore)
{
    m_response->isContinue = hasMore;
}

bool MediaChannelFirmwareUpdateControl::parseIni(const NameValueText& table)
{
    m_status = table.getStringOptional("Status");
    int progress = 0;
    if (tryStoi(table.getString("Progress"), progress, 0)) {
        m_percent = progress;
        m_progressInReply = true;
    } else {
        CLOG_ERROR(m_logPrefix.c_str(), "FW update Exception = {}", "no usable Progress in the reply");
    }
    if (spdlog::should_log(spdlog::level::debug)) {
        std::string text;
        if (m_status)
            text += "::Status=" + *m_status;
        text += "::Progress=" + std::to_string(m_percent.value_or(0));
        CLOG_DEBUG(m_logPrefix.c_str(), "FW update {}", text);
    }
    return true;
}

std::shared_ptr<ResponseBase> MediaChannelFirmwareUpdateControl::ProcessPost()
{
    auto response = std::static_pointer_cast<DeviceChannelFirmwareUpdateResponse>(m_response);
    response->status = m_status.value_or("-");
    response->percent = m_percent.value_or(0);
    CLOG_DEBUG(m_logPrefix.c_str(), "MediaChannelFirmwareUpdateControl::ProcessPost() errorCode:{} status:{} percent:{}",
               ErrorCodeToString(response->errorCode), response->status, response->percent);
    return response;
}

// --- status ------------------------------------------------------------------

MediaCameraUpgradeRecorderStatusView::MediaCameraUpgradeRecorderStatusView(
    std::string logPrefix, std::shared_ptr<DeviceUpgradeStatusRequest> request, std::string token)
    : BaseCommand(static_cast<JsonParser*>(this), std::move(logPrefix), std::make_shared<DeviceUpgradeStatusResponse>())
    , m_request(std::move(request))
    , m_token(std::move(token))
{
}

MediaCameraUpgradeRecorderStatusView::~MediaCameraUpgradeRecorderStatusView() = default;

std::string MediaCameraUpgradeRecorderStatusView::RequestUri()
{
    return CgiUri("media", "cameraupgrade", "view")
        .addBool("SkipUpgradeServerCheck", true)
        .addText("UpgradeToken", m_token)
        .str();
}

bool MediaCameraUpgradeRecorderStatusView::parseJson(const rapidjson::Document& document)
{
    m_channelStatusList.clear();
    m_recorderUpgradeStatus.clear();
    if (!document.IsObject())
        return true;
    const auto status = document.FindMember("Status");
    if (status != document.MemberEnd() && status->value.IsObject()) {
        const auto upgrade = status->value.FindMember("UpgradeStatus");
        if (upgrade != status->value.MemberEnd() && upgrade->value.IsString()) {
            m_recorderUpgradeStatus.assign(upgrade->value.GetString(), upgrade->value.GetStringLength());
            CLOG_DEBUG(m_logPrefix.c_str(), "DeviceUpgradeStatus recorderUpgradeStatus={}", m_recorderUpgradeStatus);
        }
    }
    const auto data = document.FindMember("Data");
    if (data == document.MemberEnd() || !data->value.IsArray() || !m_request)
        return true;
    for (const auto& item : m_request->firmwareUpdatingList) {
        const int channel = CgiUri::ChannelIndex(item.channelID);
        for (const auto& entry : data->value.GetArray()) {
            if (!entry.IsObject())
                continue;
            const auto number = entry.FindMember("Channel");
            const auto text = entry.FindMember("Status");
            if (number == entry.MemberEnd() || !number->value.IsInt() || number->value.GetInt() != channel)
                continue;
            if (text == entry.MemberEnd() || !text->value.IsString())
                continue;
            std::string value(text->value.GetString(), text->value.GetStringLength());
            CLOG_DEBUG(m_logPrefix.c_str(), "DeviceUpgradeStatus ch({})status={}", item.channelID, value);
            m_channelStatusList.emplace_back(item.channelID, std::move(value));
        }
    }
    return true;
}

std::shared_ptr<ResponseBase> MediaCameraUpgradeRecorderStatusView::ProcessPost()
{
    auto response = std::static_pointer_cast<DeviceUpgradeStatusResponse>(m_response);
    response->channelStatusList = m_channelStatusList;
    response->recorderUpgradeStatus = m_recorderUpgradeStatus;
    return response;
}

// --- renewal -----------------------------------------------------------------

MediaRenewUpgradeTokenControl::MediaRenewUpgradeTokenControl(std::string logPrefix, std::string token)
    : BaseCommand(nullptr, std::move(logPrefix), std::make_shared<ResponseBase>())
    , m_token(std::move(token))
{
}

MediaRenewUpgradeTokenControl::~MediaRenewUpgradeTokenControl() = default;

std::string MediaRenewUpgradeTokenControl::RequestUri()
{
    return CgiUri("media", "cameraupgrade", "control").addWord("Mode", "Renew").addText("UpgradeToken", m_token).str();
}

std::shared_ptr<ResponseBase> MediaRenewUpgradeTokenControl::ProcessPost()
{
    m_response->errorCode = ErrorCode::Success;
    return m_response;
}

} // namespace Corvane::Device
