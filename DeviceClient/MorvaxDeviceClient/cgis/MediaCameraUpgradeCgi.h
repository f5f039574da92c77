#pragma once

// media.cgi cameraupgrade: how a recorder updates the firmware of the cameras
// on its channels. The client asks for an upgrade token, uploads one camera
// image per channel under that token (renewing it while the uploads run),
// then reads the recorder's upgrade status until it reports "DONE".
//
// Token and file name go into the query as outside text (CgiUri::addText).

#include "cgis/BaseCommand.h"
#include "cgis/IniParser.h"
#include "cgis/JsonParser.h"

#include <Requests/DeviceMaintenanceRequests.h>
#include <Responses/DeviceMaintenanceResponses.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Corvane::Device {

// The name under which a firmware image is announced to the device, which
// stores it under that name: the last component of the local path, "/" and
// "\" both counting as separators. Empty when that component could leave
// the device's folder or is no usable name (empty, "." or "..", control
// characters, or a double quote, which would end the name in the upload's
// part header); such an image is not uploaded.
std::string FirmwareFileName(const std::string& path);

class MediaCameraUpgradeRequestTokenControl : public BaseCommand, public IniParser
{
public:
    MediaCameraUpgradeRequestTokenControl(std::string logPrefix, std::shared_ptr<DeviceRequestBase> request);
    ~MediaCameraUpgradeRequestTokenControl() override;
    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseIni(const NameValueText& table) override;

private:
    std::optional<std::string> m_token; // never logged
    std::shared_ptr<DeviceRequestBase> m_request;
};

// Uploads the image of item `currentIndex` of the request's list.
class MediaChannelFirmwareUpdateControl : public BaseCommand, public IniParser
{
public:
    MediaChannelFirmwareUpdateControl(std::string logPrefix,
                                      std::shared_ptr<DeviceChannelFirmwareUpdateRequest> request,
                                      std::string token, int currentIndex);
    ~MediaChannelFirmwareUpdateControl() override;
    std::string RequestUri() override;
    std::string RequestFilePath() override;
    void CreateResponse() override;
    void SetProgress(bool hasMore) override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseIni(const NameValueText& table) override;

    // Whether the reply just parsed carried a usable "Progress"; a reply
    // without one keeps the previous percentage, which must not count as
    // reaching 100 a second time.
    bool progressInReply() const { return m_progressInReply; }
    int currentIndex() const { return m_currentIndex; }

private:
    std::optional<std::string> m_status;
    std::optional<int> m_percent{0};
    bool m_progressInReply = false;
    std::shared_ptr<DeviceChannelFirmwareUpdateRequest> m_request;
    bool m_downloadFromServer = false;
    std::string m_token;
    int m_currentIndex = 0;
};

class MediaCameraUpgradeRecorderStatusView : public BaseCommand, public JsonParser
{
public:
    MediaCameraUpgradeRecorderStatusView(std::string logPrefix, std::shared_ptr<DeviceUpgradeStatusRequest> request,
                                         std::string token);
    ~MediaCameraUpgradeRecorderStatusView() override;
    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseJson(const rapidjson::Document& document) override;

    const std::vector<std::pair<std::string, std::string>>& channelStatusList() const { return m_channelStatusList; }
    const std::string& recorderUpgradeStatus() const { return m_recorderUpgradeStatus; }

private:
    std::vector<std::pair<std::string, std::string>> m_channelStatusList;
    std::string m_recorderUpgradeStatus;
    std::shared_ptr<DeviceUpgradeStatusRequest> m_request;
    std::string m_token;
};

class MediaRenewUpgradeTokenControl : public BaseCommand
{
public:
    MediaRenewUpgradeTokenControl(std::string logPrefix, std::string token);
    ~MediaRenewUpgradeTokenControl() override;
    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;

private:
    std::string m_token;
};

} // namespace Corvane::Device
