#include "DeviceObjectComposer.h"

#include "Log.h"
#include "Records/DeviceEnums.h"
#include "Utility/FisheyeModel.h"

#include <boost/algorithm/string/trim.hpp>

#include <chrono>
#include <cstdlib>

namespace Corvane::Device {
namespace {

constexpr const char* Tag = ""; // the messages carry their own "[CONFIG]" marker

constexpr std::int32_t TypeCamera = static_cast<std::int32_t>(Core::DeviceType::Camera);
constexpr std::int32_t TypeRecorder = static_cast<std::int32_t>(Core::DeviceType::Recorder);
constexpr std::int32_t StatusConnected = static_cast<std::int32_t>(Core::DeviceStatusType::Connected);
constexpr std::int32_t StatusConnectedAfterChange =
    static_cast<std::int32_t>(Core::DeviceStatusType::ConnectedAfterConfigChange);
constexpr std::int32_t ChannelDisconnected = static_cast<std::int32_t>(Core::ChannelStatusType::Disconnected);
constexpr std::int32_t ChannelConnected = static_cast<std::int32_t>(Core::ChannelStatusType::Connected);
constexpr std::int32_t ChannelDeactivated = static_cast<std::int32_t>(Core::ChannelStatusType::Deactivated);

std::int64_t SystemNowMsec()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// "-2x" -> -2.0; a text that is not a number gives -1.
float PlaybackSpeedValue(std::string text)
{
    const std::size_t x = text.find('x');
    if (x != std::string::npos)
        text.erase(x, 1);
    boost::algorithm::trim(text);
    if (text.empty())
        return -1.0f;
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    if (end == text.c_str())
        return -1.0f;
    return value;
}

// The 0-based index of a channel identifier ("1" -> 0); 1 when unreadable.
std::int32_t ChannelIndexOf(const std::string& channelID)
{
    int number = 1;
    tryStoi(channelID, number, 1);
    return static_cast<std::int32_t>(static_cast<std::int64_t>(number) - 1);
}

} // namespace

DeviceObjectComposer::DeviceObjectComposer() : DeviceObjectComposer(Clock{}) {}

DeviceObjectComposer::DeviceObjectComposer(Clock clock) : m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = SystemNowMsec;
}

DeviceObjectComposer::~DeviceObjectComposer() = default;

// Each setter replaces its member; copying an object onto itself is safe for
// the standard containers, so no self-test is needed.
void DeviceObjectComposer::setDeviceInfo(const SystemDeviceInfo& info) { m_deviceInfo = info; }
void DeviceObjectComposer::setSystemDate(const Core::DeviceDateInfo& date) { m_systemDate = date; }
void DeviceObjectComposer::setVideoSources(const VideoSourceMap& sources) { m_videoSources = sources; }
void DeviceObjectComposer::setVideoProfiles(const VideoProfileMap& profiles) { m_videoProfiles = profiles; }
void DeviceObjectComposer::setVideoProfilePolicies(const VideoProfilePolicyMap& policies)
{
    m_videoProfilePolicies = policies;
}
void DeviceObjectComposer::setAttributes(const Core::DeviceAttributes& attributes) { m_attributes = attributes; }
void DeviceObjectComposer::setRecordingStorage(const RecordingStorage& storage) { m_recordingStorage = storage; }
void DeviceObjectComposer::setRecordingGeneral(const RecordingGeneralMap& general) { m_recordingGeneral = general; }
void DeviceObjectComposer::setAlarmOutputs(const AlarmOutputMap& outputs) { m_alarmOutputs = outputs; }
void DeviceObjectComposer::setAlarmInputs(const AlarmInputMap& inputs) { m_alarmInputs = inputs; }
void DeviceObjectComposer::setNetworkAlarmInputs(const NetworkAlarmInputMap& inputs)
{
    m_networkAlarmInputs = inputs;
}
void DeviceObjectComposer::setAudioOutputs(const AudioOutputMap& outputs) { m_audioOutputs = outputs; }
void DeviceObjectComposer::setCameraRegisters(const CameraRegisterMap& registers)
{
    m_cameraRegisters = registers;
}
void DeviceObjectComposer::setCameraUpgrades(const CameraUpgradeMap& upgrades) { m_cameraUpgrades = upgrades; }
void DeviceObjectComposer::setNetworkInterfaces(const NetworkInterfaceMap& interfaces)
{
    m_networkInterfaces = interfaces;
}
void DeviceObjectComposer::setSchemaEventNames(const std::vector<std::string>& names)
{
    m_schemaEventNames = names;
}

void DeviceObjectComposer::setTextPosConfigs(const std::vector<PosConf>& configs)
{
    m_textPosConfigs = configs;
    m_anyTextPosEnabled = false;
    for (const PosConf& conf : m_textPosConfigs)
        m_anyTextPosEnabled = m_anyTextPosEnabled || conf.enable;
}

std::int32_t DeviceObjectComposer::deviceType() const
{
    return static_cast<std::int32_t>(m_deviceInfo.category);
}

bool DeviceObjectComposer::isRecorder() const
{
    return deviceType() == TypeRecorder;
}

bool DeviceObjectComposer::isConnected() const
{
    return m_deviceStatus.status == StatusConnected || m_deviceStatus.status == StatusConnectedAfterChange;
}

void DeviceObjectComposer::setDeviceStatus(std::int32_t status)
{
    m_deviceStatus.status = status;
    for (auto& [channelID, channelStatus] : m_deviceStatus.channelStatuses)
        channelStatus.status = ChannelDisconnected;
}

std::int32_t DeviceObjectComposer::ChannelStatusFor(std::int32_t index) const
{
    const std::int32_t type = deviceType();
    if (type == TypeCamera)
        return m_videoProfiles.count(index) ? ChannelConnected : ChannelDisconnected;
    const auto source = m_videoSources.find(index);
    if (source == m_videoSources.end())
        return ChannelDeactivated;
    std::int32_t status = Core::toChannelStatus(type, source->second.state);
    // A slot that says it has video but offers no stream profile cannot be
    // played.
    if (status == ChannelConnected && !m_videoProfiles.count(index))
        status = ChannelDisconnected;
    return status;
}

void DeviceObjectComposer::rebuildDeviceObject(const std::string& deviceID,
                                               const Core::DeviceConnectionInfo& connectionInfo)
{
    const auto started = std::chrono::steady_clock::now();
    CLOG_DEBUG(Tag, "[CONFIG] rebuildDeviceObject() START, uuid={}", deviceID);

    Core::Device d;
    Core::DeviceStatus s;
    d.deviceID = deviceID;
    d.connectionInfo = connectionInfo;
    d.modelName = m_deviceInfo.model;
    d.deviceName = m_deviceInfo.deviceName;
    d.macAddress = m_deviceInfo.connectedMacAddress;
    d.deviceType = deviceType();
    d.firmwareVersion = m_deviceInfo.firmwareVersion;
    d.websocketSupported = m_deviceInfo.isWebSocketSupported;
    d.deviceCertificateResult = m_deviceCertificateResult;
    d.utcOffsetMinutes = static_cast<std::int32_t>(m_systemDate.utcOffsetMinutes);
    d.dstEnable = m_systemDate.dstEnable;
    if (m_systemDate.dstEnable) {
        d.dstBiasMinutes = m_systemDate.dstBiasMinutes;
        d.dstStartMonth = m_systemDate.dstStartMonth;
        d.dstStartDay = m_systemDate.dstStartDay;
        d.dstStartHour = static_cast<std::int32_t>(m_systemDate.dstStartHour);
        d.dstStartMinute = static_cast<std::int32_t>(m_systemDate.dstStartMinute);
        d.dstEndMonth = m_systemDate.dstEndMonth;
        d.dstEndDay = m_systemDate.dstEndDay;
        d.dstEndHour = static_cast<std::int32_t>(m_systemDate.dstEndHour);
        d.dstEndMinute = static_cast<std::int32_t>(m_systemDate.dstEndMinute);
    }
    s.deviceID = deviceID;
    s.status = StatusConnected;

    const Core::DeviceAttributes& a = m_attributes;
    Core::DeviceCapability& cap = d.capability;
    cap.supportConfigBackup = a.configBackup;
    cap.configBackupKeyEncrypted = a.configBackupKeyEncrypted;
    cap.supportConfigRestore = a.configRestore;
    cap.configRestoreKeyEncrypted = a.configRestoreKeyEncrypted;
    cap.supportFirmwareUpdate = a.fwUpdate;
    cap.supportUserUpdate = a.userAddUpdate;
    cap.supportManualRecording = a.manualRecordingStart;
    cap.supportSearchByUTCTime = a.searchByUTCTime;
    cap.supportSearchPeriod = a.searchPeriod;
    cap.supportDualTrackRecording = a.dualTrackRecording;
    cap.supportEventSearch = a.eventSearch;
    cap.supportPlaybackSpeed = !a.playbackSpeeds.empty();
    cap.isRecorder = isRecorder();
    cap.isNotRecorder = !isRecorder();
    cap.supportThumbnail = a.thumbnail;
    cap.supportSnapshot = a.snapshot;
    cap.supportQuickPlayClientType = a.quickPlayClientType;
    cap.supportPasswordExpiry = a.passwordExpiry;
    for (const std::string& speed : a.playbackSpeeds)
        cap.playbackSpeeds.push_back(PlaybackSpeedValue(speed));
    if (!m_schemaEventNames.empty())
        cap.dynamicEventNames = m_schemaEventNames;
    else
        cap.dynamicEventNames = a.dynamicEventNames;
    cap.timelineRecordTypes.assign(a.timelineTypes.begin(), a.timelineTypes.end());
    cap.eventSearchResultTypes = a.eventSearchResultTypes;

    const std::int32_t type = deviceType();
    for (std::int32_t i = 0; i < m_attributes.maxChannel; ++i) {
        const std::string channelID = std::to_string(static_cast<std::int64_t>(i) + 1);
        Core::DeviceChannel c;
        c.deviceID = deviceID;
        c.channelID = channelID;
        Core::ChannelStatus cs;
        cs.deviceID = deviceID;
        cs.channelID = channelID;
        if (type == TypeCamera) {
            c.deviceChannelName = channelID;
            cs.status = ChannelStatusFor(i);
        } else if (const auto source = m_videoSources.find(i); source != m_videoSources.end()) {
            c.deviceChannelName = source->second.name;
            cs.status = ChannelStatusFor(i);
            CLOG_DEBUG(Tag, "[CONFIG] rebuildDevice() START, name={} status={} source={}", source->second.name,
                       cs.status, source->second.state);
        }
        rebuildDevice(c);
        if (type == TypeRecorder && m_networkAlarmInputs.count(i))
            c.channelInputs.emplace("1", Core::ChannelInput{deviceID, channelID, "1"});
        d.channels.emplace(channelID, std::move(c));
        s.channelStatuses.emplace(channelID, std::move(cs));
    }

    for (const auto& [index, input] : m_alarmInputs) {
        const std::string id = std::to_string(index);
        d.deviceInputs.emplace(id, Core::DeviceInput{deviceID, id});
    }
    for (const auto& [index, output] : m_alarmOutputs) {
        const std::string id = std::to_string(index);
        d.deviceOutputs.emplace(id, Core::DeviceOutput{deviceID, id, output.type == "Alarmout" ? 0 : 1});
    }
    for (const PosConf& pos : m_textPosConfigs) {
        Core::DeviceTextPos text;
        text.deviceID = deviceID;
        text.posID = pos.posID;
        text.posName = pos.deviceName;
        text.enable = pos.enable;
        text.encodingType = pos.encodingType;
        d.textPosDevices.emplace(pos.posID, std::move(text));
    }

    rebuildProfileInfo(deviceID);
    m_device = std::move(d);
    m_deviceStatus = std::move(s);

    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    CLOG_DEBUG(Tag,
               "[CONFIG] rebuildDeviceObject() Elapsed: {:.3} seconds, channel={}, deviceInput={}, deviceOutput={}",
               elapsed.count(), m_device.channels.size(), m_device.deviceInputs.size(),
               m_device.deviceOutputs.size());
}

void DeviceObjectComposer::rebuildDevice(Core::DeviceChannel& c)
{
    const std::int32_t i = ChannelIndexOf(c.channelID);
    Core::DeviceAttributes& a = m_attributes;

    const Core::MediaChannelAttributes& media = a.mediaChannels[i];
    c.supportLive = media.live;
    c.supportAudioIn = media.audioIn;
    c.supportAudioOut = media.channelAudioOutput;

    const Core::RecordingChannelAttributes& recording = a.recordingChannels[i];
    c.supportPlayback = recording.searchTimeline;
    c.supportBackup = recording.backup;
    c.supportPersonSearch = recording.personSearch;
    c.supportFaceSearch = recording.faceSearch;
    c.supportVehicleSearch = recording.vehicleSearch;
    c.supportOcrSearch = recording.ocrSearch;
    c.supportSmartSearch = recording.smartSearch;
    c.supportSmartSearchFilter = a.aiFeature && recording.smartSearch;
    c.supportEventSearch = recording.searchEvent;
    c.supportDualTrackRecording = a.dualTrackRecording;

    const Core::PtzChannelAttributes& ptz = a.ptzChannels[i];
    c.supportPanTilt = ptz.continuousPan && ptz.continuousTilt;
    c.supportZoom = ptz.continuousZoom;
    c.supportFocus = ptz.continuousFocus;
    c.supportIris = ptz.continuousIris;
    c.supportPtzHome = ptz.home;
    c.supportAreaZoom = ptz.areaZoom;
    c.supportPreset = ptz.preset;
    c.supportSwing = ptz.swing;
    c.supportGroup = ptz.group;
    c.supportTour = ptz.tour;
    c.supportTrace = ptz.trace;
    c.auxCommands = ptz.auxCommands;

    c.supportAutoTracking = a.trackingChannels[i];

    const Core::ImageChannelAttributes& image = a.imageChannels[i];
    c.supportSimpleFocus = image.simpleFocus;
    c.supportResetFocus = image.resetFocus;
    c.supportAutoFocus = image.autoFocus;
    c.supportDefog = image.defog;

    if (const auto reg = m_cameraRegisters.find(i); reg != m_cameraRegisters.end()) {
        c.channelModelName = reg->second.model;
        c.channelIPAddress = reg->second.ipAddress;
        c.fisheyeEnable = IsFisheyeModel(reg->second.model, c.fisheyeLensType);
        if (c.fisheyeEnable)
            c.fisheyeMount = 0;
        CLOG_DEBUG(Tag, "[CONFIG] rebuildDevice() START, channel model name={} fisheyeEnable={} fisheyeLensType={}",
                   c.channelModelName, c.fisheyeEnable, c.fisheyeLensType);
    }
    if (const auto upgrade = m_cameraUpgrades.find(i); upgrade != m_cameraUpgrades.end()) {
        c.channelFirmwareVersion = upgrade->second.currentVersion;
        c.upgradeable = upgrade->second.upgradeable;
    }
}

Core::VideoProfileInfo DeviceObjectComposer::MakeProfileInfo(const std::string& deviceID,
                                                             const std::string& channelID,
                                                             std::int32_t profileNumber,
                                                             const VideoProfile* profile) const
{
    Core::VideoProfileInfo info;
    info.deviceID = deviceID;
    info.channelID = channelID;
    info.profileID = std::to_string(profileNumber);
    if (profile) {
        info.name = profile->name;
        info.codec = Core::toVideoCodecType(profile->encodingType);
        info.width = profile->width;
        info.height = profile->height;
        info.frameRate = profile->frameRate;
        info.bitrate = profile->bitrate;
        info.compressionLevel = profile->compressionLevel;
        info.govLength = profile->govLength;
        info.profile = profile->profile;
        info.bitrateControlType = profile->bitrateControlType;
    }
    return info;
}

namespace {

void LogProfileLine(const Core::VideoProfileInfo& info)
{
    CLOG_DEBUG(Tag, "DEVICE={}, CHANNEL={}, PROFILE={}, NAME={}, ALIAS({}:{}), CODEC={}, Resolution={}x{}, Framerate={}",
               info.deviceID, info.channelID, info.profileID, info.name, info.aliasID, info.aliasName, info.codec,
               info.width, info.height, info.frameRate);
}

} // namespace

void DeviceObjectComposer::rebuildProfileInfo(const std::string& deviceID)
{
    CLOG_DEBUG(Tag, "[CONFIG] rebuildProfileInfo(), deviceID={}", deviceID);
    Core::DeviceProfileInfo p;
    p.deviceID = deviceID;

    if (isRecorder()) {
        static const char* const roleNames[3] = {"Record", "Live", "Remote"};
        for (const auto& [index, policy] : m_videoProfilePolicies) {
            const auto channelProfiles = m_videoProfiles.find(index);
            if (channelProfiles == m_videoProfiles.end()) {
                CLOG_INFO(Tag, "deviceUUID={}, Can not find profileview in channel={}", deviceID, index);
                continue;
            }
            const std::string channelID = std::to_string(static_cast<std::int64_t>(index) + 1);
            const std::int32_t numbers[3] = {policy.recordProfile, policy.liveProfile, policy.networkProfile};
            for (int role = 0; role < 3; ++role) {
                CLOG_DEBUG(Tag, "[CONFIG] rebuildProfileInfo= {} - {}, deviceID={}, channel={}", role,
                           numbers[role], deviceID, channelID);
                const auto found = channelProfiles->second.find(numbers[role]);
                const VideoProfile* profile = found == channelProfiles->second.end() ? nullptr : &found->second;
                if (!profile)
                    CLOG_INFO(Tag, "Can not find profileID={}", numbers[role]);
                Core::VideoProfileInfo info = MakeProfileInfo(deviceID, channelID, numbers[role], profile);
                info.aliasID = std::to_string(role + 1);
                info.aliasName = roleNames[role];
                LogProfileLine(info);
                p.profiles[channelID][info.aliasID] = std::move(info);
            }
        }
    } else {
        for (const auto& [index, profiles] : m_videoProfiles) {
            const std::string channelID = std::to_string(static_cast<std::int64_t>(index) + 1);
            for (const auto& [number, profile] : profiles) {
                Core::VideoProfileInfo info = MakeProfileInfo(deviceID, channelID, number, &profile);
                info.aliasID = info.profileID;
                info.aliasName = profile.name;
                LogProfileLine(info);
                p.profiles[channelID][info.aliasID] = std::move(info);
            }
        }
    }
    m_profileInfo = std::move(p);
}

ConfigUriEvents DeviceObjectComposer::rebuildDeviceWithConfigUri(const ConfigUriComposer& changes)
{
    const std::string uuid = m_device.deviceID;
    CLOG_DEBUG(Tag, "[CONFIG] DeviceObjectComposer::rebuildDeviceWithConfigUri() START, uuid={}", uuid);

    if (changes.systemDate) {
        m_systemDate = *changes.systemDate;
        CLOG_DEBUG(Tag, "[CONFIG] DATE UPDATE, uuid={}", uuid);
    }
    if (changes.attributes) {
        m_attributes = *changes.attributes;
        CLOG_DEBUG(Tag, "[CONFIG] ATTRIBUTE UPDATE, uuid={}", uuid);
    }
    if (changes.videoSource) {
        m_videoSources = *changes.videoSource;
        CLOG_DEBUG(Tag, "[CONFIG] VIDEO SOURCE UPDATE, uuid={}", uuid);
    }
    if (changes.videoProfile) {
        m_videoProfiles = *changes.videoProfile;
        CLOG_DEBUG(Tag, "[CONFIG] VIDEO PROFILE UPDATE, uuid={}", uuid);
    }
    if (changes.videoProfilePolicy) {
        m_videoProfilePolicies = *changes.videoProfilePolicy;
        CLOG_DEBUG(Tag, "[CONFIG] VIDEO PROFILE POLICY UPDATE, uuid={}", uuid);
    }
    if (changes.recordingStorage) {
        m_recordingStorage = *changes.recordingStorage;
        CLOG_DEBUG(Tag, "[CONFIG] RECORDING STORAGE UPDATE, uuid={}", uuid);
    }
    if (changes.recordingGeneral) {
        m_recordingGeneral = *changes.recordingGeneral;
        CLOG_DEBUG(Tag, "[CONFIG] RECORDING GENERAL UPDATE, uuid={}", uuid);
    }

    ConfigUriEvents events;
    if (changes.systemDate || changes.attributes) {
        CLOG_DEBUG(Tag, "[CONFIG] NEW DEVICE STATUS EVENT, uuid={}", uuid);
        const Core::DeviceConnectionInfo connectionInfo = m_device.connectionInfo;
        rebuildDeviceObject(uuid, connectionInfo);
        auto event = std::make_shared<DeviceStatusEvent>();
        event->deviceID = uuid;
        event->deviceUtcTimeMsec = m_clock();
        event->serviceUtcTimeMsec = event->deviceUtcTimeMsec;
        event->deviceStatus = m_deviceStatus;
        if (event->deviceStatus.status == StatusConnected)
            event->deviceStatus.status = StatusConnectedAfterChange;
        event->device = m_device;
        event->profileInfo = m_profileInfo;
        std::get<0>(events) = std::move(event);
        return events;
    }

    if (changes.videoProfile || changes.videoProfilePolicy) {
        CLOG_DEBUG(Tag, "[CONFIG] NEW PROFILE INFO EVENT, uuid={}", uuid);
        rebuildProfileInfo(uuid);
        auto event = std::make_shared<DeviceProfileInfoEvent>();
        event->deviceID = uuid;
        event->deviceUtcTimeMsec = m_clock();
        event->serviceUtcTimeMsec = event->deviceUtcTimeMsec;
        event->profileInfo = m_profileInfo;
        std::get<2>(events) = std::move(event);
    }

    if (changes.videoSource) {
        auto event = std::make_shared<ChannelStatusEvent>();
        event->deviceID = uuid;
        const std::int32_t type = deviceType();
        for (std::int32_t i = 0; i < m_attributes.maxChannel; ++i) {
            const std::string channelID = std::to_string(static_cast<std::int64_t>(i) + 1);
            Core::DeviceChannel c;
            c.deviceID = uuid;
            c.channelID = channelID;
            Core::ChannelStatus cs;
            cs.deviceID = uuid;
            cs.channelID = channelID;

            auto previous = m_deviceStatus.channelStatuses.find(channelID);
            if (previous == m_deviceStatus.channelStatuses.end()) {
                Core::ChannelStatus created;
                created.deviceID = uuid;
                created.channelID = channelID;
                previous = m_deviceStatus.channelStatuses.emplace(channelID, std::move(created)).first;
            }
            std::int32_t status = ChannelDeactivated;
            if (type == TypeCamera) {
                status = ChannelConnected;
            } else if (const auto source = m_videoSources.find(i); source != m_videoSources.end()) {
                c.deviceChannelName = source->second.name;
                status = ChannelStatusFor(i);
            }
            if (status == previous->second.status)
                continue;
            cs.status = status;
            if (status == ChannelConnected) {
                if (type == TypeCamera)
                    c.deviceChannelName = channelID;
                rebuildDevice(c);
                if (type == TypeRecorder) {
                    const auto stored = m_device.channels.find(channelID);
                    if (stored != m_device.channels.end())
                        c.channelInputs = stored->second.channelInputs;
                }
                cs.channel = c;
            }
            event->channelStatus[channelID] = cs;
            if (cs.channel) {
                m_device.channels[channelID] = std::move(*cs.channel);
                cs.channel.reset();
            }
            previous->second = std::move(cs);
        }
        CLOG_DEBUG(Tag, "[CONFIG] NEW CHANNEL STATUS EVENT, uuid={}, num_channels={}", uuid,
                   event->channelStatus.size());
        if (!event->channelStatus.empty()) {
            event->deviceUtcTimeMsec = m_clock();
            event->serviceUtcTimeMsec = event->deviceUtcTimeMsec;
            std::get<1>(events) = std::move(event);
        }
    }
    return events;
}

void DeviceObjectComposer::setSessionKey(const std::pair<std::string, std::string>& keyAndUser)
{
    for (auto& entry : m_sessionKeys) {
        if (entry.first == keyAndUser.first) {
            entry.second = keyAndUser.second;
            return;
        }
    }
    m_sessionKeys.push_back(keyAndUser);
}

void DeviceObjectComposer::releaseSessionKey(const std::string& user)
{
    for (auto& entry : m_sessionKeys) {
        if (entry.second == user) {
            entry.second.clear();
            return;
        }
    }
}

void DeviceObjectComposer::setDeviceCertificateResult(bool sameMacAddress, const std::string& result)
{
    CLOG_DEBUG(LogTag::None, "DeviceObjectComposer::setDeviceCertificateResult sameMacAddress{} tempResult:{}",
               sameMacAddress, result);
    if (result == "Jzb device certified")
        m_deviceCertificateResult = sameMacAddress ? "Device is certified" : "Device certicate's macaddress is invalid";
    else
        m_deviceCertificateResult = result;
    CLOG_DEBUG(LogTag::None, "DeviceObjectComposer::setDeviceCertificateResult finalResult:{}",
               m_deviceCertificateResult);
}

} // namespace Corvane::Device
