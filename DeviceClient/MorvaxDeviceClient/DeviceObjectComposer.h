#pragma once

// Per-device builder of the device model. A connect makes a fresh composer
// when the device-information reply arrives and stores every connect-time
// view result in it; the last connect step composes the Device, DeviceStatus
// and DeviceProfileInfo records from them. After the connect the composer
// keeps those records current: configuration changes hand it re-read views
// and receive the device events to send. It also holds the playback session
// keys and the outcome of the device-certificate check.
//
// All calls come on the owning device client's strand; there is no lock.
// Everyone outside the strand gets copies (connect response, events).

#include "Events/ChannelStatusEvent.h"
#include "Events/DeviceProfileInfoEvent.h"
#include "Events/DeviceStatusEvent.h"
#include "Records/Device.h"
#include "Records/DeviceAttributes.h"
#include "Records/DeviceConnectionInfo.h"
#include "Records/DeviceDateInfo.h"
#include "Records/DeviceProfileInfo.h"
#include "Records/DeviceStatus.h"
#include "cgis/EventSourcesCgi.h"
#include "cgis/IoCgi.h"
#include "cgis/MediaCgi.h"
#include "cgis/NetworkCgi.h"
#include "cgis/RecordingCgi.h"
#include "cgis/SystemCgi.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace Corvane::Device {

// The views one configuration-change batch re-read; each member stays empty
// unless its reload succeeded.
struct ConfigUriComposer {
    std::optional<Core::DeviceDateInfo> systemDate;
    std::optional<VideoSourceMap> videoSource;
    std::optional<VideoProfileMap> videoProfile;
    std::optional<VideoProfilePolicyMap> videoProfilePolicy;
    std::optional<RecordingStorage> recordingStorage;
    std::optional<RecordingGeneralMap> recordingGeneral;
    std::optional<Core::DeviceAttributes> attributes;
    std::optional<std::uint16_t> rtspPort;
    bool isChanged = false; // set by every successful reload but the RTSP one
};

// What rebuildDeviceWithConfigUri hands back: at most a device event, a
// channel event and a profile event, in this order.
using ConfigUriEvents = std::tuple<std::shared_ptr<DeviceStatusEvent>, std::shared_ptr<ChannelStatusEvent>,
                                   std::shared_ptr<DeviceProfileInfoEvent>>;

class DeviceObjectComposer
{
public:
    // Milliseconds since 1970 used to stamp events; injectable for tests.
    using Clock = std::function<std::int64_t()>;

    DeviceObjectComposer();
    explicit DeviceObjectComposer(Clock clock);
    ~DeviceObjectComposer();
    DeviceObjectComposer(const DeviceObjectComposer&) = delete;
    DeviceObjectComposer& operator=(const DeviceObjectComposer&) = delete;

    // --- view results, each replacing its member as a whole
    void setDeviceInfo(const SystemDeviceInfo& info);
    void setSystemDate(const Core::DeviceDateInfo& date);
    void setVideoSources(const VideoSourceMap& sources);
    void setVideoProfiles(const VideoProfileMap& profiles);
    void setVideoProfilePolicies(const VideoProfilePolicyMap& policies);
    void setAttributes(const Core::DeviceAttributes& attributes);
    void setRecordingStorage(const RecordingStorage& storage);
    void setRecordingGeneral(const RecordingGeneralMap& general);
    void setAlarmOutputs(const AlarmOutputMap& outputs);
    void setAlarmInputs(const AlarmInputMap& inputs);
    void setNetworkAlarmInputs(const NetworkAlarmInputMap& inputs);
    void setAudioOutputs(const AudioOutputMap& outputs);
    void setCameraRegisters(const CameraRegisterMap& registers);
    void setCameraUpgrades(const CameraUpgradeMap& upgrades);
    void setNetworkInterfaces(const NetworkInterfaceMap& interfaces);
    void setSchemaEventNames(const std::vector<std::string>& names);
    // Also sets anyTextPosEnabled: true exactly when one entry is enabled.
    void setTextPosConfigs(const std::vector<PosConf>& configs);

    // --- accessors
    const SystemDeviceInfo& deviceInfo() const { return m_deviceInfo; }
    const Core::DeviceDateInfo& systemDate() const { return m_systemDate; }
    const VideoSourceMap& videoSources() const { return m_videoSources; }
    const VideoProfileMap& videoProfiles() const { return m_videoProfiles; }
    const VideoProfilePolicyMap& videoProfilePolicies() const { return m_videoProfilePolicies; }
    Core::DeviceAttributes& attributes() { return m_attributes; }
    const Core::DeviceAttributes& attributes() const { return m_attributes; }
    const RecordingStorage& recordingStorage() const { return m_recordingStorage; }
    const RecordingGeneralMap& recordingGeneral() const { return m_recordingGeneral; }
    const NetworkInterfaceMap& networkInterfaces() const { return m_networkInterfaces; }
    const std::vector<PosConf>& textPosConfigs() const { return m_textPosConfigs; }
    bool anyTextPosEnabled() const { return m_anyTextPosEnabled; }
    const std::string& deviceCertificateResult() const { return m_deviceCertificateResult; }
    Core::Device& device() { return m_device; }
    const Core::Device& device() const { return m_device; }
    Core::DeviceStatus& deviceStatus() { return m_deviceStatus; }
    const Core::DeviceStatus& deviceStatus() const { return m_deviceStatus; }
    Core::DeviceProfileInfo& profileInfo() { return m_profileInfo; }
    const Core::DeviceProfileInfo& profileInfo() const { return m_profileInfo; }
    // Device type 2 in the device information.
    bool isRecorder() const;
    // The DeviceType value of the device information (0 until known).
    std::int32_t deviceType() const;
    // Status 4 or 5: connected (after a connect or after a rebuild).
    bool isConnected() const;

    // Sets the device status and sets every channel status to 0
    // (Disconnected); the channel map and profile info stay.
    void setDeviceStatus(std::int32_t status);

    // --- composition
    void rebuildDeviceObject(const std::string& deviceID, const Core::DeviceConnectionInfo& connectionInfo);
    // Fills one channel's support flags and camera fields from the stored
    // views; the channel index is channelID - 1.
    void rebuildDevice(Core::DeviceChannel& channel);
    void rebuildProfileInfo(const std::string& deviceID);
    ConfigUriEvents rebuildDeviceWithConfigUri(const ConfigUriComposer& changes);

    // --- playback session keys: (key, user holding it; empty while free)
    const std::vector<std::pair<std::string, std::string>>& sessionKeys() const { return m_sessionKeys; }
    void setSessionKey(const std::pair<std::string, std::string>& keyAndUser);
    void releaseSessionKey(const std::string& user);

    // --- device certificate
    void setDeviceCertificateResult(bool sameMacAddress, const std::string& result);

private:
    std::int32_t ChannelStatusFor(std::int32_t index) const;
    Core::VideoProfileInfo MakeProfileInfo(const std::string& deviceID, const std::string& channelID,
                                           std::int32_t profileNumber, const VideoProfile* profile) const;

    Clock m_clock;
    std::vector<std::pair<std::string, std::string>> m_sessionKeys;
    SystemDeviceInfo m_deviceInfo;
    Core::DeviceDateInfo m_systemDate;
    VideoSourceMap m_videoSources;
    VideoProfileMap m_videoProfiles;
    VideoProfilePolicyMap m_videoProfilePolicies;
    Core::DeviceAttributes m_attributes;
    RecordingStorage m_recordingStorage;
    RecordingGeneralMap m_recordingGeneral;
    AlarmOutputMap m_alarmOutputs;
    AlarmInputMap m_alarmInputs;
    NetworkAlarmInputMap m_networkAlarmInputs;
    AudioOutputMap m_audioOutputs;
    CameraRegisterMap m_cameraRegisters;
    CameraUpgradeMap m_cameraUpgrades;
    NetworkInterfaceMap m_networkInterfaces;
    std::vector<std::string> m_schemaEventNames;
    std::vector<PosConf> m_textPosConfigs;
    bool m_anyTextPosEnabled = false;
    std::string m_deviceCertificateResult;
    Core::Device m_device;
    Core::DeviceStatus m_deviceStatus;
    Core::DeviceProfileInfo m_profileInfo;
};

} // namespace Corvane::Device
