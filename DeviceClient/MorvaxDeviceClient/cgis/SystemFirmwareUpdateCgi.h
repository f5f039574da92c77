#pragma once

// system.cgi firmware upload: the device reads the uploaded image and then
// reports its progress as a stream of name=value parts ("Status",
// "Progress", "FirmwareModule") until the update has ended. Each part
// becomes one DeviceFirmwareUpdateResponse with an overall percentage; the
// phases fill the bar in order: upload 0-25, device download 25-50, download
// finished 50, writing started 55, kernel 60, application 65, web 70, ISP
// 70-95, end 100.

#include "cgis/BaseCommand.h"
#include "cgis/IniParser.h"

#include <Requests/DeviceMaintenanceRequests.h>
#include <Responses/DeviceMaintenanceResponses.h>

#include <memory>
#include <optional>
#include <string>

namespace Corvane::Device {

class SystemFirmwareUpdateControl : public BaseCommand, public IniParser
{
public:
    SystemFirmwareUpdateControl(std::string logPrefix, std::shared_ptr<DeviceFirmwareUpdateRequest> request);
    ~SystemFirmwareUpdateControl() override;

    std::string RequestUri() override;
    std::string RequestFilePath() override;
    // Every part gets a response object of its own.
    void CreateResponse() override;
    void SetProgress(bool hasMore) override;
    // Null for a keep-alive part ("Status=Alive"): nothing to report.
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseIni(const NameValueText& table) override;

    // The overall percentage of one part, 0 where the part says nothing of
    // it; sets progressStatus and, for a failure part, the error code.
    static int PercentOf(const std::string& status, const std::string& module, int progress,
                         DeviceFirmwareUpdateResponse& response);

private:
    // 0 until a failure part is seen, then its code for the rest of the upload.
    ErrorCode m_failureErrorCode = ErrorCode::Success;
    std::optional<std::string> m_firmwareModule;
    std::optional<std::string> m_status;
    std::optional<int> m_progress;
    // The last non-zero percentage: the bar never drops back to 0.
    int m_lastPercent = 0;
    std::shared_ptr<DeviceFirmwareUpdateRequest> m_request;
};

} // namespace Corvane::Device
