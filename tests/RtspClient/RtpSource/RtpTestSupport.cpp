/*
 * Supplies the RTP tests with packets and reference data. Elementary streams are cut into units,
 * grouped into access units and packetized as H.264, H.265 or JPEG payloads; Feed then wraps these
 * with MakeRtp, pushes them into a source and collects the frames. The packetizers set the marker
 * and the access unit index, from which Feed derives the timestamps. Two further helpers run
 * ffmpeg to create media and to get per-frame checksums.
 */
#include "RtpTestSupport.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace RtpTest {

// Writes the 12-byte fixed header, then CSRCs, extension, payload and padding. The fields are not
// range checked: a csrcCount above 15 or a payloadType above 127 would spill into the flag bits
// beside it. The extension is only read during the call, so it may be a local of the caller.
Bytes MakeRtp(const PacketFields& fields, const Bytes& payload)
{
    Bytes packet;
    packet.push_back(uint8_t(0x80 | (fields.padding ? 0x20 : 0) | (fields.extension ? 0x10 : 0) | fields.csrcCount));
    packet.push_back(uint8_t((fields.marker ? 0x80 : 0) | fields.payloadType));
    packet.push_back(uint8_t(fields.seq >> 8));
    packet.push_back(uint8_t(fields.seq));
    for (int shift = 24; shift >= 0; shift -= 8)
        packet.push_back(uint8_t(fields.timestamp >> shift));
    packet.insert(packet.end(), {0x12, 0x34, 0x56, 0x78}); // SSRC
    for (int i = 0; i < fields.csrcCount * 4; ++i)
        packet.push_back(uint8_t(i));
    if (fields.extension) {
        // The length field counts 32-bit words, so the extension data must be a multiple of 4
        // bytes long.
        const size_t words = fields.extension->data.size() / 4;
        packet.insert(packet.end(), {uint8_t(fields.extension->profile >> 8), uint8_t(fields.extension->profile),
                                     uint8_t(words >> 8), uint8_t(words)});
        packet.insert(packet.end(), fields.extension->data.begin(), fields.extension->data.end());
    }
    packet.insert(packet.end(), payload.begin(), payload.end());
    if (fields.padding) {
        // The last byte holds the padding count and includes itself: 4 gives 0, 0, 0, 4.
        packet.insert(packet.end(), fields.padding - 1, 0);
        packet.push_back(fields.padding);
    }
    return packet;
}

// Returns the units without their start codes. Bytes before the first start code are ignored, and
// a stream without one gives an empty list.
std::vector<Bytes> SplitAnnexB(const std::string& stream)
{
    std::vector<Bytes> units;
    const auto* p = reinterpret_cast<const uint8_t*>(stream.data());
    const size_t n = stream.size();
    size_t start = std::string::npos;
    size_t i = 0;
    while (i + 3 <= n) {
        if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1) {
            if (start != std::string::npos) {
                // A four-byte start code is matched from its second zero, so its first zero still
                // hangs on the previous unit. In 67 42 00 00 00 01 the match begins at index 3,
                // and trimming moves the end back to 2. Nothing real is lost, since a NAL unit
                // does not end in a zero byte.
                size_t end = i;
                while (end > start && p[end - 1] == 0)
                    --end; // a four-byte start code's leading zero
                units.emplace_back(p + start, p + end);
            }
            i += 3;
            start = i;
        } else {
            ++i;
        }
    }
    // A start code at the very end of the stream has no data after it and must not add an empty
    // unit.
    if (start != std::string::npos && start < n)
        units.emplace_back(p + start, p + n);
    return units;
}

// Starts a group at each access unit delimiter, so a stream encoded without delimiters ends up as
// one single group. Units must not be empty, because the type is read from their first byte. Each
// group holds at least one unit, which Packetize depends on.
std::vector<std::vector<Bytes>> GroupAccessUnits(const std::vector<Bytes>& units, bool h265)
{
    std::vector<std::vector<Bytes>> accessUnits;
    for (const Bytes& unit : units) {
        const int type = h265 ? (unit[0] >> 1) & 0x3F : unit[0] & 0x1F;
        const bool delimiter = h265 ? type == 35 : type == 9;
        if (delimiter || accessUnits.empty())
            accessUnits.emplace_back();
        accessUnits.back().push_back(unit);
    }
    return accessUnits;
}

namespace {

bool IsParameterSet(const Bytes& unit, bool h265)
{
    // H.265 keeps the type in bits 1 to 6 of the first byte, H.264 in the low five bits.
    const int type = h265 ? (unit[0] >> 1) & 0x3F : unit[0] & 0x1F;
    return h265 ? (type >= 32 && type <= 34) : (type == 7 || type == 8);
}

// Sends a run of two or more parameter sets as one aggregate, a unit of up to mtu bytes as it is,
// and a larger one as fragments. The mtu must be above zero, or the fragment loop would never
// advance.
std::vector<Packet> Packetize(const std::vector<std::vector<Bytes>>& accessUnits, size_t mtu, bool h265)
{
    std::vector<Packet> packets;
    const size_t headerBytes = h265 ? 2 : 1;
    for (size_t au = 0; au < accessUnits.size(); ++au) {
        const auto& units = accessUnits[au];
        size_t next = 0;
        // Leading parameter sets (after a delimiter) travel in one aggregate.
        size_t first = 0;
        while (first < units.size() && !IsParameterSet(units[first], h265))
            ++first;
        size_t last = first;
        while (last < units.size() && IsParameterSet(units[last], h265))
            ++last;
        for (; next < units.size();) {
            // A single parameter set falls through and travels like any other unit.
            if (next == first && last - first >= 2) {
                Packet packet;
                packet.accessUnit = au;
                if (h265)
                    packet.payload = {uint8_t(48 << 1), 1};
                else
                    packet.payload = {uint8_t((units[first][0] & 0x60) | 24)};
                // Each unit in the aggregate is preceded by its size in 16 bits, so it must be
                // shorter than 65536 bytes.
                for (size_t i = first; i < last; ++i) {
                    packet.payload.push_back(uint8_t(units[i].size() >> 8));
                    packet.payload.push_back(uint8_t(units[i].size()));
                    packet.payload.insert(packet.payload.end(), units[i].begin(), units[i].end());
                }
                packets.push_back(std::move(packet));
                next = last;
                continue;
            }
            const Bytes& unit = units[next++];
            if (unit.size() <= mtu) {
                packets.push_back({unit, false, au});
                continue;
            }
            const int type = h265 ? (unit[0] >> 1) & 0x3F : unit[0] & 0x1F;
            // Starts after the NAL header, which is not sent as data because the receiver rebuilds
            // it from the fragment headers. With mtu 1000, an H.264 unit of 2500 bytes leaves
            // 2499, sent as 1000, 1000 and 499. The mtu limits this data alone; the 2 or 3 header
            // bytes come on top.
            for (size_t offset = headerBytes; offset < unit.size();) {
                const size_t chunk = std::min(mtu, unit.size() - offset);
                Packet packet;
                packet.accessUnit = au;
                const bool start = offset == headerBytes;
                const bool end = offset + chunk == unit.size();
                // The original type moves into the last header byte, beside the start and end
                // bits, and 49 or 28 takes its place in the first. The masks 0x81 and 0xE0 keep
                // the remaining bits of that byte.
                if (h265) {
                    packet.payload = {uint8_t((unit[0] & 0x81) | (49 << 1)), unit[1],
                                      uint8_t((start ? 0x80 : 0) | (end ? 0x40 : 0) | type)};
                } else {
                    packet.payload = {uint8_t((unit[0] & 0xE0) | 28),
                                      uint8_t((start ? 0x80 : 0) | (end ? 0x40 : 0) | type)};
                }
                packet.payload.insert(packet.payload.end(), unit.begin() + offset, unit.begin() + offset + chunk);
                packets.push_back(std::move(packet));
                offset += chunk;
            }
        }
        // Set after the whole access unit is out, so exactly its last packet has the marker. An
        // empty access unit would mark a packet of the one before it, or fail if there is none.
        packets.back().marker = true;
    }
    return packets;
}

} // namespace

std::vector<Packet> PacketizeH264(const std::vector<std::vector<Bytes>>& accessUnits, size_t mtu)
{
    return Packetize(accessUnits, mtu, false);
}

std::vector<Packet> PacketizeH265(const std::vector<std::vector<Bytes>>& accessUnits, size_t mtu)
{
    return Packetize(accessUnits, mtu, true);
}

// Cuts after each FF D9. Inside the scan this pair can only be the end marker, because JPEG stuffs
// a zero after an FF data byte. A tail without an end marker is left out.
std::vector<std::string> SplitJpegs(const std::string& stream)
{
    std::vector<std::string> jpegs;
    size_t start = 0;
    while (start + 4 <= stream.size()) {
        const size_t eoi = stream.find("\xFF\xD9", start);
        if (eoi == std::string::npos)
            break;
        jpegs.push_back(stream.substr(start, eoi + 2 - start));
        start = eoi + 2;
    }
    return jpegs;
}

std::vector<Packet> PacketizeJpeg(const std::vector<std::string>& jpegs, size_t mtu, bool inbandTables)
{
    std::vector<Packet> packets;
    for (size_t index = 0; index < jpegs.size(); ++index) {
        const auto* p = reinterpret_cast<const uint8_t*>(jpegs[index].data());
        const size_t n = jpegs[index].size();
        Bytes tables;
        int width = 0, height = 0, type = 0;
        size_t scan = 0;
        // Starts after the two-byte SOI and walks the segments. The length field counts itself but
        // not the marker, hence the step of 2 + length. The walk stops once the scan position is
        // known.
        for (size_t i = 2; i + 4 <= n && !scan;) {
            EXPECT_EQ(p[i], 0xFF);
            const uint8_t marker = p[i + 1];
            const size_t length = (size_t(p[i + 2]) << 8) | p[i + 3];
            const uint8_t* body = p + i + 4;
            if (marker == 0xDB) {
                // One DQT segment may hold several tables, each an id byte and 64 entries. A
                // length of 132 leaves 130 bytes, so t takes the values 0 and 65. The id bytes are
                // not copied.
                for (size_t t = 0; t + 65 <= length - 2; t += 65)
                    tables.insert(tables.end(), body + t + 1, body + t + 65);
            } else if (marker == 0xC0) {
                height = (body[1] << 8) | body[2];
                width = (body[3] << 8) | body[4];
                type = body[7] == 0x22 ? 1 : 0;
            } else if (marker == 0xDA) {
                scan = i + 2 + length;
            }
            i += 2 + length;
        }
        for (size_t offset = 0; scan + offset < n;) {
            const size_t chunk = std::min(mtu, n - scan - offset);
            Packet packet;
            packet.accessUnit = index;
            // The offset has 24 bits, and the sizes are in units of 8 pixels, so other dimensions
            // are rounded down. Q 255 announces tables in the packet, while Q 50 makes the
            // receiver compute them, and the image's own tables are then not sent.
            packet.payload = {0, uint8_t(offset >> 16), uint8_t(offset >> 8), uint8_t(offset), uint8_t(type),
                              uint8_t(inbandTables ? 255 : 50), uint8_t(width / 8), uint8_t(height / 8)};
            if (offset == 0 && inbandTables) {
                packet.payload.insert(packet.payload.end(),
                                      {0, 0, uint8_t(tables.size() >> 8), uint8_t(tables.size())});
                packet.payload.insert(packet.payload.end(), tables.begin(), tables.end());
            }
            packet.payload.insert(packet.payload.end(), p + scan + offset, p + scan + offset + chunk);
            offset += chunk;
            // Evaluated after offset has advanced, so it is true only for the packet with the last
            // scan bytes.
            packet.marker = scan + offset == n;
            packets.push_back(std::move(packet));
        }
    }
    return packets;
}

std::vector<std::shared_ptr<Corvane::Media::MediaSourceFrameBase>>
Feed(Corvane::Rtsp::RtpSource& source, const std::vector<Packet>& packets, uint32_t firstTimestamp, uint32_t step,
     const std::function<bool(size_t)>& skip)
{
    std::vector<std::shared_ptr<Corvane::Media::MediaSourceFrameBase>> frames;
    uint16_t seq = 1;
    // The sequence number also advances for a skipped packet, so the source sees a gap just as
    // with real loss. Packets of one access unit share a timestamp: with a step of 3600, index 2
    // is sent at firstTimestamp + 7200.
    for (size_t i = 0; i < packets.size(); ++i, ++seq) {
        if (skip && skip(i))
            continue;
        PacketFields fields;
        fields.seq = seq;
        fields.timestamp = firstTimestamp + uint32_t(packets[i].accessUnit) * step;
        fields.marker = packets[i].marker;
        Bytes bytes = MakeRtp(fields, packets[i].payload);
        source.Push(bytes.data(), bytes.size());
        EXPECT_TRUE(source.checkInvariants()) << "after packet " << i;
        while (auto frame = source.Pull())
            frames.push_back(frame);
    }
    return frames;
}

// Returns one checksum per decoded frame, in output order. The path is put in single quotes for
// the shell and must not contain one. If ffmpeg fails, the test is marked as failed but the
// function still returns the lines it got.
std::vector<std::string> FrameMd5(const std::string& path, const std::string& format)
{
    std::string output;
    const int rc = CorvaneTest::RunCommand("ffmpeg -hide_banner -loglevel error -f " + format + " -i '" + path +
                                               "' -f framemd5 -",
                                           &output);
    EXPECT_EQ(rc, 0) << "ffmpeg could not decode " << path;
    std::vector<std::string> lines;
    std::istringstream stream(output);
    std::string line;
    while (std::getline(stream, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        // Keep only the checksum: timestamps of a raw stream are guessed.
        lines.push_back(line.substr(line.rfind(',') + 1));
    }
    return lines;
}

// The arguments go to the shell unquoted, so they can hold several options, while the path is
// quoted. An existing file is overwritten. The file is read back even after ffmpeg has failed,
// because EXPECT_EQ does not end the function.
std::string MakeMedia(const std::string& arguments, const std::string& path)
{
    std::string output;
    const int rc = CorvaneTest::RunCommand("ffmpeg -hide_banner -loglevel error -y " + arguments + " '" + path + "'",
                                           &output, true);
    EXPECT_EQ(rc, 0) << "ffmpeg failed: " << output;
    return CorvaneTest::ReadFile(path);
}

} // namespace RtpTest
