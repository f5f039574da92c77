/*
 * Turns media.cgi queries into request addresses and their name=value replies into typed results.
 * The views share one pattern: the constructor hands the object itself to BaseCommand as the
 * parser, RequestUri supplies the address, and parseIni fills the view's own member from the reply
 * table. The session key is looked up by name; the channel-based views walk m_valueList line by
 * line, so a repeated key ends with its last value. Those views do not clear their map first, so
 * parsing a second reply into the same object merges it over the first.
 */
#include "cgis/MediaCgi.h"

#include "cgis/NameValueText.h"
#include "cgis/ViewText.h"

#include <boost/algorithm/string/predicate.hpp>

#include <sstream>

namespace Corvane::Device {

// ---------------------------------------------------------------- audio output

MediaAudioOutputView::MediaAudioOutputView(std::string logPrefix, std::shared_ptr<ResponseBase> response,
                                           bool parseOnHttpError, bool postOnParseError)
    : BaseCommand(static_cast<IniParser*>(this), std::move(logPrefix), std::move(response),
                  parseOnHttpError, postOnParseError)
{
}
MediaAudioOutputView::~MediaAudioOutputView() = default;

// The address has no Channel parameter; parseIni sorts the reply lines by the channel number
// inside each key instead.
std::string MediaAudioOutputView::RequestUri()
{
    return "/vlk-cgi/media.cgi?msubmenu=audiooutput&action=view";
}

// Hands back no response object. What was parsed stays in m_result, where callers read it through
// result().
std::shared_ptr<ResponseBase> MediaAudioOutputView::ProcessPost()
{
    return nullptr;
}

// Each line carries one field of one channel, so an entry is built up over several passes of the
// loop. The lines of different channels may be interleaved, because the index is read afresh from
// every key.
bool MediaAudioOutputView::parseIni(const NameValueText& table)
{
    // Both are output arguments of SplitIndexedKey and are only meaningful after it has returned
    // true.
    std::int32_t index = 0;
    std::string field;
    for (const auto& [key, value] : table.m_valueList) {
        if (!ViewText::SplitIndexedKey(key, "Channel", index, field))
            continue;
        // operator[] creates the entry on the first line seen for a channel, even when the field
        // is none of those below. A channel can therefore be present in the map with nothing but
        // default values.
        AudioOutputEntry& entry = m_result[index];
        if (field == "Enable")
            entry.enable = ViewText::IsTrue(value);
        else if (field == "SampleRate")
            entry.sampleRate = ViewText::NumberOr(value, 0);
        else if (field == "Bitrate")
            entry.bitrate = ViewText::NumberOr(value, 0);
        else if (field == "Gain")
            entry.gain = ViewText::NumberOr(value, 0);
        else if (field == "Mode")
            entry.mode = value;
        else if (field == "DecodingType")
            entry.decodingType = value;
    }
    // Succeeds even when no line matched, so an empty map is a valid outcome that callers have to
    // expect.
    return true;
}

// ------------------------------------------------------------- camera register

MediaCameraRegisterView::MediaCameraRegisterView(std::string logPrefix,
                                                 std::shared_ptr<ResponseBase> response,
                                                 bool parseOnHttpError, bool postOnParseError)
    : BaseCommand(static_cast<IniParser*>(this), std::move(logPrefix), std::move(response),
                  parseOnHttpError, postOnParseError)
{
}
MediaCameraRegisterView::~MediaCameraRegisterView() = default;

std::string MediaCameraRegisterView::RequestUri()
{
    return "/vlk-cgi/media.cgi?msubmenu=cameraregister&action=view";
}

std::shared_ptr<ResponseBase> MediaCameraRegisterView::ProcessPost()
{
    return nullptr;
}

// Same line-by-line fill as the audio output view. Model and address are stored exactly as the
// table holds them, with no check that the address is well formed.
bool MediaCameraRegisterView::parseIni(const NameValueText& table)
{
    std::int32_t index = 0;
    std::string field;
    for (const auto& [key, value] : table.m_valueList) {
        if (!ViewText::SplitIndexedKey(key, "Channel", index, field))
            continue;
        // A channel gets an entry as soon as one of its keys splits correctly, so an entry alone
        // does not prove that a model or an address was reported.
        CameraRegisterEntry& entry = m_result[index];
        if (field == "Model")
            entry.model = value;
        else if (field == "IPAddress")
            entry.ipAddress = value;
        else if (field == "IsBypassSupported")
            entry.isBypassSupported = ViewText::IsTrue(value);
    }
    return true;
}

// -------------------------------------------------------------- camera upgrade

MediaCameraUpgradeView::MediaCameraUpgradeView(std::string logPrefix,
                                               std::shared_ptr<ResponseBase> response,
                                               bool parseOnHttpError, bool postOnParseError)
    : BaseCommand(static_cast<IniParser*>(this), std::move(logPrefix), std::move(response),
                  parseOnHttpError, postOnParseError)
{
}
MediaCameraUpgradeView::~MediaCameraUpgradeView() = default;

std::string MediaCameraUpgradeView::RequestUri()
{
    std::ostringstream uri;
    uri << "/vlk-cgi/media.cgi?msubmenu=cameraupgrade&action=view";
    // Added on each request, whatever the channel or the state of the view; there is no
    // constructor argument to turn it off.
    AppendUriParameter(uri, "SkipUpgradeServerCheck", "True");
    return uri.str();
}

std::shared_ptr<ResponseBase> MediaCameraUpgradeView::ProcessPost()
{
    return nullptr;
}

// Collects the firmware version and the upgrade flag per channel. The two lines may come in either
// order, since both land in the entry found by index.
bool MediaCameraUpgradeView::parseIni(const NameValueText& table)
{
    std::int32_t index = 0;
    std::string field;
    for (const auto& [key, value] : table.m_valueList) {
        if (!ViewText::SplitIndexedKey(key, "Channel", index, field))
            continue;
        CameraUpgradeEntry& entry = m_result[index];
        // The version remains text; nothing here compares or orders versions. The flag is compared
        // without regard to case, so "True" and "TRUE" both set it, while "1" or "yes" leave it
        // false.
        if (field == "CurrentVersion")
            entry.currentVersion = value;
        else if (field == "Upgradeable")
            entry.upgradeable = boost::algorithm::iequals(value, "TRUE");
    }
    return true;
}

// ----------------------------------------------------------------- session key

MediaSessionkeyView::MediaSessionkeyView(std::string logPrefix, std::shared_ptr<ResponseBase> response,
                                         bool parseOnHttpError, bool postOnParseError)
    : BaseCommand(static_cast<IniParser*>(this), std::move(logPrefix), std::move(response),
                  parseOnHttpError, postOnParseError)
{
}
MediaSessionkeyView::~MediaSessionkeyView() = default;

std::string MediaSessionkeyView::RequestUri()
{
    return "/vlk-cgi/media.cgi?msubmenu=sessionkey&action=view";
}

std::shared_ptr<ResponseBase> MediaSessionkeyView::ProcessPost()
{
    return nullptr;
}

// Reads one global key rather than channel lines, so it uses the table's lookup by name. There the
// first line of a repeated key wins, unlike in the views that walk the list.
bool MediaSessionkeyView::parseIni(const NameValueText& table)
{
    // getString gives an empty string for a missing key, which lets the next line treat "missing"
    // and "present but empty" as the same failure. A failed parse also overwrites a key held from
    // before.
    m_sessionKey = table.getString("SessionKey");
    return !m_sessionKey.empty();
}

// ------------------------------------------------------ video profile policy

MediaVideoProfilePolicyView::MediaVideoProfilePolicyView(std::string logPrefix,
                                                         std::shared_ptr<ResponseBase> response,
                                                         std::string channel, bool parseOnHttpError,
                                                         bool postOnParseError)
    : BaseCommand(static_cast<IniParser*>(this), std::move(logPrefix), std::move(response),
                  parseOnHttpError, postOnParseError),
      m_channel(std::move(channel))
{
}
MediaVideoProfilePolicyView::~MediaVideoProfilePolicyView() = default;

// The parameter is left out entirely when m_channel is empty, which is how the request covers all
// channels.
std::string MediaVideoProfilePolicyView::RequestUri()
{
    std::ostringstream uri;
    uri << "/vlk-cgi/media.cgi?msubmenu=videoprofilepolicy&action=view";
    if (!m_channel.empty()) {
        // The view is made with the 1-based number; the device counts from 0.
        const std::int64_t number = ViewText::NumberOr(m_channel, 1);
        // For m_channel "3" this sends Channel=2. Text that NumberOr cannot read falls back to 1
        // and so asks for Channel=0, the first channel.
        AppendUriParameter(uri, "Channel", std::to_string(number - 1));
    }
    return uri.str();
}

std::shared_ptr<ResponseBase> MediaVideoProfilePolicyView::ProcessPost()
{
    return nullptr;
}

// The map is keyed by the index written in the reply, which is not shifted back to the 1-based
// number given to the constructor.
bool MediaVideoProfilePolicyView::parseIni(const NameValueText& table)
{
    std::int32_t index = 0;
    std::string field;
    for (const auto& [key, value] : table.m_valueList) {
        if (!ViewText::SplitIndexedKey(key, "Channel", index, field))
            continue;
        VideoProfilePolicy& entry = m_result[index];
        // The fallback is 1, not the 0 that the struct starts with. A role left at 0 thus had no
        // line in the reply, while an unreadable value ends up as profile 1.
        if (field == "LiveProfile")
            entry.liveProfile = ViewText::NumberOr(value, 1);
        else if (field == "RecordProfile")
            entry.recordProfile = ViewText::NumberOr(value, 1);
        else if (field == "NetworkProfile")
            entry.networkProfile = ViewText::NumberOr(value, 1);
    }
    return true;
}

// --------------------------------------------------------------- video profile

MediaVideoProfileView::MediaVideoProfileView(std::string logPrefix, std::shared_ptr<ResponseBase> response,
                                             bool parseOnHttpError, bool postOnParseError)
    : BaseCommand(static_cast<IniParser*>(this), std::move(logPrefix), std::move(response),
                  parseOnHttpError, postOnParseError)
{
}
MediaVideoProfileView::~MediaVideoProfileView() = default;

std::string MediaVideoProfileView::RequestUri()
{
    return "/vlk-cgi/media.cgi?msubmenu=videoprofile&action=view";
}

std::shared_ptr<ResponseBase> MediaVideoProfileView::ProcessPost()
{
    return nullptr;
}

// Keys here have two numbers, channel and profile, so SplitIndexedKey is not enough and the key is
// taken apart by hand. Lines of another shape are skipped without failing the parse.
bool MediaVideoProfileView::parseIni(const NameValueText& table)
{
    for (const auto& [key, value] : table.m_valueList) {
        const std::vector<std::string> parts = ViewText::SplitKey(key);
        // Channel.C.Profile.P.Key, or Channel.C.Profile.P.<codec>.Key for the
        // codec-specific settings.
        if (parts.size() != 5 && parts.size() != 6)
            continue;
        // The fixed words are checked before the numbers, so other keys that happen to have five
        // or six parts are not taken for profiles.
        if (parts[0] != "Channel" || parts[2] != "Profile")
            continue;
        std::int32_t channel = 0;
        std::int32_t number = 0;
        // Both numbers must be readable before the maps are touched; otherwise a malformed key
        // would leave a stray channel or profile behind.
        if (!ViewText::ReadIndex(parts[1], channel) || !ViewText::ReadIndex(parts[3], number))
            continue;
        // Creates the channel and the profile on demand. Profile numbers are map keys, not
        // positions, so gaps in the numbering are kept.
        VideoProfile& profile = m_result[channel][number];
        // Taking the last part serves both key shapes: Channel.0.Profile.2.Bitrate and
        // Channel.0.Profile.2.H264.GOVLength give "Bitrate" and "GOVLength". The codec in the
        // fifth part is not stored, so the same setting listed under two codecs of one profile
        // keeps the later value.
        const std::string& field = parts.back();
        if (field == "Name") {
            profile.name = value;
        } else if (field == "EncodingType") {
            profile.encodingType = value;
        } else if (field == "Resolution") {
            // "1920x1080" splits into width 1920 and height 1080. If there are not exactly two
            // pieces, both sides keep what they had, which is 0 for a new profile.
            const std::vector<std::string> size = ViewText::SplitKey(value, 'x');
            if (size.size() == 2) {
                // A side that cannot be read becomes -1, which keeps it distinct from the 0 of a
                // profile whose resolution was never reported.
                profile.width = ViewText::NumberOr(size[0], -1);
                profile.height = ViewText::NumberOr(size[1], -1);
            }
        } else if (field == "Bitrate") {
            profile.bitrate = ViewText::NumberOr(value, 0);
        } else if (field == "FrameRate") {
            profile.frameRate = ViewText::NumberOr(value, 0);
        } else if (field == "CompressionLevel") {
            profile.compressionLevel = ViewText::NumberOr(value, 0);
        } else if (field == "GOVLength") {
            profile.govLength = ViewText::NumberOr(value, 0);
        } else if (field == "Profile") {
            // This is the setting named Profile at the end of the key, not the fixed word in the
            // third part that was checked above.
            profile.profile = value;
        } else if (field == "BitrateControlType") {
            profile.bitrateControlType = value;
        }
    }
    return true;
}

// ---------------------------------------------------------------- video source

MediaVideoSourceView::MediaVideoSourceView(std::string logPrefix, std::shared_ptr<ResponseBase> response,
                                           bool parseOnHttpError, bool postOnParseError)
    : BaseCommand(static_cast<IniParser*>(this), std::move(logPrefix), std::move(response),
                  parseOnHttpError, postOnParseError)
{
}
MediaVideoSourceView::~MediaVideoSourceView() = default;

std::string MediaVideoSourceView::RequestUri()
{
    return "/vlk-cgi/media.cgi?msubmenu=videosource&action=view";
}

std::shared_ptr<ResponseBase> MediaVideoSourceView::ProcessPost()
{
    return nullptr;
}

// Name and state are kept as plain text; no state value is interpreted or rejected here.
bool MediaVideoSourceView::parseIni(const NameValueText& table)
{
    std::int32_t index = 0;
    std::string field;
    for (const auto& [key, value] : table.m_valueList) {
        if (!ViewText::SplitIndexedKey(key, "Channel", index, field))
            continue;
        // This map is unordered, so callers that need the sources in channel order must sort the
        // indexes themselves.
        VideoSourceEntry& entry = m_result[index];
        if (field == "Name")
            entry.name = value;
        else if (field == "State")
            entry.state = value;
    }
    return true;
}

} // namespace Corvane::Device
