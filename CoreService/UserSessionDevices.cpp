// UserSession handlers of registered devices and their channels:
// registration and later connects, settings and credential updates,
// removal (with the removed-device records of the log database) and
// channel settings.

#include "UserSession.h"

#include "LogManager.h"
#include "LogManagerAuditRecords.h"
#include "UserSessionSupport.h"
#include "database/DatabaseManager.h"

#include <Log.h>
#include <Records/DeletedDevice.h>
#include <Requests/ServiceDeviceRequests.h>

namespace Corvane::Core {

using SessionSupport::MakeResponse;

namespace {

// The names a newly registered device starts with: the name the device
// reports (its model when it reports none); a single-channel device lends
// its name to the channel, otherwise each channel keeps the device's name
// for it.
void NameNewDevice(Device& device)
{
    device.name = device.deviceName.empty() ? device.modelName : device.deviceName;
    if (device.channels.size() == 1) {
        device.channels.begin()->second.name = device.name;
        return;
    }
    for (auto& [channelID, channel] : device.channels)
        channel.name = channel.deviceChannelName;
}

} // namespace

void UserSession::storeConnectState(const DeviceConnectResponse& response)
{
    // The caches are keyed by the records' own device id; a record that
    // came without one belongs to the connected device.
    DeviceStatus status = response.deviceStatus;
    if (status.deviceID.empty())
        status.deviceID = response.device.deviceID;
    DeviceProfileInfo profileInfo = response.deviceProfileInfo;
    if (profileInfo.deviceID.empty())
        profileInfo.deviceID = response.device.deviceID;
    m_databaseManager->SaveDeviceStatus(status);
    m_databaseManager->SaveDeviceProfileInfo(profileInfo);
}

ErrorCode UserSession::AddDevice(const std::shared_ptr<DeviceConnectResponse>& response)
{
    if (!response)
        return ErrorCode::InvalidRequest;
    Device& device = response->device;
    NameNewDevice(device);

    const auto registered = m_databaseManager->GetDevices();
    for (const auto& [deviceID, stored] : registered) {
        if (stored.macAddress == device.macAddress) {
            CLOG_WARN(LogTag::Service, "UserSession::AddDevice : already registered mac={}, deviceID={}",
                      device.macAddress, deviceID);
            return ErrorCode::AlreadyRegistered;
        }
    }

    const ErrorCode result = m_databaseManager->SaveDevice(device);
    if (result != ErrorCode::Success)
        return result;
    storeConnectState(*response);

    m_logManager->AddDeviceAuditLog(GetSessionID(), GetUserName(), GetHost(),
                                    static_cast<int>(AuditOperationType::Added), device.deviceID);
    m_logManager->AddDeviceStatusAuditLog(GetSessionID(), GetUserName(), GetHost(),
                                          static_cast<int>(AuditOperationType::Connect), device.deviceID);
    for (const auto& [channelID, channel] : device.channels)
        auditChannelAdded(device.deviceID, channelID);
    return ErrorCode::Success;
}

ErrorCode UserSession::SaveGrownDevice(const std::shared_ptr<DeviceConnectResponse>& response, const Device& stored)
{
    if (!response)
        return ErrorCode::InvalidRequest;
    Device& device = response->device;
    device.name = stored.name;
    std::vector<std::string> gained;
    for (auto& [channelID, channel] : device.channels) {
        auto kept = stored.channels.find(channelID);
        if (kept != stored.channels.end()) {
            channel.name = kept->second.name;
            continue;
        }
        if (channel.name.empty())
            channel.name = channel.deviceChannelName;
        gained.push_back(channelID);
    }
    const ErrorCode result = m_databaseManager->SaveDevice(device);
    if (result != ErrorCode::Success)
        return result;
    storeConnectState(*response);
    for (const std::string& channelID : gained)
        auditChannelAdded(device.deviceID, channelID);
    return ErrorCode::Success;
}

void UserSession::auditChannelAdded(const std::string& deviceID, const std::string& channelID)
{
    m_logManager->AddChannelAuditLog(GetSessionID(), GetUserName(), GetHost(),
                                     static_cast<int>(AuditOperationType::Added), deviceID, channelID);
}

ErrorCode UserSession::ConnectDevice(const std::shared_ptr<DeviceConnectResponse>& response)
{
    CLOG_DEBUG(LogTag::Service, "UserSession::ConnectDevice: Start");
    if (!response)
        return ErrorCode::InvalidRequest;
    // The stored name and channel settings win over what the device says.
    m_databaseManager->UpdateDeviceName(response->device, response->deviceProfileInfo);
    const ErrorCode result = m_databaseManager->SaveDevice(response->device);
    if (result == ErrorCode::Success)
        storeConnectState(*response);
    return result;
}

std::shared_ptr<ResponseBase> UserSession::SaveDevices(const std::vector<Device>& devices)
{
    auto response = MakeResponse(m_databaseManager->SaveDevices({devices.begin(), devices.end()}));
    if (response->errorCode != ErrorCode::Success)
        return response;
    for (const Device& device : devices)
        m_logManager->AddDeviceAuditLog(GetSessionID(), GetUserName(), GetHost(),
                                        static_cast<int>(AuditOperationType::Updated), device.deviceID);
    return response;
}

std::shared_ptr<ResponseBase> UserSession::SaveDevices(const std::shared_ptr<UpdateDevicesRequest>& request)
{
    if (!request)
        return MakeResponse(ErrorCode::InvalidRequest);
    return SaveDevices(request->devices);
}

std::shared_ptr<ResponseBase> UserSession::SaveDevices(const std::shared_ptr<SaveDevicesCredentialRequest>& request)
{
    if (!request)
        return MakeResponse(ErrorCode::InvalidRequest);
    return SaveDevices(request->devices);
}

ErrorCode UserSession::RemoveDevices(const std::vector<std::string>& deviceIDs, UserGroupMap& userGroupsOut,
                                     LayoutMap& layoutsOut, IdList& removedBookmarkIDs)
{
    return RemoveDevices(IdList(deviceIDs.begin(), deviceIDs.end()), userGroupsOut, layoutsOut,
                         removedBookmarkIDs);
}

ErrorCode UserSession::RemoveDevices(const IdList& deviceIDs, UserGroupMap& userGroupsOut, LayoutMap& layoutsOut,
                                     IdList& removedBookmarkIDs)
{
    // The records are copied first: after the removal nothing names them.
    // An id without a stored device removes nothing and is not reported.
    std::vector<Device> removed;
    for (const std::string& id : deviceIDs) {
        const Device& device = m_databaseManager->GetDevice(id);
        if (!device.deviceID.empty())
            removed.push_back(device);
    }
    const ErrorCode result =
        m_databaseManager->RemoveDevices(deviceIDs, userGroupsOut, layoutsOut, removedBookmarkIDs);
    if (result != ErrorCode::Success)
        return result;

    for (const Device& device : removed) {
        m_logManager->AddDeviceAuditLog(GetSessionID(), GetUserName(), GetHost(),
                                        static_cast<int>(AuditOperationType::Removed), device.deviceID);
        for (const auto& [channelID, channel] : device.channels)
            m_logManager->AddChannelAuditLog(GetSessionID(), GetUserName(), GetHost(),
                                             static_cast<int>(AuditOperationType::Removed), device.deviceID,
                                             channelID);
    }
    const std::int64_t removedAt = now();
    for (const Device& device : removed) {
        auto deleted = std::make_shared<DeletedDevice>();
        deleted->deviceID = device.deviceID;
        deleted->createTime = removedAt;
        deleted->model = device.modelName;
        deleted->name = device.name;
        deleted->mac = device.macAddress;
        for (const auto& [channelID, channel] : device.channels)
            deleted->channels.emplace(channelID, DeletedChannel{device.deviceID, channelID, channel.name});
        m_logManager->AddDeletedDevice(deleted);
    }
    return ErrorCode::Success;
}

std::shared_ptr<ResponseBase> UserSession::SaveChannels(const std::shared_ptr<SaveChannelsRequest>& request,
                                                        UserGroupMap& userGroupsOut, LayoutMap& layoutsOut,
                                                        IdList& removedBookmarkIDs)
{
    CLOG_INFO(LogTag::Service, "UserSession::SaveChannels");
    if (!request)
        return MakeResponse(ErrorCode::InvalidRequest);
    if (!SessionSupport::MayArrangeResources(*this))
        return MakeResponse(ErrorCode::PermissionDenied);
    const std::list<DeviceChannel> channels(request->channels.begin(), request->channels.end());
    auto response =
        MakeResponse(m_databaseManager->SaveChannels(channels, userGroupsOut, layoutsOut, removedBookmarkIDs));
    if (response->errorCode != ErrorCode::Success)
        return response;
    for (const DeviceChannel& channel : channels) {
        CLOG_INFO(LogTag::Service, "UserSession::SaveChannels - AddChannelAuditLog");
        m_logManager->AddChannelAuditLog(GetSessionID(), GetUserName(), GetHost(),
                                         static_cast<int>(AuditOperationType::Updated), channel.deviceID,
                                         channel.channelID);
    }
    return response;
}

const Device& UserSession::GetDevice(const std::string& deviceID) const
{
    return m_databaseManager->GetDevice(deviceID);
}

const std::map<std::string, DeviceProfileInfo>& UserSession::GetDeviceProfileInfos() const
{
    return m_databaseManager->GetDeviceProfileInfos();
}

} // namespace Corvane::Core
