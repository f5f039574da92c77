#pragma once

// media.cgi commands used to give a camera or encoder channel the small
// H.264 stream the recorder-style live view asks for: the codec information
// view (which resolutions the channel offers per codec) and the profile add.

#include "cgis/BaseCommand.h"
#include "cgis/IniParser.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Corvane::Device {

// Codec information in the order the device listed it:
// encoding type -> view mode -> resolution key -> width x height.
struct CodecResolution {
    std::string key;
    std::int32_t width = 0;
    std::int32_t height = 0;
};
struct CodecViewMode {
    std::string name;
    std::vector<CodecResolution> resolutions;
};
struct CodecEncoding {
    std::string name;
    std::vector<CodecViewMode> viewModes;
};
using VideoCodecInfo = std::vector<CodecEncoding>;

const CodecEncoding* FindEncoding(const VideoCodecInfo& info, const std::string& name);

// Parameters of the profile to add.
struct TargetProfile {
    std::string name = "Live4NVR";
    std::string encodingType = "H264";
    std::string bitrateControlType = "VBR";
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t frameRate = 15;
    std::int32_t govLength = 15;
    std::int32_t bitrate = 512;
};

class MediaVideoCodecInfoView : public BaseCommand, public IniParser
{
public:
    MediaVideoCodecInfoView(std::string logPrefix, std::shared_ptr<ResponseBase> response,
                            std::int32_t channel, bool parseOnHttpError = true,
                            bool postOnParseError = true);
    ~MediaVideoCodecInfoView() override;
    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseIni(const NameValueText& table) override;

    std::int32_t channel() const { return m_channel; }
    const VideoCodecInfo& codecInfo() const { return m_codecInfo; }

private:
    std::int32_t m_channel = 0;
    VideoCodecInfo m_codecInfo;
};

// Adds one profile; any reply body is accepted.
class MediaVideoProfileAdd : public BaseCommand
{
public:
    MediaVideoProfileAdd(std::string logPrefix, std::shared_ptr<ResponseBase> response,
                         std::int32_t channel, TargetProfile target, bool parseOnHttpError = true,
                         bool postOnParseError = true);
    ~MediaVideoProfileAdd() override;
    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;

    std::int32_t channel() const { return m_channel; }
    const TargetProfile& target() const { return m_target; }

private:
    std::int32_t m_channel = 0;
    TargetProfile m_target;
};

} // namespace Corvane::Device
