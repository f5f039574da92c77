#include "cgis/SystemFirmwareUpdateCgi.h"

#include "ErrorCodeText.h"
#include "Log.h"
#include "cgis/NameValueText.h"

#include <algorithm>
#include <exception>
#include <string>

namespace Corvane::Device {

SystemFirmwareUpdateControl::SystemFirmwareUpdateControl(std::string logPrefix,
                                                         std::shared_ptr<DeviceFirmwareUpdateRequest> request)
    : BaseCommand(static_cast<IniParser*>(this), std::move(logPrefix),
                  std::make_shared<DeviceFirmwareUpdateResponse>())
    , m_request(std::move(request))
{
}

SystemFirmwareUpdateControl::~SystemFirmwareUpdateControl() = default;

std::string SystemFirmwareUpdateControl::RequestUri()
{
    return "/vlk-cgi/system.cgi?msubmenu=firmwareupdate&action=control&Type=Normal";
}

std::string SystemFirmwareUpdateControl::RequestFilePath()
{
    return m_request ? m_request->firmwarePath : std::string();
}

void SystemFirmwareUpdateControl::CreateResponse()
{
    m_response = std::make_shared<DeviceFirmwareUpdateResponse>();
}

void SystemFirmwareUpdateControl::SetProgress(bool hasMore)
{
    m_response->isContinue = hasMore;
}

bool SystemFirmwareUpdateControl::parseIni(const NameValueText& table)
{
    try {
        m_status = table.getStringOptional("Status");
        m_firmwareModule = table.getStringOptional("FirmwareModule");
        m_progress = table.getIntOptional("Progress");
        if (spdlog::should_log(spdlog::level::debug)) {
            std::string text;
            if (m_firmwareModule)
                text += "::FirmwareModule=" + *m_firmwareModule;
            if (m_progress)
                text += "::Progress=" + std::to_string(*m_progress);
            if (m_status)
                text += "::Status=" + *m_status;
            CLOG_DEBUG(m_logPrefix.c_str(), "Firmware Updating::{}", text);
        }
    } catch (const std::exception& e) {
        CLOG_ERROR(m_logPrefix.c_str(), "Firmware update Exception = {}", e.what());
    }
    return true;
}

int SystemFirmwareUpdateControl::PercentOf(const std::string& status, const std::string& module, int progress,
                                           DeviceFirmwareUpdateResponse& response)
{
    // A phase's progress outside 0..100 would move the bar backwards or
    // past its end.
    const int quarter = std::clamp(progress, 0, 100) / 4;
    if (status == "Uploading") {
        response.progressStatus = 0;
        return quarter;
    }
    if (status == "DownloadAck") {
        response.progressStatus = 1;
        return quarter + 25;
    }
    if (status == "DownloadOK")
        return 50;
    if (status == "Start")
        return 55;
    if (status == "OK" || status == "Skip") {
        if (module == "Kernel")
            return 60;
        if (module == "App")
            return 65;
        if (module == "Web")
            return 70;
        if (module == "ISP")
            return 95;
        return 0;
    }
    if (status == "UpdatingISP")
        return quarter + 70;
    if (status == "End")
        return 100;
    if (status == "DownloadFail")
        response.errorCode = ErrorCode::InCompatibleFile;
    else if (status == "Fail")
        response.errorCode = ErrorCode::UpdateFail;
    return 0;
}

std::shared_ptr<ResponseBase> SystemFirmwareUpdateControl::ProcessPost()
{
    if (m_status && *m_status == "Alive")
        return nullptr;
    auto response = std::static_pointer_cast<DeviceFirmwareUpdateResponse>(m_response);
    response->errorCode = ErrorCode::Success;
    response->progressStatus = 2;
    response->percent = PercentOf(m_status.value_or(std::string()), m_firmwareModule.value_or(std::string()),
                                  m_progress.value_or(0), *response);
    if (response->errorCode != ErrorCode::Success)
        m_failureErrorCode = response->errorCode;
    // A failure sticks to every later part of the same upload.
    if (m_failureErrorCode != ErrorCode::Success)
        response->errorCode = m_failureErrorCode;
    if (response->percent != 0)
        m_lastPercent = response->percent;
    else
        response->percent = m_lastPercent;
    CLOG_DEBUG(m_logPrefix.c_str(), "ProcessPost() errorCode:{} percent:{} progressStatus:{}",
               ErrorCodeToString(response->errorCode), response->percent, response->progressStatus);
    return response;
}

} // namespace Corvane::Device
