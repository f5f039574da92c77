#pragma once

// Test-side RTP packetisers: they turn elementary streams made by ffmpeg into
// the packets a camera would send, so the depacketisers can be checked
// against ffmpeg's own decode of the same stream.

#include "Media/MediaSourceFrameBase.h"
#include "RtpSource/RtpSource.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace RtpTest {

using Bytes = std::vector<uint8_t>;

struct Extension
{
    uint16_t profile = 0;
    Bytes data; // a multiple of 4 bytes
};

struct PacketFields
{
    uint16_t seq = 1;
    uint32_t timestamp = 0;
    bool marker = false;
    uint8_t payloadType = 96;
    int csrcCount = 0;
    const Extension* extension = nullptr;
    uint8_t padding = 0;
};

Bytes MakeRtp(const PacketFields& fields, const Bytes& payload);

// NAL units of an Annex B stream, without their start codes.
std::vector<Bytes> SplitAnnexB(const std::string& stream);

// Access units: a new one begins at each access-unit delimiter.
std::vector<std::vector<Bytes>> GroupAccessUnits(const std::vector<Bytes>& units, bool h265);

struct Packet
{
    Bytes payload;
    bool marker = false;
    size_t accessUnit = 0; // index of the access unit the packet belongs to
};

// RFC 6184 / RFC 7798: single units, FU-A / FU fragments above mtu bytes,
// and leading parameter sets aggregated into one STAP-A / AP.
std::vector<Packet> PacketizeH264(const std::vector<std::vector<Bytes>>& accessUnits, size_t mtu);
std::vector<Packet> PacketizeH265(const std::vector<std::vector<Bytes>>& accessUnits, size_t mtu);

// RFC 2435 from baseline JPEG files (8-bit tables, no restart markers).
std::vector<Packet> PacketizeJpeg(const std::vector<std::string>& jpegs, size_t mtu, bool inbandTables);
std::vector<std::string> SplitJpegs(const std::string& stream);

// Runs packets through a source with consecutive sequence numbers and
// timestamps of firstTimestamp + accessUnit * step; checks the invariants
// after every packet and returns every frame pulled. skip() drops packets.
std::vector<std::shared_ptr<Corvane::Media::MediaSourceFrameBase>>
Feed(Corvane::Rtsp::RtpSource& source, const std::vector<Packet>& packets, uint32_t firstTimestamp, uint32_t step,
     const std::function<bool(size_t)>& skip = {});

// ffmpeg's per-frame checksums of a file (comment lines removed).
std::vector<std::string> FrameMd5(const std::string& path, const std::string& format);

std::string MakeMedia(const std::string& arguments, const std::string& path);

} // namespace RtpTest
