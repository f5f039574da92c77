/*
 * Rebuilds H.265 pictures from RTP payloads as NAL units with start codes. Setup learns from the
 * SDP whether packets carry decoding order fields (DONL), which shifts the offsets used later.
 * ProcessSpecialHeader then finds where the data of a packet starts, restoring a fragmented unit's
 * header in place, and WritePayload appends one unit per call and tells whether the picture is
 * complete. The two share m_nalType, the begin and end flags and m_firstAggregated, so they must
 * run in that order.
 */
#include "RtpSource/H265RtpSource.h"

#include "Log.h"
#include "Media/VideoSourceFrame.h"
#include "RtpSource/SpsParser.h"
#include "Util/Base64.h"

#include <cerrno>
#include <cstdlib>

namespace Corvane::Rtsp {

namespace {
constexpr uint8_t kStartCode[4] = {0, 0, 0, 1};
constexpr uint8_t kVps = 32;
constexpr uint8_t kSps = 33;
constexpr uint8_t kPps = 34;
constexpr uint8_t kAggregation = 48;
constexpr uint8_t kFragment = 49;

// The type is the six bits after the top bit of the first byte: 0x42 gives 33, an SPS.
uint8_t UnitType(const uint8_t* header) { return (header[0] >> 1) & 0x3F; }
bool IsIrap(uint8_t type) { return type >= 16 && type <= 23; }

// Parses a decimal number leniently: blank text, text without leading digits and out-of-range
// values all give 0, which Setup reads as "no DONL". Trailing text is ignored, so "2;x" gives 2.
long ParseSigned(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return 0;
    const std::string value = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    char* end = nullptr;
    // strtol sets errno only on failure, so an old ERANGE would otherwise make a good value look
    // out of range.
    errno = 0;
    const long parsed = std::strtol(value.c_str(), &end, 10);
    return (end == value.c_str() || errno == ERANGE) ? 0 : parsed;
}
} // namespace

H265RtpSource::H265RtpSource() { m_codec = static_cast<int>(Media::VideoCodecType::H265); }

void H265RtpSource::Setup(const SdpMedia& media)
{
    RtpVideoSource::Setup(media);
    m_codec = static_cast<int>(Media::VideoCodecType::H265);
    m_fmtp = media.fmtp;
    for (const auto& [key, value] : m_fmtp) {
        // Either parameter being nonzero is enough to expect DONL fields.
        if (key == "sprop-max-don-diff" || key == "sprop-depack-buf-nalus") {
            if (ParseSigned(value) != 0)
                m_donlPresent = true;
        } else if (key == "sprop-vps") {
            m_vps = Base64Decode(value);
        } else if (key == "sprop-sps") {
            m_sps = Base64Decode(value);
        } else if (key == "sprop-pps") {
            m_pps = Base64Decode(value);
        }
    }
    PictureSize size;
    // Gives a picture size before any packet arrives; an SPS in the stream replaces it in
    // WritePayload.
    if (ParseH265Sps(reinterpret_cast<const uint8_t*>(m_sps.data()), m_sps.size(), size)) {
        m_width = size.width;
        m_height = size.height;
    }
}

// Per-frame state only. A stale m_hasIrap would mark the next frame as a key frame and hold back
// the SDP's parameter sets.
void H265RtpSource::OnBufferCleared()
{
    m_hasPicture = false;
    m_hasIrap = false;
}

bool H265RtpSource::ProcessSpecialHeader(uint8_t* payload, size_t length, size_t& skip)
{
    auto invalid = [&] {
        CLOG_DEBUG("", "[H265][{}] Invalid rtp data size={}", m_url, length);
        return false;
    };
    if (length < 2)
        return invalid();
    m_nalType = UnitType(payload);
    // Reset for each packet, since only the units after the first have a DOND byte in front.
    m_firstAggregated = true;
    if (m_nalType == kAggregation) {
        if (length < 4)
            return invalid();
        // The two-byte payload header, plus the two-byte DONL of the first unit when present.
        skip = m_donlPresent ? 4 : 2;
        m_beginFlag = m_endFlag = true; // aggregated units are whole
        return true;
    }
    if (m_nalType == kFragment) {
        if (length < 3)
            return invalid();
        const uint8_t fuHeader = payload[2];
        m_endFlag = (fuHeader & 0x40) != 0;
        if (fuHeader & 0x80) {
            if (length < (m_donlPresent ? 5u : 3u))
                return invalid();
            m_beginFlag = true;
            // Keeps the top bit and the high layer id bit, and puts the FU type in between: 0x62
            // with FU header 0x93 gives 0x26, type 19.
            const uint8_t first = static_cast<uint8_t>((payload[0] & 0x81) | ((fuHeader & 0x3F) << 1));
            // Must be read before the writes below: without DONL, payload[1] is where the first
            // header byte goes.
            const uint8_t second = payload[1];
            // The unit's own 2-byte header goes right before its data (over
            // the FU header, or over the DONL field).
            const size_t at = m_donlPresent ? 3 : 1;
            payload[at] = first;
            payload[at + 1] = second;
            skip = at;
        } else {
            m_beginFlag = false;
            skip = m_donlPresent ? 5 : 3;
        }
        return true;
    }
    m_beginFlag = m_endFlag = true;
    skip = 0;
    if (m_donlPresent) {
        // Single unit with a DONL field after its header: move the header
        // over the DONL so that the unit is contiguous.
        if (length < 4)
            return invalid();
        payload[3] = payload[1];
        payload[2] = payload[0];
        skip = 2;
    }
    return true;
}

bool H265RtpSource::WritePayload(const uint8_t* data, size_t length, size_t& remainBytes)
{
    remainBytes = 0;
    if (length == 0)
        return false;
    size_t unitLength = length;
    if (m_nalType == kAggregation) {
        if (m_donlPresent && !m_firstAggregated) {
            // DOND byte between units (decoding order is not restored).
            ++data;
            --length;
        }
        m_firstAggregated = false;
        if (length < 2)
            return false;
        const size_t size = (size_t(data[0]) << 8) | data[1];
        data += 2;
        length -= 2;
        unitLength = length;
        // With 20 bytes left and a size of 8, the unit gets 8 and remainBytes is 12. A size of 0
        // or one too large takes the rest of the packet.
        if (size != 0 && size < length) {
            unitLength = size;
            remainBytes = length - size;
        }
        if (unitLength == 0)
            return false;
    }
    // A value no six-bit type can have, so a later fragment matches none of the type tests,
    // including the parameter set test at the end.
    uint8_t unitType = 0xFF;
    if (m_beginFlag && unitLength >= 2) {
        unitType = UnitType(data);
        if (unitType == kSps) {
            m_inbandSps = true;
            PictureSize size;
            if (ParseH265Sps(data, unitLength, size)) {
                m_width = size.width;
                m_height = size.height;
            }
        } else if (IsIrap(unitType)) {
            // Until the stream sends its own SPS, the SDP's parameter sets
            // lead each key frame (once per frame).
            if (!m_inbandSps && !m_hasIrap) {
                // The order counts: an SPS refers to a VPS, and a PPS to an SPS.
                for (const std::string* set : {&m_vps, &m_sps, &m_pps}) {
                    if (set->empty())
                        continue;
                    Append(kStartCode, 4);
                    Append(reinterpret_cast<const uint8_t*>(set->data()), set->size());
                }
            }
            m_hasIrap = true;
        }
        // Types below 32 are the slice types; parameter sets and other side data start at 32.
        if (unitType < 32)
            m_hasPicture = true;
    }
    if (m_beginFlag)
        Append(kStartCode, 4);
    Append(data, unitLength);
    m_frameType = static_cast<int>(m_hasIrap ? Media::VideoFrameType::KeyFrame : Media::VideoFrameType::NonKeyFrame);

    // A marker on a lone VPS, SPS or PPS does not end the frame, as these lead a picture and are
    // not one.
    const bool singleParameterSet = m_beginFlag && m_nalType < kAggregation && unitType >= kVps && unitType <= kPps;
    return m_endFlag && m_marker && remainBytes == 0 && !singleParameterSet;
}

} // namespace Corvane::Rtsp
