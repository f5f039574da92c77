// Registration, update and removal of devices, and the start-up job that
// connects every stored device.
//
// Registration is the one place where the core talks to a device before it
// is stored: the new client is held by the registration alone while it
// connects; it enters m_devices only once the device is stored. A refused
// or failed registration leaves no client in m_devices and nothing in the
// database.

#include "CoreService.h"

#include "CoreServiceUtil.h"
#include "UserSession.h"
#include "database/DatabaseManager.h"

#include <Cloud/CloudService.h>
#include <Events/CoreEvents.h>
#include <Events/Z4DeviceConnectionTypeChangeEvent.h>
#include <Log.h>
#include <Requests/ServiceDeviceRequests.h>
#include <Requests/ServiceLayoutRequests.h>
#include <Responses/ServiceDeviceResponses.h>

#include <QUuid>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Corvane::Core {

namespace {

using Corvane::Device::BaseDeviceClient;
using Corvane::Device::DeviceConnectRequest;
using Corvane::Device::Z4DeviceConnectionTypeChangeEvent;

constexpr const char* Tag = LogTag::Service;

// Media protocol of a registration's first connection: the connection
// procedure picks the transport itself.
constexpr std::int32_t MediaProtocolChosenAtConnect = 4;
// Device status of a device registered without a working connection.
constexpr std::int32_t DeviceStatusNotConnected = 3;

constexpr const char* FirstChannelID = "1";

// Whether a failed first connection still registers the device.
bool RegistersAfterFailure(ErrorCode error, std::uint8_t registrationMode)
{
    if (registrationMode >= 2)
        return true;
    return registrationMode == 1 && error == ErrorCode::AuthenticationFailed;
}

// The connection type follows the way a partner-edition device was reached.
void NormaliseConnectionType(DeviceConnectionInfo& info)
{
    if (info.connectedType == ConnectedTypeZ4DDNS)
        info.connectionType = ConnectionTypeZ4DDNS;
    else if (info.connectedType == ConnectedTypeZ4SIP || info.connectedType == ConnectedTypeZ4SIPRelay)
        info.connectionType = ConnectionTypeZ4SIP;
}

std::string NewGroupID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

} // namespace

// ---- AddDevice ---------------------------------------------------------------------

void CoreService::OnAddDevice(const std::shared_ptr<AddDeviceRequest>& request,
                              const std::shared_ptr<ResponseBase>& response, const ResponseHandler& handler)
{
    const std::string& deviceID = request->deviceID;
    CLOG_DEBUG(Tag, "Add new device, deviceUUID={}", deviceID);
    if (m_devices.count(deviceID) != 0) {
        CLOG_WARN(Tag, "Already exist deviceUUID={}, do not register the device.", deviceID);
        response->errorCode = ErrorCode::InvalidRequest;
        Reply(handler, response);
        return;
    }
    const std::int32_t protocolType = request->connectionInfo.deviceProtocolType;
    std::shared_ptr<BaseDeviceClient> client = CreateDeviceClient(deviceID, protocolType);
    if (!client) {
        CLOG_WARN(Tag, "Invalid deviceType deviceUUID={}, deviceProtocolType={}, do not register the device.",
                  deviceID, protocolType);
        response->errorCode = ErrorCode::InvalidRequest;
        Reply(handler, response);
        return;
    }

    auto connect = std::make_shared<DeviceConnectRequest>();
    connect->deviceID = deviceID;
    connect->connectionInfo = request->connectionInfo;
    connect->connectionInfo.mediaProtocolType = MediaProtocolChosenAtConnect;
    connect->isAddDevice = true;
    connect->isReconnect = false;

    // The client is not in m_devices yet: it is asked directly, and the
    // answer is taken back onto the strand before anything is touched. The
    // reply handler keeps the client alive until the answer and then lets go
    // of it, so a client that keeps its handlers holds no cycle through it;
    // a second answer finds nothing to register.
    auto pending = std::make_shared<std::shared_ptr<BaseDeviceClient>>(client);
    auto self = shared_from_this();
    client->DeviceConnect(
        connect, weak_callback(self, [this, request, response, handler, pending](
                                         const std::shared_ptr<ResponseBase>& answer) {
            std::shared_ptr<BaseDeviceClient> answered = std::move(*pending);
            pending->reset();
            if (!answered)
                return;
            postToCommandStrand([this, request, response, handler, answered, answer] {
                onAddDeviceConnected(request, response, answered, answer, handler);
            });
        }));
}

void CoreService::onAddDeviceConnected(const std::shared_ptr<AddDeviceRequest>& request,
                                       const std::shared_ptr<ResponseBase>& response,
                                       const std::shared_ptr<BaseDeviceClient>& client,
                                       const std::shared_ptr<ResponseBase>& answer, const ResponseHandler& handler)
{
    const std::string& deviceID = request->deviceID;
    // A client that fails early may answer with a plain ResponseBase; the
    // registration then works on empty records with that error code.
    auto connected = std::dynamic_pointer_cast<DeviceConnectResponse>(answer);
    if (!connected) {
        connected = std::make_shared<DeviceConnectResponse>();
        connected->errorCode = answer ? answer->errorCode : ErrorCode::NoResponse;
    }
    const ErrorCode error = connected->errorCode;

    if (error != ErrorCode::Success && !RegistersAfterFailure(error, request->registrationMode)) {
        client->Release();
        response->errorCode = error == ErrorCode::MovedPermanently ? ErrorCode::NetworkError : error;
        Reply(handler, response);
        return;
    }
    // Two registrations of one id may both pass the first step while their
    // devices connect; only the first to get here registers.
    if (m_devices.count(deviceID) != 0) {
        CLOG_WARN(Tag, "Already exist deviceUUID={}, do not register the device.", deviceID);
        client->Release();
        response->errorCode = ErrorCode::InvalidRequest;
        Reply(handler, response);
        return;
    }

    Device& device = connected->device;
    if (error != ErrorCode::Success) {
        // Registered without a working connection: what the caller knows.
        device.deviceID = deviceID;
        device.connectionInfo = request->connectionInfo;
        device.modelName = request->model;
        device.macAddress = request->mac;
        if (device.channels.count(FirstChannelID) == 0) {
            DeviceChannel channel;
            channel.deviceID = deviceID;
            channel.channelID = FirstChannelID;
            device.channels.emplace(FirstChannelID, channel);
        }
        DeviceStatus status;
        status.deviceID = deviceID;
        status.status = DeviceStatusNotConnected;
        ChannelStatus channelStatus;
        channelStatus.deviceID = deviceID;
        channelStatus.channelID = FirstChannelID;
        channelStatus.status = 0;
        status.channelStatuses.emplace(FirstChannelID, channelStatus);
        connected->deviceStatus = std::move(status);
    } else {
        UpdateChannelProfiles(connected->deviceProfileInfo, connected->deviceStatus, device);
        NormaliseConnectionType(device.connectionInfo);
    }

    const ErrorCode stored = m_userSession->AddDevice(connected);
    response->errorCode = stored;
    if (stored != ErrorCode::Success) {
        client->Release();
        Reply(handler, response);
        return;
    }

    m_devices[deviceID] = client;
    CLOG_INFO(Tag, "Added new device successfully, deviceUUID={}", deviceID);
    connected->errorCode = ErrorCode::Success;
    Reply(handler, connected);

    auto added = std::make_shared<AddDeviceEvent>();
    added->device = device;
    added->deviceStatus = connected->deviceStatus;
    processEvent(added);

    CheckDevicePasswordExpiry(connected);
    addDeviceGroup(device);

    if (device.connectionInfo.connectionType != ConnectionTypeZ4SIP)
        return;
    // Reached through the partner's SIP service: when its DDNS answers too,
    // the device is switched to the DDNS connection.
    auto self = shared_from_this();
    client->DeviceTryConnectingZ4DDNS(
        std::make_shared<RequestBase>(),
        weak_callback(self, [this, registered = device](const std::shared_ptr<ResponseBase>& ddnsAnswer) {
            if (!ddnsAnswer || ddnsAnswer->errorCode != ErrorCode::Success)
                return;
            CLOG_INFO(Tag, "AddDevice(): Initially ConnectedType Z4_SIP, but Z4DDNS getting success, change "
                           "connectionType to Z4DDNS");
            auto event = std::make_shared<Z4DeviceConnectionTypeChangeEvent>();
            event->device = registered;
            event->device.connectionInfo.connectionType = ConnectionTypeZ4DDNS;
            processEvent(event);
        }));
}

void CoreService::addDeviceGroup(const Device& device)
{
    auto saveGroup = std::make_shared<SaveGroupRequest>();
    saveGroup->group.groupID = NewGroupID();
    saveGroup->group.name = "Group_" + device.name;
    saveGroup->group.parentGroupID = NoGroupID;
    if (m_userSession->SaveGroup(saveGroup)->isSuccess()) {
        auto event = std::make_shared<SaveGroupEvent>();
        event->group = saveGroup->group;
        processEvent(event);
    }

    // Only the channels in use go into the group; the step runs (and its
    // event is published) even when no channel is in use.
    auto addMapping = std::make_shared<AddGroupMappingRequest>();
    addMapping->groupID = saveGroup->group.groupID;
    for (const auto& [channelID, channel] : device.channels) {
        if (!channel.use)
            continue;
        GroupMapping mapping;
        mapping.channelID = ChannelKey(device.deviceID, channelID);
        mapping.itemType = 0;
        addMapping->mappings.push_back(mapping);
    }
    if (m_userSession->AddGroupMapping(addMapping)->isSuccess()) {
        auto event = std::make_shared<AddGroupMappingEvent>();
        event->groupID = addMapping->groupID;
        event->mappings = addMapping->mappings;
        processEvent(event);
    }
}

// ---- UpdateDevices, SaveDevicesCredential ----------------------------------------------

void CoreService::OnUpdateDevices(const std::shared_ptr<UpdateDevicesRequest>& request,
                                  const ResponseHandler& handler)
{
    const ErrorCode result = m_userSession->SaveDevices(request)->errorCode;
    auto response = std::make_shared<UpdateDevicesResponse>();
    response->devices = request->devices;
    response->errorCode = result;
    Reply(handler, response);
    if (result != ErrorCode::Success)
        return;
    CLOG_INFO(Tag, "UpdateDevices++");
    auto event = std::make_shared<UpdateDevicesEvent>();
    CLOG_INFO(Tag, "UpdateDevices+++");
    event->devices = request->devices;
    processEvent(event);
    CLOG_INFO(Tag, "UpdateDevices++++");
}

void CoreService::OnSaveDevicesCredential(const std::shared_ptr<SaveDevicesCredentialRequest>& request,
                                          const ResponseHandler& handler)
{
    const ErrorCode result = m_userSession->SaveDevices(request)->errorCode;
    auto response = std::make_shared<SaveDevicesCredentialResponse>();
    response->devices = request->devices;
    response->errorCode = result;
    Reply(handler, response);
    if (result != ErrorCode::Success)
        return;
    CLOG_INFO(Tag, "SaveDevicesCredential++");
    auto event = std::make_shared<SaveDevicesCredentialEvent>();
    CLOG_INFO(Tag, "SaveDevicesCredential+++");
    event->devices = request->devices;
    processEvent(event);
    CLOG_INFO(Tag, "SaveDevicesCredential++++");
}

// ---- RemoveDevices ---------------------------------------------------------------------

void CoreService::OnRemoveDevices(const std::shared_ptr<RemoveDevicesRequest>& request,
                                  const std::shared_ptr<ResponseBase>& response, const ResponseHandler& handler)
{
    std::vector<std::string> productP2PIDs;
    for (const std::string& deviceID : request->ids) {
        const std::string& p2pID = m_userSession->GetDevice(deviceID).connectionInfo.productP2PID;
        if (!p2pID.empty())
            productP2PIDs.push_back(p2pID);
    }

    UserSession::UserGroupMap userGroupsOut;
    UserSession::LayoutMap layoutsOut;
    UserSession::IdList removedBookmarkIDs;
    response->errorCode = m_userSession->RemoveDevices(request->ids, userGroupsOut, layoutsOut, removedBookmarkIDs);
    if (response->isFailed()) {
        // Nothing was removed: the clients and the cloud entries stay.
        Reply(handler, response);
        return;
    }

    if (m_cloudService)
        m_cloudService->asyncDeleteDevices(productP2PIDs);
    for (const std::string& deviceID : request->ids) {
        auto found = m_devices.find(deviceID);
        if (found == m_devices.end()) {
            CLOG_WARN(Tag, "Remove device error, can not find deviceUUID={}", deviceID);
            continue;
        }
        CLOG_INFO(Tag, "Remove device, deviceUUID={}", deviceID);
        found->second->Release();
        m_devices.erase(found);
    }
    Reply(handler, response);

    for (const auto& [userGroupID, userGroup] : userGroupsOut) {
        auto event = std::make_shared<SaveUserGroupEvent>();
        event->userGroup = userGroup;
        processEvent(event);
    }
    if (!layoutsOut.empty()) {
        auto event = std::make_shared<SaveLayoutsEvent>();
        event->layouts = layoutsOut;
        processEvent(event);
    }
    if (!removedBookmarkIDs.empty()) {
        auto event = std::make_shared<RemoveBookmarksEvent>();
        event->bookmarkIDs.assign(removedBookmarkIDs.begin(), removedBookmarkIDs.end());
        processEvent(event);
    }
    auto removed = std::make_shared<RemoveDevicesEvent>();
    removed->deviceIDs = request->ids;
    processEvent(removed);
}

// ---- GetDeviceProfile ------------------------------------------------------------------

void CoreService::OnGetDeviceProfile(const std::shared_ptr<GetDeviceProfileRequest>& request,
                                     const ResponseHandler& handler)
{
    auto response = std::make_shared<GetDeviceProfileResponse>();
    const auto& profileInfos = m_userSession->GetDeviceProfileInfos();
    auto found = profileInfos.find(request->deviceID);
    if (found != profileInfos.end()) {
        response->deviceProfileInfo.deviceID = found->second.deviceID;
        response->deviceProfileInfo.profiles = found->second.profiles;
    }
    CLOG_INFO(Tag, "GetDeviceProfile, deviceUUID={}", request->deviceID);
    Reply(handler, response);
}

// ---- start-up connection of the stored devices ----------------------------------------------

void CoreService::connectAllDevicesJob()
{
    // A copy: connecting may change the stored devices under the walk.
    const std::map<std::string, Device> storedDevices = m_databaseManager->GetDevices();
    for (const auto& [deviceID, device] : storedDevices) {
        if (m_devices.count(deviceID) != 0)
            continue;
        std::shared_ptr<BaseDeviceClient> client =
            CreateDeviceClient(deviceID, device.connectionInfo.deviceProtocolType);
        if (!client)
            continue;
        m_devices[deviceID] = client;
        if (!device.connectionInfo.use)
            continue;
        auto connect = std::make_shared<DeviceConnectRequest>();
        connect->deviceID = deviceID;
        connect->connectionInfo = device.connectionInfo;
        connect->connectionInfo.usageDtlsMode = device.connectionInfo.usageDtlsMode;
        connect->isAddDevice = false;
        connect->isReconnect = false;
        CLOG_DEBUG(Tag, "connectAllDevices() dtls={}", connect->connectionInfo.usageDtlsMode);
        // The core connects its devices itself, whoever is logged in.
        postToCommandStrand([this, connect] { connectDeviceOnStrand(connect, {}); });
    }
}

// ---- a single-channel device that grew ---------------------------------------------------------

ErrorCode CoreService::RearrangeDeviceChannels(const std::shared_ptr<DeviceConnectResponse>& answer)
{
    Device& device = answer->device;
    const Device stored = m_userSession->GetDevice(device.deviceID);
    const bool keepsStoredChannels =
        !stored.deviceID.empty() &&
        std::all_of(stored.channels.begin(), stored.channels.end(),
                    [&](const auto& entry) { return device.channels.count(entry.first) != 0; });

    if (!keepsStoredChannels) {
        // A stored channel is gone: what referred to it cannot stay.
        UserSession::UserGroupMap userGroupsOut;
        UserSession::LayoutMap layoutsOut;
        UserSession::IdList removedBookmarkIDs;
        const std::vector<std::string> ids{stored.deviceID.empty() ? device.deviceID : stored.deviceID};
        ErrorCode result = m_userSession->RemoveDevices(ids, userGroupsOut, layoutsOut, removedBookmarkIDs);
        CLOG_WARN(Tag, "DeviceConnect(), rearrange removeDevice :{}", static_cast<int>(result));
        if (result != ErrorCode::Success)
            return result;
        result = m_userSession->AddDevice(answer);
        CLOG_WARN(Tag, "DeviceConnect(), rearrange AddDevice :{}", static_cast<int>(result));
        return result;
    }

    // The device keeps its record; the session saves it in place and
    // audits the channels it gained.
    const ErrorCode result = m_userSession->SaveGrownDevice(answer, stored);
    CLOG_WARN(Tag, "DeviceConnect(), rearrange keep device :{}, channels {} -> {}", static_cast<int>(result),
              stored.channels.size(), device.channels.size());
    return result;
}

} // namespace Corvane::Core
