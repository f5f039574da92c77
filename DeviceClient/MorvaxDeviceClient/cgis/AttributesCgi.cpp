/*
 * Reads the device's attributes.cgi reply, an XML list of capabilities, into m_attributes.
 * parseXml hands each named group to its own reader, then passes the optional "cgis" section to
 * ReadCgis, which learns from the presence of submenus, actions and parameters what the device's
 * requests accept. The lookups lean on pugixml's null handles: a search below a missing node gives
 * another missing node, and the conversion at the end gives the default. Where a reader makes two
 * passes over the channels, Support must run before Limit, since Support creates the entries that
 * Limit completes. m_attributes is filled in place without being cleared, and several lists are
 * appended to, so one parser should serve one reply.
 */
#include "cgis/AttributesCgi.h"

#include "cgis/RecordingTime.h"

#include "Log.h"

#include <boost/algorithm/string/split.hpp>
#include <pugixml.hpp>

#include <sstream>

namespace Corvane::Device {
namespace {

using Core::DeviceAttributes;

// Used when the recording Support category is there but lists no PlaybackSpeed; it splits into
// eight entries, from "-1x" to "8x".
constexpr const char* DefaultPlaybackSpeeds = "-1x,-2x,-4x,-8x,1x,2x,4x,8x";

// First child element with this element name whose "name" attribute is name.
pugi::xml_node Named(const pugi::xml_node& parent, const char* element, const char* name)
{
    // The name is compared exactly, case included. A null parent gives a null node, which is why
    // calls can be nested without checks in between.
    return parent.find_child_by_attribute(element, "name", name);
}

bool Flag(const pugi::xml_node& parent, const char* capability)
{
    // pugixml decides by the first character: 1, t, T, y or Y means true, so "True" and "yes" both
    // count. A missing capability is false.
    return AttributesParser::findAttributeValue(parent, capability).as_bool(false);
}

int Int(const pugi::xml_node& parent, const char* capability, int defaultValue)
{
    // The default stands in for a capability that is missing, so each caller picks what silence
    // from the device means.
    return AttributesParser::findAttributeValue(parent, capability).as_int(defaultValue);
}

std::string Text(const pugi::xml_node& parent, const char* capability, const char* defaultValue = "")
{
    return AttributesParser::findAttributeValue(parent, capability).as_string(defaultValue);
}

// Split at every comma, empty pieces kept ("a,,b," gives four pieces).
std::vector<std::string> SplitKeepEmpty(const std::string& text)
{
    std::vector<std::string> pieces;
    // Adjacent separators are not merged. An empty text gives one empty piece, not an empty list,
    // so callers that want no entries must test for that first.
    boost::algorithm::split(pieces, text, [](char c) { return c == ','; });
    return pieces;
}

// Channel elements of a category that carry a "number", in document order.
template <typename Fn>
void ForEachChannel(const pugi::xml_node& category, Fn&& fn)
{
    // A null category has no children, so fn is simply not called. A channel without a number is
    // passed over because there would be no key to store it under.
    for (const pugi::xml_node channel : category.children("channel")) {
        const pugi::xml_attribute number = channel.attribute("number");
        if (number)
            fn(number.as_int(0), channel);
    }
}

// Recording-type mask bit of a type name, by exact comparison; 0 for any
// other name. The timeline view lists the types it accepts by these names.
int RecordingTypeBit(const std::string& name)
{
    return RecordingEventTypeFromString(name);
}

pugi::xml_node Parameter(const pugi::xml_node& action, const char* name)
{
    return Named(action, "parameter", name);
}

int RangeMin(const pugi::xml_node& parameter)
{
    // Reads dataType/int/@min. If any of these levels is missing the result is 0, so a parameter
    // that is not an integer range comes out as 0 to 0, here and in RangeMax.
    return parameter.child("dataType").child("int").attribute("min").as_int(0);
}

int RangeMax(const pugi::xml_node& parameter)
{
    return parameter.child("dataType").child("int").attribute("max").as_int(0);
}

// Enum entry values in document order; a missing "value" gives missingAs,
// or nothing when skipMissing is set.
std::vector<std::string> EnumValues(const pugi::xml_node& parameter, bool skipMissing)
{
    std::vector<std::string> values;
    for (const pugi::xml_node entry : parameter.child("dataType").child("enum").children("entry")) {
        const pugi::xml_attribute value = entry.attribute("value");
        // With skipMissing off, an entry without a value becomes an empty string, so the result
        // has exactly one item per entry.
        if (!value && skipMissing)
            continue;
        values.emplace_back(value.as_string(""));
    }
    return values;
}

const char* Bool(bool value)
{
    // A stream prints a bool as 1 or 0 unless told otherwise; the dump wants words.
    return value ? "true" : "false";
}

void WriteList(std::ostringstream& out, const std::vector<std::string>& items)
{
    // The colon goes before each item, the first included: "1x" and "2x" are written as ":1x:2x",
    // and an empty list writes nothing.
    for (const auto& item : items)
        out << ':' << item;
}

} // namespace

// As the XmlParser base is constructed after BaseCommand, the pointer may be stored there but not
// used yet. The response comes from the caller and must not be null, since ProcessPost writes to
// it.
AttributesParser::AttributesParser(std::string logPrefix, std::shared_ptr<ResponseBase> response)
    : BaseCommand(static_cast<XmlParser*>(this), std::move(logPrefix), std::move(response))
{
}

AttributesParser::~AttributesParser() = default;

std::string AttributesParser::RequestUri()
{
    return "/vlk-cgi/attributes.cgi";
}

std::shared_ptr<ResponseBase> AttributesParser::ProcessPost()
{
    // Only the error code is set; the capabilities themselves stay in m_attributes and are not
    // copied to the response.
    m_response->errorCode = ErrorCode::Success;
    return m_response;
}

pugi::xml_attribute AttributesParser::findAttributeValue(const pugi::xml_node& parent, const char* name)
{
    // The XML element is itself called "attribute" and has a name and a value: <attribute
    // name="Live" value="True"/>. A missing element gives a null attribute, on which the as_bool,
    // as_int and as_string calls return their defaults.
    return Named(parent, "attribute", name).attribute("value");
}

bool AttributesParser::parseXml(const pugi::xml_document& document)
{
    const pugi::xml_node capabilities = document.child("capabilities");
    const pugi::xml_node attributes = capabilities.child("attributes");
    // Also catches a document without the capabilities root, because the child of a null node is
    // null. This is the one condition that fails the parse.
    if (!attributes) {
        CLOG_DEBUG(m_logPrefix.c_str(), "AttributesParser::parseXml() can not find attributes");
        return false;
    }
    // A missing group is passed on as a null node and its reader then changes nothing. The readers
    // write separate fields, so their order among themselves does not matter.
    ReadSystem(Named(attributes, "group", "System"));
    ReadMedia(Named(attributes, "group", "Media"));
    ReadImage(Named(attributes, "group", "Image"));
    ReadIo(Named(attributes, "group", "IO"));
    ReadPtz(Named(attributes, "group", "PTZSupport"));
    ReadRecording(Named(attributes, "group", "Recording"));
    ReadEventSource(Named(attributes, "group", "Eventsource"));

    // Optional: a reply without this section still succeeds and leaves the fields set by ReadCgis
    // as they were.
    if (const pugi::xml_node cgis = capabilities.child("cgis"))
        ReadCgis(cgis);

    // The dump walks all stored channels and builds a long string, so the level is tested first to
    // spare normal runs that work. The raw pointer is null when no default logger is set.
    if (auto* logger = spdlog::default_logger_raw(); logger && logger->should_log(spdlog::level::debug)) {
        CLOG_DEBUG(m_logPrefix.c_str(), "============== Attribute Debugging Information START ============={}{}",
                   "\r\n", DebugDump(m_attributes));
        CLOG_DEBUG(m_logPrefix.c_str(), "============== Attribute Debugging Information END =============");
    }
    return true;
}

void AttributesParser::ReadSystem(const pugi::xml_node& group)
{
    auto& a = m_attributes;
    // Two kinds of absence differ here and in the other readers: without the category the fields
    // keep their initial values, while a category that lacks one capability sets that field to the
    // default given in the call.
    if (const pugi::xml_node support = Named(group, "category", "Support")) {
        a.fwUpdate = Flag(support, "FWUpdate");
        a.configBackup = Flag(support, "ConfigBackup");
        a.configRestore = Flag(support, "ConfigRestore");
        a.shutdown = Flag(support, "Shutdown");
        a.aiFeature = Flag(support, "AIFeatures");
        // The device gives a text; only whether it is non-empty is kept.
        a.quickPlayClientType = !Text(support, "QuickPlayClientType").empty();
    }
    if (const pugi::xml_node limit = Named(group, "category", "Limit")) {
        a.maxChannel = Int(limit, "MaxChannel", 1);
        // Recorders with licensed extra channels report the raised count here.
        const int expansion = Int(limit, "ChannelExpansionLimit", 0);
        // The limit can raise the count but not lower it: MaxChannel 16 with a limit of 32 gives
        // 32, while a missing limit counts as 0 and leaves 16.
        if (expansion > a.maxChannel)
            a.maxChannel = expansion;
        a.maxPOS = Int(limit, "MaxPOS", 0);
    }
}

void AttributesParser::ReadMedia(const pugi::xml_node& group)
{
    auto& channels = m_attributes.mediaChannels;
    ForEachChannel(Named(group, "category", "Support"), [&](int number, const pugi::xml_node& channel) {
        // Creates the entry on first sight. If a number occurs twice, the later element overwrites
        // the flags of the earlier one.
        Core::MediaChannelAttributes& media = channels[number];
        media.channelAudioOutput = Flag(channel, "ChannelAudioOutput");
        media.audioIn = Flag(channel, "AudioIn");
        media.videoSetting = Flag(channel, "VideoSetting");
        media.live = Flag(channel, "Live");
        media.metadata = Flag(channel, "Stream.Metadata");
        // Stays 0 for a channel that the Limit category does not list; one that is listed there
        // without a MaxProfile gets 1 in the pass below.
        media.maxProfile = 0;
    });
    ForEachChannel(Named(group, "category", "Limit"), [&](int number, const pugi::xml_node& channel) {
        // Uses find, not the index operator, so that a channel named only under Limit does not
        // appear as an entry with no support data.
        const auto it = channels.find(number);
        if (it != channels.end())
            it->second.maxProfile = Int(channel, "MaxProfile", 1);
    });
}

void AttributesParser::ReadImage(const pugi::xml_node& group)
{
    auto& channels = m_attributes.imageChannels;
    ForEachChannel(Named(group, "category", "Support"), [&](int number, const pugi::xml_node& channel) {
        // Image capabilities come from the Support category alone, so a single pass is enough. The
        // names must match the device's spelling to the letter, hyphen included, as in "P-Iris".
        Core::ImageChannelAttributes& image = channels[number];
        image.defog = Flag(channel, "Defog");
        image.simpleFocus = Flag(channel, "SimpleFocus");
        image.resetFocus = Flag(channel, "ResetFocus");
        image.autoFocus = Flag(channel, "AutoFocus");
        image.irLed = Flag(channel, "IRLED");
        image.dis = Flag(channel, "DIS");
        image.pIris = Flag(channel, "P-Iris");
        image.iris = Flag(channel, "Iris");
        image.fisheyeLens = false;
        image.dewarpedView = Flag(channel, "DewarpedView");
        image.profileBasedDewarpedView = Flag(channel, "ProfileBasedDewarpedView");
        image.multiImager = Flag(channel, "MultiImager");
        image.thermalFeatures = Flag(channel, "ThermalFeatures");
    });
}

void AttributesParser::ReadIo(const pugi::xml_node& group)
{
    auto& a = m_attributes;
    // These are capabilities of the whole device, so they are read straight from the category
    // without a channel loop.
    if (const pugi::xml_node support = Named(group, "category", "Support")) {
        a.alarmOutput = Flag(support, "AlarmOutput");
        a.aux = Flag(support, "Aux");
        a.configurableIO = Flag(support, "ConfigurableIO");
        a.alarmReset = Flag(support, "AlarmReset");
    }
    // Limits are read independently of the flags above: a maximum can be set even where the
    // matching support flag is false, so users of these values need to look at both.
    if (const pugi::xml_node limit = Named(group, "category", "Limit")) {
        a.maxAlarmOutput = Int(limit, "MaxAlarmOutput", 0);
        a.maxAux = Int(limit, "MaxAux", 0);
        a.maxConfigurableIO = Int(limit, "MaxConfigurableIO", 0);
    }
}

void AttributesParser::ReadPtz(const pugi::xml_node& group)
{
    auto& channels = m_attributes.ptzChannels;
    ForEachChannel(Named(group, "category", "Support"), [&](int number, const pugi::xml_node& channel) {
        // Built fresh and assigned as a whole below, so a repeated channel number replaces the
        // earlier entry completely, its list of aux commands included.
        Core::PtzChannelAttributes ptz;
        ptz.realPtz = Flag(channel, "RealPTZ");
        ptz.preset = Flag(channel, "Preset");
        ptz.swing = Flag(channel, "Swing");
        ptz.group = Flag(channel, "Group");
        ptz.tour = Flag(channel, "Tour");
        ptz.trace = Flag(channel, "Trace");
        ptz.home = Flag(channel, "Home");
        ptz.areaZoom = Flag(channel, "AreaZoom");
        // The dot is part of the capability's name, not a path into nested elements.
        ptz.continuousPan = Flag(channel, "Continuous.Pan");
        ptz.continuousTilt = Flag(channel, "Continuous.Tilt");
        ptz.continuousZoom = Flag(channel, "Continuous.Zoom");
        ptz.continuousFocus = Flag(channel, "Continuous.Focus");
        ptz.continuousIris = Flag(channel, "Continuous.Iris");
        ptz.panTiltOnly = Flag(channel, "PanTiltOnly");
        ptz.zoomOnly = Flag(channel, "ZoomOnly");
        const std::string aux = Text(channel, "AuxCommands");
        // Without this test a missing AuxCommands would be split into one empty command instead of
        // leaving the list empty.
        if (!aux.empty())
            ptz.auxCommands = SplitKeepEmpty(aux);
        // This assignment also resets maxPreset and maxGroupCount, so the Limit pass has to come
        // afterwards.
        channels[number] = std::move(ptz);
    });
    ForEachChannel(Named(group, "category", "Limit"), [&](int number, const pugi::xml_node& channel) {
        const auto it = channels.find(number);
        // Limits for a channel without a Support entry are dropped, so the map holds just the
        // channels that reported support.
        if (it == channels.end())
            return;
        it->second.maxPreset = Int(channel, "MaxPreset", 0);
        it->second.maxGroupCount = Int(channel, "MaxGroupCount", 0);
    });
}

void AttributesParser::ReadRecording(const pugi::xml_node& group)
{
    auto& a = m_attributes;
    // Kept outside the if because the channel loop further down needs it too; when it is null that
    // loop does nothing.
    const pugi::xml_node support = Named(group, "category", "Support");
    if (support) {
        a.overlapped = Flag(support, "Overlapped");
        a.searchPeriod = Flag(support, "SearchPeriod");
        a.searchByUTCTime = Flag(support, "SearchByUTCTime");
        a.dualTrackRecording = Flag(support, "DualTrackRecording");
        a.manualRecordingStart = Flag(support, "ManualRecordingStart");
        // The list is replaced, not extended. Text such as "1x,2x" gives two entries, and a
        // missing value gives the default eight.
        a.playbackSpeeds = SplitKeepEmpty(Text(support, "PlaybackSpeed", DefaultPlaybackSpeeds));
    }
    // 16 applies when the category is present but does not state the number; without the category
    // the field is not touched.
    if (const pugi::xml_node limit = Named(group, "category", "Limit"))
        a.maxPlaybackChannels = Int(limit, "MaxPlaybackChannels", 16);

    ForEachChannel(support, [&](int number, const pugi::xml_node& channel) {
        Core::RecordingChannelAttributes& recording = a.recordingChannels[number];
        recording.backup = Flag(channel, "Backup");
        recording.searchCalendar = Flag(channel, "SearchCalendar");
        recording.searchTimeline = Flag(channel, "SearchTimeline");
        recording.searchEvent = Flag(channel, "SearchEvent");
        recording.smartSearch = Flag(channel, "SmartSearch");
        // The flags are only ever switched on. "PersonSearch,OCRSearch" sets two of them, a name
        // not handled below is ignored, and a missing list gives one empty piece that matches
        // nothing.
        for (const std::string& type : SplitKeepEmpty(Text(channel, "AISearchTypes"))) {
            if (type == "PersonSearch")
                recording.personSearch = true;
            else if (type == "FaceSearch")
                recording.faceSearch = true;
            else if (type == "VehicleSearch")
                recording.vehicleSearch = true;
            else if (type == "OCRSearch")
                recording.ocrSearch = true;
        }
    });
}

void AttributesParser::ReadEventSource(const pugi::xml_node& group)
{
    auto& a = m_attributes;
    // Serves both the device-wide flags and the per-channel loop below, as in ReadRecording.
    const pugi::xml_node support = Named(group, "category", "Support");
    if (support) {
        a.alarmInput = Flag(support, "AlarmInput");
        a.networkAlarmInput = Flag(support, "NetworkAlarmInput");
    }
    if (const pugi::xml_node limit = Named(group, "category", "Limit")) {
        // The defaults differ: a Limit category that is silent on both counts means one alarm
        // input but no network alarm inputs.
        a.maxAlarmInput = Int(limit, "MaxAlarmInput", 1);
        a.maxNetworkAlarmInput = Int(limit, "MaxNetworkAlarmInput", 0);
    }
    ForEachChannel(support, [&](int number, const pugi::xml_node& channel) {
        // One bool is stored per channel; channels the device does not list get no entry, which is
        // not the same as an entry holding false.
        a.trackingChannels[number] = Flag(channel, "Tracking");
    });
}

void AttributesParser::ReadCgis(const pugi::xml_node& cgis)
{
    auto& a = m_attributes;
    // None of these need checking: a cgi the device does not list is a null node, and the lookups
    // below it then report nothing present.
    const pugi::xml_node system = Named(cgis, "cgi", "system");
    const pugi::xml_node security = Named(cgis, "cgi", "security");
    const pugi::xml_node eventstatus = Named(cgis, "cgi", "eventstatus");
    const pugi::xml_node media = Named(cgis, "cgi", "media");
    const pugi::xml_node ptzcontrol = Named(cgis, "cgi", "ptzcontrol");
    const pugi::xml_node image = Named(cgis, "cgi", "image");
    const pugi::xml_node eventrules = Named(cgis, "cgi", "eventrules");
    const pugi::xml_node recording = Named(cgis, "cgi", "recording");
    const pugi::xml_node ai = Named(cgis, "cgi", "ai");
    const pugi::xml_node video = Named(cgis, "cgi", "video");

    // The section nests as cgi, submenu, action, parameter. These helpers cover the middle levels
    // and Parameter() the last, so each test below reads as a path through the four.
    auto submenu = [](const pugi::xml_node& cgi, const char* name) { return Named(cgi, "submenu", name); };
    auto action = [&](const pugi::xml_node& cgi, const char* sub, const char* name) {
        return Named(submenu(cgi, sub), "action", name);
    };

    a.configBackupKeyEncrypted =
        !Parameter(action(system, "configbackup", "control"), "IsEncryptionKeyEncrypted").empty();
    a.configRestoreKeyEncrypted =
        !Parameter(action(system, "configrestore", "control"), "IsDecryptionKeyEncrypted").empty();

    // "add/update" is the literal name of one action; the slash does not separate two levels.
    const pugi::xml_node userAction = action(security, "users", "add/update");
    a.userAddUpdate = !userAction.empty();
    a.userPasswordEncrypted = !Parameter(userAction, "IsPasswordEncrypted").empty();
    a.passwordExpiry = !submenu(security, "passwordexpiry").empty();

    const pugi::xml_node enhancements = action(image, "imageenhancements", "set");
    // The modes are appended in document order, and an entry without a value is kept as an empty
    // string.
    if (const pugi::xml_node defogMode = Parameter(enhancements, "DefogMode"))
        for (auto& value : EnumValues(defogMode, false))
            a.defogModes.push_back(std::move(value));
    // Minimum and maximum are set together, and only when the parameter is listed; otherwise both
    // keep their earlier values.
    if (const pugi::xml_node defogLevel = Parameter(enhancements, "DefogLevel")) {
        a.defogLevelMin = RangeMin(defogLevel);
        a.defogLevelMax = RangeMax(defogLevel);
    }

    // One action is looked up once and asked for two parameters; if the action is missing both
    // flags become false.
    const pugi::xml_node monitordiff = action(eventstatus, "eventstatus", "monitordiff");
    a.includeTimestamp = !Parameter(monitordiff, "IncludeTimestamp").empty();
    a.schemaBased = !Parameter(monitordiff, "SchemaBased").empty();

    a.cameraRegister = !submenu(media, "cameraregister").empty();
    a.audioOutput = !submenu(media, "audiooutput").empty();
    a.sessionKey = !submenu(media, "sessionkey").empty();

    // The same action describes the speed flag and the three ranges. Each axis is tested by
    // itself, so a device that lists only Pan leaves the tilt and zoom ranges untouched.
    const pugi::xml_node continuous = action(ptzcontrol, "continuous", "control");
    a.normalizedSpeed = !Parameter(continuous, "NormalizedSpeed").empty();
    if (const pugi::xml_node pan = Parameter(continuous, "Pan")) {
        a.panMin = RangeMin(pan);
        a.panMax = RangeMax(pan);
    }
    if (const pugi::xml_node tilt = Parameter(continuous, "Tilt")) {
        a.tiltMin = RangeMin(tilt);
        a.tiltMax = RangeMax(tilt);
    }
    if (const pugi::xml_node zoom = Parameter(continuous, "Zoom")) {
        a.zoomMin = RangeMin(zoom);
        a.zoomMax = RangeMax(zoom);
    }
    a.areaZoomProfile = !Parameter(action(ptzcontrol, "areazoom", "control"), "Profile").empty();
    a.digitalAutoTrackingProfile =
        !Parameter(action(ptzcontrol, "digitalautotracking", "control"), "Profile").empty();

    // The dots and # signs belong to the parameter's literal name and are not wildcards. Entries
    // without a value are skipped here, so no empty event name gets into the list.
    if (const pugi::xml_node dynamic =
            Parameter(action(eventrules, "dynamicrules", "view"), "Rule.#.EventSource.#.DynamicEventName"))
        for (auto& value : EnumValues(dynamic, true))
            a.dynamicEventNames.push_back(std::move(value));

    // The list keeps one number per enum entry: a name that is not recognised is stored as 0 and
    // not left out, so users must expect zeros in it.
    if (const pugi::xml_node type = Parameter(action(recording, "timeline", "view"), "Type"))
        for (const auto& value : EnumValues(type, false))
            a.timelineTypes.push_back(RecordingTypeBit(value));

    a.eventSearch = !submenu(recording, "eventsearch").empty();
    const pugi::xml_node eventSearchView = action(recording, "eventsearch", "view");
    // Only the upper end of the allowed range matters here. A parameter that is listed without an
    // integer maximum sets the field to 0.
    if (const pugi::xml_node maxResults = Parameter(eventSearchView, "MaxResults"))
        a.eventSearchMaxResults = RangeMax(maxResults);
    if (const pugi::xml_node resultType = Parameter(eventSearchView, "Result.#.EventType"))
        for (auto& value : EnumValues(resultType, false))
            a.eventSearchResultTypes.push_back(std::move(value));

    // These are the two submenus that AiSearchView queries; each states its own maximum for
    // MaxResults, so the two limits are kept apart.
    if (const pugi::xml_node maxResults = Parameter(action(ai, "metaattributesearch", "view"), "MaxResults"))
        a.metaAttributeSearchMaxResults = RangeMax(maxResults);
    if (const pugi::xml_node maxResults = Parameter(action(ai, "ocrsearch", "view"), "MaxResults"))
        a.ocrSearchMaxResults = RangeMax(maxResults);

    // Presence of the submenu is enough; its actions and parameters are not looked at.
    a.snapshot = !submenu(video, "snapshot").empty();
    a.thumbnail = !submenu(video, "thumbnail").empty();
}

std::string AttributesParser::DebugDump(const DeviceAttributes& a)
{
    // Everything is gathered into one string so that it reaches the log as a single message. It is
    // a selection, not a full listing: the defog modes, the session key flag and the search result
    // limits, for instance, are not printed.
    std::ostringstream out;
    out << "\n\n[SYSTEM SUPPORT/LIMIT]\n"
        << "fwUpdate=" << Bool(a.fwUpdate) << ", configBackup=" << Bool(a.configBackup)
        << ", configRestore=" << Bool(a.configRestore) << ", shutdown=" << Bool(a.shutdown)
        << ", aiFeature=" << Bool(a.aiFeature) << ", maxChannel=" << a.maxChannel
        << ", channelExtensionLimit=" << a.channelExpansionLimit;

    out << "\n\n[IO SUPPORT/LIMIT]\n"
        << "alarmOutput=" << Bool(a.alarmOutput) << ", aux=" << Bool(a.aux)
        << ", configurableIO=" << Bool(a.configurableIO) << ", alarmReset=" << Bool(a.alarmReset)
        << ", maxAlarmOutput=" << a.maxAlarmOutput << ", maxAux=" << a.maxAux
        << ", maxConfigurableIO=" << a.maxConfigurableIO;

    out << "\n\n[EVENTSOURCE SUPPORT/LIMIT]\n"
        << "alarmInput=" << Bool(a.alarmInput) << ", networkAlarmInput=" << Bool(a.networkAlarmInput)
        << ", maxAlarmInput=" << a.maxAlarmInput << ", maxNetworkAlarmInput=" << a.maxNetworkAlarmInput;

    out << "\n\n[RECORDING SUPPORT/LIMIT]\n"
        << "overlapped=" << Bool(a.overlapped) << ", searchPeriod=" << Bool(a.searchPeriod)
        << ", searchByUTCTime=" << Bool(a.searchByUTCTime)
        << ", dualTrackRecording=" << Bool(a.dualTrackRecording)
        << ", maxPlaybackChannels=" << a.maxPlaybackChannels << "\nplaybackSpeeds=";
    WriteList(out, a.playbackSpeeds);
    // Each channel line starts with its own line break, so a device without recording channels
    // adds nothing after the speeds.
    for (const auto& [number, r] : a.recordingChannels)
        out << "\n    channel[" << number << "] backup=" << Bool(r.backup) << ", "
            << "searchCaleandar=" << Bool(r.searchCalendar) << ", searchTimeline=" << Bool(r.searchTimeline)
            << ", searchEvent=" << Bool(r.searchEvent) << ", personSearch=" << Bool(r.personSearch)
            << ", faceSearch=" << Bool(r.faceSearch) << ", vehicleSearch=" << Bool(r.vehicleSearch)
            << ", ocrSearch=" << Bool(r.ocrSearch) << ", smartSearch=" << Bool(r.smartSearch)
            << ", eventSearch=" << Bool(r.searchEvent);

    // No line break ends this heading, because the channel lines bring their own; with no channels
    // the heading stands alone.
    out << "\n\n[MEDIA SUPPORT/LIMIT]";
    for (const auto& [number, m] : a.mediaChannels)
        out << "\n    channel[" << number << "] channelAudioOut=" << Bool(m.channelAudioOutput) << ", "
            << "audioIn=" << Bool(m.audioIn) << ", videoSetting=" << Bool(m.videoSetting)
            << ", live=" << Bool(m.live) << ", metadata=" << Bool(m.metadata) << ", maxProfile=" << m.maxProfile;

    out << "\n\n[IMAGE SUPPORT/LIMIT]";
    for (const auto& [number, i] : a.imageChannels)
        out << "\n    channel[" << number << "] defog=" << Bool(i.defog) << ", "
            << "simpleFocus=" << Bool(i.simpleFocus) << ", fisheyeLens=" << Bool(i.fisheyeLens)
            << ", dewarpView=" << Bool(i.dewarpedView);

    out << "\n\n[PTZ SUPPORT/LIMIT]";
    // The fixed fields come first and the aux commands last, because their number varies; a
    // channel without any ends in "auxCommands=".
    for (const auto& [number, p] : a.ptzChannels) {
        out << "\n    channel[" << number << "] realPtz=" << Bool(p.realPtz) << ", "
            << "preset=" << Bool(p.preset) << ", swing=" << Bool(p.swing) << ", group=" << Bool(p.group)
            << ", tour=" << Bool(p.tour) << ", trace=" << Bool(p.trace) << ", areaZoom=" << Bool(p.areaZoom)
            << ", " << "continiousPan=" << Bool(p.continuousPan) << ", "
            << "continiousTilt=" << Bool(p.continuousTilt) << ", "
            << "continiousZoom=" << Bool(p.continuousZoom) << ", " << "maxPreset=" << p.maxPreset << ", "
            << "auxCommands=";
        WriteList(out, p.auxCommands);
    }

    out << "\n\n[EVENT STATUS CGI SUPPORT]\n"
        << "includeTimeStamp=" << Bool(a.includeTimestamp) << ", schemaBased=" << Bool(a.schemaBased);

    out << "\n\n[MEDIA CGI SUPPORT]\n"
        << "cameraRegister=" << Bool(a.cameraRegister) << ", audioOutput=" << Bool(a.audioOutput);

    // Ranges are written as minimum~maximum, so limits of -100 and 100 would show as "-100~100".
    out << "\n\n[PTZCONFIG CGI SUPPORT]\n"
        << "normalizedSpeed=" << Bool(a.normalizedSpeed) << ", pan range=" << a.panMin << "~" << a.panMax
        << ", tilt range=" << a.tiltMin << "~" << a.tiltMax << ", zoom range=" << a.zoomMin << "~" << a.zoomMax
        << ", " << "areazoom profile=" << Bool(a.areaZoomProfile) << ", "
        << "digitalAutoTracking profile=" << Bool(a.digitalAutoTrackingProfile);

    out << "\n\n[EVENTRULE CGI VIEW]\n"
        << "DynamicEventName=";
    WriteList(out, a.dynamicEventNames);
    return out.str();
}

} // namespace Corvane::Device
