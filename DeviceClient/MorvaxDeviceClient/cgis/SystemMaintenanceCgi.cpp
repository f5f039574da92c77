#include "cgis/SystemMaintenanceCgi.h"

#include "Log.h"
#include "cgis/NameValueText.h"

#include <Responses/DeviceMaintenanceResponses.h>

#include <algorithm>
#include <limits>

namespace Corvane::Device {

namespace {

std::int32_t ClampToInt32(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// The third dot-separated piece of a key ("Storage.0.UsedSpace" -> "UsedSpace"),
// or nothing when the key has fewer than three pieces.
bool ThirdPiece(const std::string& key, std::string& piece)
{
    const auto first = key.find('.');
    if (first == std::string::npos)
        return false;
    const auto second = key.find('.', first + 1);
    if (second == std::string::npos)
        return false;
    const auto third = key.find('.', second + 1);
    piece = key.substr(second + 1, third == std::string::npos ? std::string::npos : third - second - 1);
    return true;
}

} // namespace

// --- SystemStorageInfoView ------------------------------------------------------

SystemStorageInfoView::SystemStorageInfoView(std::string logPrefix)
    : BaseCommand(static_cast<IniParser*>(this), std::move(logPrefix), std::make_shared<DeviceStorageInfoResponse>())
{
}

SystemStorageInfoView::~SystemStorageInfoView() = default;

std::string SystemStorageInfoView::RequestUri()
{
    return "/vlk-cgi/system.cgi?msubmenu=storageinfo&action=view";
}

std::shared_ptr<ResponseBase> SystemStorageInfoView::ProcessPost()
{
    auto& response = static_cast<DeviceStorageInfoResponse&>(*m_response);
    response.isNormal = m_isNormal;
    response.usedSpace = ClampToInt32(m_used);
    response.totalSpace = ClampToInt32(m_total);
    response.errorCode = ErrorCode::Success;
    return m_response;
}

bool SystemStorageInfoView::parseIni(const NameValueText& table)
{
    for (const auto& [key, value] : table.m_valueList) {
        std::string field;
        if (key.size() < 7 || key.find("Storage") == std::string::npos || !ThirdPiece(key, field))
            continue;
        int number = 0;
        if (field == "UsedSpace") {
            tryStoi(value, number, 0);
            // Sums in 64 bits: many large values cannot overflow them.
            m_used += number;
        } else if (field == "TotalSpace") {
            tryStoi(value, number, 0);
            m_total += number;
        } else if (field == "Status" && value != "Normal") {
            m_isNormal = false;
        }
    }
    CLOG_INFO(m_logPrefix.c_str(), "[StorageInfoView] Used:{} Total:{} isNormal:{}", ClampToInt32(m_used),
              ClampToInt32(m_total), m_isNormal);
    return true;
}

// --- ConfigBackupControl -----------------------------------------------------------

ConfigBackupControl::ConfigBackupControl(std::string logPrefix, std::shared_ptr<DeviceConfigBackupRequest> request)
    : BaseCommand(nullptr, std::move(logPrefix), std::make_shared<ResponseBase>())
    , m_request(std::move(request))
{
}

ConfigBackupControl::~ConfigBackupControl() = default;

std::string ConfigBackupControl::RequestUri()
{
    std::string uri = "/vlk-cgi/system.cgi?msubmenu=configbackup&action=control";
    if (!m_request->password.empty())
        uri += "&IsEncryptionKeyEncrypted=True";
    return uri;
}

std::string ConfigBackupControl::RequestBody()
{
    return m_request->password;
}

std::string ConfigBackupControl::RequestFilePath()
{
    return m_request->filePath;
}

std::shared_ptr<ResponseBase> ConfigBackupControl::ProcessPost()
{
    // The session writes the backup only from an octet-stream reply. Any
    // other reply that is not a failure reply wrote nothing, and a file
    // already at the path is an older one: the backup failed.
    if (m_contentType.find("octet-stream") == std::string::npos) {
        CLOG_ERROR(m_logPrefix.c_str(), "ConfigBackupControl:: no backup file in the reply (content type={}), path={}",
                   m_contentType.substr(0, 64), m_request->filePath);
        m_response->errorCode = ErrorCode::BackupServiceError;
        return m_response;
    }
    m_response->errorCode = ErrorCode::Success;
    return m_response;
}

// --- ConfigRestoreControl ----------------------------------------------------------

ConfigRestoreControl::ConfigRestoreControl(std::string logPrefix,
                                           std::shared_ptr<DeviceConfigRestoreRequest> request)
    : BaseCommand(nullptr, std::move(logPrefix), std::make_shared<ResponseBase>())
    , m_request(std::move(request))
{
}

ConfigRestoreControl::~ConfigRestoreControl() = default;

std::string ConfigRestoreControl::RequestUri()
{
    std::string uri = "/vlk-cgi/system.cgi?msubmenu=configrestore&action=control";
    if (m_request->excludeNetworkSettings)
        uri += "&ExcludeSettings=Network";
    if (!m_request->password.empty())
        uri += "&IsDecryptionKeyEncrypted=True";
    return uri;
}

std::string ConfigRestoreControl::RequestBody()
{
    return m_request->password;
}

std::string ConfigRestoreControl::RequestFilePath()
{
    return m_request->filePath;
}

std::shared_ptr<ResponseBase> ConfigRestoreControl::ProcessPost()
{
    m_response->errorCode = ErrorCode::Success;
    return m_response;
}

} // namespace Corvane::Device
