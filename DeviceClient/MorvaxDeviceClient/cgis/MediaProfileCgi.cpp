/*
 * Asks a channel which resolutions it offers per codec, and builds the request that adds a stream
 * profile. The codec reply is order-dependent: lines naming an encoding type and a view mode set
 * the context for the resolution lines after them, so it must be read through the ordered list and
 * not the lookup map. The add command only writes its target into the address and parses nothing.
 */
#include "cgis/MediaProfileCgi.h"

#include "cgis/NameValueText.h"
#include "cgis/ViewText.h"

#include <sstream>

namespace Corvane::Device {
namespace {

// Linear search that appends when the name is new, so the list keeps the device's order. Entry
// must be an aggregate whose first member is the name. The returned reference is invalidated when
// the same list grows again.
template <class Entry>
Entry& FindOrAdd(std::vector<Entry>& list, const std::string& name)
{
    for (Entry& entry : list)
        if (entry.name == name)
            return entry;
    list.push_back(Entry{name, {}});
    return list.back();
}

} // namespace

// The match is exact, including case, and the result is null when the codec is not listed. The
// pointer refers into info, so it is valid only while that list exists and is not changed.
const CodecEncoding* FindEncoding(const VideoCodecInfo& info, const std::string& name)
{
    for (const CodecEncoding& encoding : info)
        if (encoding.name == name)
            return &encoding;
    return nullptr;
}

MediaVideoCodecInfoView::MediaVideoCodecInfoView(std::string logPrefix, std::shared_ptr<ResponseBase> response,
                                                 std::int32_t channel, bool parseOnHttpError,
                                                 bool postOnParseError)
    : BaseCommand(static_cast<IniParser*>(this), std::move(logPrefix), std::move(response),
                  parseOnHttpError, postOnParseError),
      m_channel(channel)
{
}
MediaVideoCodecInfoView::~MediaVideoCodecInfoView() = default;

std::string MediaVideoCodecInfoView::RequestUri()
{
    std::ostringstream uri;
    uri << "/vlk-cgi/media.cgi?msubmenu=videocodecinfo&action=view";
    // The channel is sent unchanged, without the subtraction that MediaVideoProfilePolicyView
    // applies to its 1-based number.
    AppendUriParameter(uri, "Channel", std::to_string(m_channel));
    return uri.str();
}

std::shared_ptr<ResponseBase> MediaVideoCodecInfoView::ProcessPost()
{
    return nullptr;
}

bool MediaVideoCodecInfoView::parseIni(const NameValueText& table)
{
    // Context carried from line to line. viewMode holds until the next ViewMode line, even across
    // a new EncodingType.
    std::string encodingType;
    std::string viewMode;
    for (const auto& [key, value] : table.m_valueList) {
        const std::vector<std::string> parts = ViewText::SplitKey(key);
        if (parts.size() != 3 && parts.size() != 4)
            continue;
        if (parts[0] == "Channel") {
            if (parts[2] == "EncodingType")
                encodingType = value;
            else if (parts[2] == "ViewMode")
                viewMode = value;
            continue;
        }
        // A resolution line before the first encoding type has nowhere to go and is dropped. An
        // empty view mode is accepted and becomes a mode with an empty name.
        if (parts.size() != 4 || parts[1] != "General" || encodingType.empty())
            continue;
        if (parts[3] != "Width" && parts[3] != "Height")
            continue;
        // The inner call finds the codec, the outer one the view mode within it. Growing viewModes
        // does not move the codec entry, so the nested references stay valid.
        CodecViewMode& mode = FindOrAdd(FindOrAdd(m_codecInfo, encodingType).viewModes, viewMode);
        CodecResolution* resolution = nullptr;
        for (CodecResolution& r : mode.resolutions)
            if (r.key == parts[2])
                resolution = &r;
        if (!resolution) {
            // Starts at 0 x 0 because width and height arrive on separate lines in either order; a
            // side that never comes stays 0. The pointer is taken after push_back, which may move
            // the elements.
            mode.resolutions.push_back(CodecResolution{parts[2], 0, 0});
            resolution = &mode.resolutions.back();
        }
        const std::int32_t number = ViewText::NumberOr(value, 0);
        if (parts[3] == "Width")
            resolution->width = number;
        else
            resolution->height = number;
    }
    return true;
}

// The parser argument is null because this command has no parseIni.
MediaVideoProfileAdd::MediaVideoProfileAdd(std::string logPrefix, std::shared_ptr<ResponseBase> response,
                                           std::int32_t channel, TargetProfile target, bool parseOnHttpError,
                                           bool postOnParseError)
    : BaseCommand(nullptr, std::move(logPrefix), std::move(response), parseOnHttpError, postOnParseError),
      m_channel(channel),
      m_target(std::move(target))
{
}
MediaVideoProfileAdd::~MediaVideoProfileAdd() = default;

std::string MediaVideoProfileAdd::RequestUri()
{
    const TargetProfile& t = m_target;
    std::ostringstream uri;
    uri << "/vlk-cgi/media.cgi?msubmenu=videoprofile&action=add";
    AppendUriParameter(uri, "Channel", std::to_string(m_channel));
    AppendUriParameter(uri, "Name", t.name);
    // A 640 by 360 target gives "640x360", the same form that MediaVideoProfileView splits when
    // reading profiles back.
    AppendUriParameter(uri, "Resolution", std::to_string(t.width) + "x" + std::to_string(t.height));
    AppendUriParameter(uri, "EncodingType", t.encodingType);
    // The key names carry the codec; keep them to characters that need no
    // escaping, as the encoding type is our own constant.
    AppendUriParameter(uri, BaseCommand::EncodeUriValue(t.encodingType) + ".GOVLength", std::to_string(t.govLength));
    AppendUriParameter(uri, "FrameRate", std::to_string(t.frameRate));
    AppendUriParameter(uri, "Bitrate", std::to_string(t.bitrate));
    // With the default target this is H264.BitrateControlType=VBR. The prefix comes from the same
    // field as the EncodingType parameter, so the two cannot disagree.
    AppendUriParameter(uri, BaseCommand::EncodeUriValue(t.encodingType) + ".BitrateControlType",
                       t.bitrateControlType);
    return uri.str();
}

std::shared_ptr<ResponseBase> MediaVideoProfileAdd::ProcessPost()
{
    return nullptr;
}

} // namespace Corvane::Device
