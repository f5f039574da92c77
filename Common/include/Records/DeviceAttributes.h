#pragma once

// Capability table of one device, as the device describes itself in its
// attributes document. Filled once per connect by the attributes command and
// then copied into the device model; readers decide from it which request
// to send and with which parameters. Plain value type.
//
// Channel maps are keyed by the device's own channel numbers (from 0). The
// device model's channel identifiers are these plus 1, so channel "N" is
// looked up under N - 1; a missing entry reads as all-false / all-zero.

#include <string>
#include <unordered_map>
#include <vector>

namespace Corvane::Core {

struct RecordingChannelAttributes
{
    bool backup = false;
    bool searchCalendar = false;
    bool searchTimeline = false;
    bool searchEvent = false;
    bool personSearch = false;
    bool faceSearch = false;
    bool vehicleSearch = false;
    bool ocrSearch = false;
    bool smartSearch = false;
};

struct MediaChannelAttributes
{
    bool channelAudioOutput = false;
    bool audioIn = false;
    bool videoSetting = false;
    bool live = false;
    bool metadata = false;
    int maxProfile = 0;
};

struct ImageChannelAttributes
{
    bool defog = false;
    bool simpleFocus = false;
    bool resetFocus = false;
    bool autoFocus = false;
    bool irLed = false;
    bool dis = false;
    bool pIris = false;
    bool iris = false;
    bool fisheyeLens = false; // not reported by the attributes document
    bool dewarpedView = false;
    bool profileBasedDewarpedView = false;
    bool multiImager = false;
    bool thermalFeatures = false;
};

struct PtzChannelAttributes
{
    bool realPtz = false;
    bool preset = false;
    bool swing = false;
    bool group = false;
    bool tour = false;
    bool trace = false;
    bool home = false;
    bool areaZoom = false;
    bool continuousPan = false;
    bool continuousTilt = false;
    bool continuousZoom = false;
    bool continuousFocus = false;
    bool continuousIris = false;
    bool panTiltOnly = false;
    bool zoomOnly = false;
    std::vector<std::string> auxCommands;
    int maxPreset = 0;
    int maxGroupCount = 0;
};

struct DeviceAttributes
{
    // System
    bool fwUpdate = false;
    bool configBackup = false;
    bool configRestore = false;
    bool shutdown = false;
    bool aiFeature = false;
    bool quickPlayClientType = false;
    int maxChannel = 0;
    int channelExpansionLimit = 0; // never filled from the document
    int maxPOS = 0;

    // IO
    bool alarmOutput = false;
    bool aux = false;
    bool configurableIO = false;
    bool alarmReset = false;
    int maxAlarmOutput = 0;
    int maxAux = 0;
    int maxConfigurableIO = 0;

    // Recording
    std::unordered_map<int, RecordingChannelAttributes> recordingChannels;
    bool overlapped = false;
    bool searchPeriod = false;
    bool searchByUTCTime = false;
    bool dualTrackRecording = false;
    bool manualRecordingStart = false;
    std::vector<std::string> playbackSpeeds;
    int maxPlaybackChannels = 16;

    // Event sources
    std::unordered_map<int, bool> trackingChannels;
    bool alarmInput = false;
    bool networkAlarmInput = false;
    int maxAlarmInput = 0;
    int maxNetworkAlarmInput = 0;

    // Per-channel media, image and PTZ
    std::unordered_map<int, MediaChannelAttributes> mediaChannels;
    std::unordered_map<int, ImageChannelAttributes> imageChannels;
    std::unordered_map<int, PtzChannelAttributes> ptzChannels;

    // From the CGI command tree
    bool configBackupKeyEncrypted = false;
    bool configRestoreKeyEncrypted = false;
    bool userAddUpdate = false;
    bool userPasswordEncrypted = false;
    bool passwordExpiry = false;
    std::vector<std::string> defogModes;
    int defogLevelMin = 0;
    int defogLevelMax = 0;
    bool includeTimestamp = false;
    bool schemaBased = false;
    bool cameraRegister = false;
    bool audioOutput = false;
    bool sessionKey = false;
    bool normalizedSpeed = false;
    int panMin = 0;
    int panMax = 0;
    int tiltMin = 0;
    int tiltMax = 0;
    int zoomMin = 0;
    int zoomMax = 0;
    bool areaZoomProfile = false;
    bool digitalAutoTrackingProfile = false;
    std::vector<std::string> dynamicEventNames;
    std::vector<int> timelineTypes; // recording-type mask bits
    bool eventSearch = false;
    int eventSearchMaxResults = 0;
    std::vector<std::string> eventSearchResultTypes;
    int metaAttributeSearchMaxResults = 0;
    int ocrSearchMaxResults = 0;
    bool snapshot = false;
    bool thumbnail = false;
};

} // namespace Corvane::Core
