#include "MediaFixtures.h"

#include "CachedMedia.h"
#include "TestSupport.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/md5.h>
}

#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>

namespace CorvaneMediaTest {
using namespace Corvane::Media;

namespace {
CorvaneTest::TempDir& fixtureDir()
{
    static CorvaneTest::TempDir dir;
    return dir;
}

int toVideoCodec(AVCodecID id)
{
    switch (id) {
    case AV_CODEC_ID_HEVC: return 1;
    case AV_CODEC_ID_H264: return 2;
    case AV_CODEC_ID_MJPEG: return 3;
    case AV_CODEC_ID_MPEG4: return 4;
    case AV_CODEC_ID_VP8: return 5;
    case AV_CODEC_ID_VP9: return 6;
    case AV_CODEC_ID_AV1: return 7;
    default: return 0;
    }
}

template <typename Visit>
bool readPackets(const std::string& path, AVMediaType type, Visit visit)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return false;
    avformat_find_stream_info(format, nullptr);
    const int index = av_find_best_stream(format, type, -1, -1, nullptr, 0);
    if (index >= 0) {
        AVStream* stream = format->streams[index];
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == index)
                visit(stream, packet);
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&format);
    return index >= 0;
}
} // namespace

namespace {
// Fixtures made from the same arguments are made once per build tree
// (`shared`); each program gets a copy of its own under the asked name, which
// its tests may change or remove. Arguments that name a file of this program
// are made here each time.
std::string MakeFixture(const std::string& name, const std::string& arguments, bool shared)
{
    static std::mutex mutex;
    static std::map<std::string, std::string> made;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = made.find(name);
    if (it != made.end())
        return it->second;
    const std::string path = fixtureDir().file(name);
    std::string result;
    if (shared) {
        const auto dot = name.rfind('.');
        const std::string kept = CorvaneTest::CachedMedia(
            "ffmpeg -hide_banner -loglevel error -y " + arguments + " {out}",
            dot == std::string::npos ? std::string() : name.substr(dot));
        std::error_code error;
        if (!kept.empty()
            && std::filesystem::copy_file(kept, path, std::filesystem::copy_options::overwrite_existing, error))
            result = path;
    } else if (CorvaneTest::RunCommand("ffmpeg -hide_banner -loglevel error -y " + arguments + " '" + path + "'") == 0) {
        result = path;
    }
    made[name] = result;
    return result;
}
} // namespace

std::string Fixture(const std::string& name, const std::string& arguments)
{
    return MakeFixture(name, arguments, true);
}

std::string DataTrackFixture(const std::string& name, const std::string& payload)
{
    const std::string data = fixtureDir().file(name + ".data");
    CorvaneTest::WriteFile(data, payload);
    // QuickTime takes an untyped data track under a tag of its own; MP4 and
    // Matroska refuse one.
    return MakeFixture(name,
                       "-f lavfi -i testsrc=size=160x120:rate=25:duration=2 -f data -i '" + data
                           + "' -map 0:v -map 1:d -c:v libx264 -g 25 -pix_fmt yuv420p -c:d copy -tag:d gpmd",
                       false);
}

std::vector<std::shared_ptr<VideoSourceFrame>> VideoPackets(const std::string& path)
{
    std::vector<std::shared_ptr<VideoSourceFrame>> frames;
    readPackets(path, AVMEDIA_TYPE_VIDEO, [&](AVStream* stream, AVPacket* packet) {
        auto frame = std::make_shared<VideoSourceFrame>(packet->data, packet->size);
        frame->videoCodec = toVideoCodec(stream->codecpar->codec_id);
        frame->width = stream->codecpar->width;
        frame->height = stream->codecpar->height;
        frame->frameType = (packet->flags & AV_PKT_FLAG_KEY) ? 1 : 2;
        const int64_t pts = packet->pts == AV_NOPTS_VALUE ? packet->dts : packet->pts;
        frame->timestampMsec = av_rescale_q(pts, stream->time_base, AVRational{1, 1000});
        frames.push_back(frame);
    });
    return frames;
}

std::vector<std::shared_ptr<AudioSourceFrame>> AudioPackets(const std::string& path, int audioCodec)
{
    std::vector<std::shared_ptr<AudioSourceFrame>> frames;
    // A device announces its audio parameters once (in the SDP); the ADTS
    // demuxer instead refines its bit-rate estimate while reading, and a
    // changed bit rate re-opens the decoder. Keep the first packet's values.
    struct
    {
        int channels = 0, sampleRate = 0, bitsPerSample = 0, bitrate = 0;
    } first;
    readPackets(path, AVMEDIA_TYPE_AUDIO, [&](AVStream* stream, AVPacket* packet) {
        if (frames.empty()) {
            first.channels = stream->codecpar->ch_layout.nb_channels;
            first.sampleRate = stream->codecpar->sample_rate;
            first.bitsPerSample = stream->codecpar->bits_per_coded_sample;
            first.bitrate = static_cast<int>(stream->codecpar->bit_rate);
        }
        auto frame = std::make_shared<AudioSourceFrame>(packet->data, packet->size);
        frame->audioCodec = audioCodec;
        frame->channels = first.channels;
        frame->sampleRate = first.sampleRate;
        frame->bitsPerSample = first.bitsPerSample;
        frame->bitrate = first.bitrate;
        frame->timestampMsec = av_rescale_q(packet->pts, stream->time_base, AVRational{1, 1000});
        frames.push_back(frame);
    });
    return frames;
}

std::vector<std::string> FrameMd5(const std::string& path)
{
    std::string out;
    CorvaneTest::RunCommand("ffmpeg -hide_banner -loglevel error -i '" + path + "' -map 0:v:0 -f framemd5 -", &out);
    std::vector<std::string> sums;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const auto comma = line.rfind(',');
        if (comma == std::string::npos)
            continue;
        std::string sum = line.substr(comma + 1);
        sum.erase(0, sum.find_first_not_of(' '));
        sums.push_back(sum);
    }
    return sums;
}

std::string Md5Hex(const uint8_t* data, size_t size)
{
    uint8_t digest[16];
    av_md5_sum(digest, data, static_cast<int>(size));
    static const char* hex = "0123456789abcdef";
    std::string text;
    for (uint8_t b : digest) {
        text += hex[b >> 4];
        text += hex[b & 15];
    }
    return text;
}

} // namespace CorvaneMediaTest
