/*
 * Turns H.264 RTP payloads back into NAL units with start codes. ProcessSpecialHeader has to run
 * first on a packet: it reads the payload header, says how many bytes to skip and sets the flags
 * for whether a unit begins or ends here. WritePayload relies on those flags and on m_nalType to
 * append one unit or fragment, and reports in remainBytes what is left of an aggregation packet.
 * It returns true once the picture is complete. Setup supplies the SDP parameter sets that
 * WritePayload may insert.
 */
#include "RtpSource/H264RtpSource.h"

#include "Log.h"
#include "Media/VideoSourceFrame.h"
#include "RtpSource/SpsParser.h"
#include "Util/Base64.h"

namespace Corvane::Rtsp {

namespace {
constexpr uint8_t kStartCode[4] = {0, 0, 0, 1};

// The numeric order matters: WritePayload treats the range kStapA to kMtap24 as aggregation and
// anything below kStapA as a single unit.
enum NalType : uint8_t {
    kIdr = 5,
    kSei = 6,
    kSps = 7,
    kPps = 8,
    kAud = 9,
    kStapA = 24,
    kStapB = 25,
    kMtap16 = 26,
    kMtap24 = 27,
    kFuA = 28,
    kFuB = 29,
};

// Units that never end a picture even when a sender marks them.
bool IsNonPictureUnit(uint8_t type) { return type == kSei || type == kSps || type == kPps || type == kAud || (type >= 14 && type <= 18); }
} // namespace

H264RtpSource::H264RtpSource() { m_codec = static_cast<int>(Media::VideoCodecType::H264); }

void H264RtpSource::Setup(const SdpMedia& media)
{
    RtpVideoSource::Setup(media);
    m_codec = static_cast<int>(Media::VideoCodecType::H264);
    m_fmtp = media.fmtp;
    m_parameterSets.clear();
    auto it = m_fmtp.find("sprop-parameter-sets");
    if (it == m_fmtp.end())
        return;
    size_t start = 0;
    const std::string& value = it->second;
    // The <= also lets an empty tail through, and the loop stops because start ends one past the
    // size: for "A,B" it takes A, then B at 2, and leaves with start at 4.
    while (start <= value.size()) {
        size_t comma = value.find(',', start);
        if (comma == std::string::npos)
            comma = value.size();
        const std::string unit = Base64Decode(std::string_view(value).substr(start, comma - start));
        if (!unit.empty()) {
            m_parameterSets.append(reinterpret_cast<const char*>(kStartCode), 4);
            m_parameterSets += unit;
            const auto* bytes = reinterpret_cast<const uint8_t*>(unit.data());
            PictureSize size;
            if ((bytes[0] & 0x1F) == kSps && ParseH264Sps(bytes, unit.size(), size)) {
                m_width = size.width;
                m_height = size.height;
            }
        }
        start = comma + 1;
    }
}

// Both flags describe the frame in the buffer. If m_hasIdr outlived it, the next frame would be
// typed as a key frame and get no SDP parameter sets.
void H264RtpSource::OnBufferCleared()
{
    m_hasPicture = false;
    m_hasIdr = false;
}

bool H264RtpSource::ProcessSpecialHeader(uint8_t* payload, size_t length, size_t& skip)
{
    if (length == 0) {
        CLOG_DEBUG("", "[H264][{}] Invalid rtp data size={}", m_url, length);
        return false;
    }
    m_nalType = payload[0] & 0x1F;
    switch (m_nalType) {
    case kStapA:
        skip = 1;
        // Aggregated units are whole: each starts and ends a unit.
        m_beginFlag = m_endFlag = true;
        return true;
    case kStapB:
    case kMtap16:
    case kMtap24:
        skip = 3;
        m_beginFlag = m_endFlag = true;
        return true;
    case kFuA:
    case kFuB: {
        if (length < 2) {
            CLOG_DEBUG("", "[H264][{}] Invalid rtp data size={}", m_url, length);
            return false;
        }
        const bool start = (payload[1] & 0x80) != 0;
        // FU-B carries a decoding order number after the FU header of its
        // first fragment.
        const size_t headerBytes = (m_nalType == kFuB && start) ? 4 : 2;
        if (length < headerBytes) {
            CLOG_DEBUG("", "[H264][{}] Invalid rtp data size={}", m_url, length);
            return false;
        }
        // Read before the rebuild because, for FU-A, the new NAL header overwrites this byte: 0x7C
        // 0x85 becomes 0x65, an IDR slice with the reference bits of 0x7C.
        const uint8_t fuHeader = payload[1];
        m_endFlag = (fuHeader & 0x40) != 0;
        if (start) {
            m_beginFlag = true;
            // Rebuild the unit's own NAL header in the byte before its data.
            payload[headerBytes - 1] = static_cast<uint8_t>((payload[0] & 0xE0) | (fuHeader & 0x1F));
            skip = headerBytes - 1;
        } else {
            m_beginFlag = false;
            skip = 2;
        }
        return true;
    }
    default:
        m_beginFlag = true;
        m_endFlag = true;
        skip = 0;
        return true;
    }
}

bool H264RtpSource::WritePayload(const uint8_t* data, size_t length, size_t& remainBytes)
{
    remainBytes = 0;
    if (length == 0)
        return false;
    size_t unitLength = length;
    if (m_nalType >= kStapA && m_nalType <= kMtap24) {
        // Bytes in front of each unit: two of size and, for MTAP, one of order difference and a
        // timestamp offset of two or three bytes.
        const size_t unitHeader = m_nalType == kMtap16 ? 5 : m_nalType == kMtap24 ? 6 : 2;
        if (length < unitHeader)
            return false;
        const size_t size = (size_t(data[0]) << 8) | data[1];
        data += unitHeader;
        length -= unitHeader;
        unitLength = length;
        // A size of 0, or one that reaches the packet's end or beyond, takes all that is left.
        // With 10 bytes left and a size of 4, the unit gets 4 and remainBytes is 6.
        if (size != 0 && size < length) {
            unitLength = size;
            remainBytes = length - size;
        }
        if (unitLength == 0)
            return false;
    }
    uint8_t unitType = 0;
    // Later fragments start with slice data, so their first byte must not be read as a NAL header.
    if (m_beginFlag) {
        unitType = data[0] & 0x1F;
        if (unitType == kSps) {
            // Set even if the parse below fails: an in-band SPS of any kind ends the use of the
            // SDP's sets.
            m_inbandSps = true;
            PictureSize size;
            if (ParseH264Sps(data, unitLength, size)) {
                m_width = size.width;
                m_height = size.height;
            }
        } else if (unitType == kIdr) {
            // Until the stream sends its own SPS, the decoder gets the SDP's
            // parameter sets in front of each key frame (once per frame).
            if (!m_inbandSps && !m_hasIdr && !m_parameterSets.empty())
                Append(reinterpret_cast<const uint8_t*>(m_parameterSets.data()), m_parameterSets.size());
            m_hasIdr = true;
        }
        if (unitType >= 1 && unitType <= kIdr)
            m_hasPicture = true;
        Append(kStartCode, 4);
    }
    Append(data, unitLength);
    m_frameType = static_cast<int>(m_hasIdr ? Media::VideoFrameType::KeyFrame : Media::VideoFrameType::NonKeyFrame);

    // A picture of several slices (or fragments) ends with the marker bit
    // on its last packet, not with its first slice.
    const bool singleNonPicture = m_beginFlag && m_nalType < kStapA && IsNonPictureUnit(unitType);
    // The marker belongs to the whole packet, so the remainBytes test keeps an earlier unit of an
    // aggregation packet from ending the frame.
    return m_endFlag && m_marker && remainBytes == 0 && !singleNonPicture;
}

} // namespace Corvane::Rtsp
