// What a frame source writes about its decoder's results: real failures
// with their message at most every 5 s, frames passed over on purpose
// (before the first key frame, key frames only) once per stretch. With
// sixteen live tiles in key-frame-only mode the old rule wrote an empty
// "video decode failed" line every five seconds for every tile.

#include "MediaSource/DecodeFailureLog.h"

#include "Decoder/BaseVideoDecoder.h"

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

using Corvane::Media::DecodeFailed;
using Corvane::Media::DecodeFailureLog;
using Corvane::Media::DecodeSuccess;
using Skip = Corvane::Media::VideoDecoder::DecodeSkip;

namespace {

class LogCapture
{
public:
    LogCapture()
        : m_previous(spdlog::default_logger())
    {
        auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(m_stream);
        sink->set_pattern("%l %v");
        auto logger = std::make_shared<spdlog::logger>("capture", sink);
        logger->set_level(spdlog::level::debug);
        spdlog::set_default_logger(logger);
    }
    ~LogCapture() { spdlog::set_default_logger(m_previous); }
    int count(const std::string& needle)
    {
        spdlog::default_logger()->flush();
        const std::string text = m_stream.str();
        int n = 0;
        for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
            ++n;
        return n;
    }

private:
    std::ostringstream m_stream;
    std::shared_ptr<spdlog::logger> m_previous;
};

constexpr int64_t kFrameNs = 33333333; // 30 frames a second

// One minute of a stream with a key frame every second, each frame
// answered as `answer` says.
struct Answer
{
    int result;
    Skip skip;
    const char* message;
};

void RunMinute(DecodeFailureLog& log, Answer nonKey, Answer key)
{
    for (int i = 0; i < 30 * 60; ++i) {
        const bool keyFrame = i % 30 == 0;
        const Answer& a = keyFrame ? key : nonKey;
        log.note(i * kFrameNs, a.result, a.skip, keyFrame, "Door", a.message);
    }
}

TEST(DecodeFailureLog, KeyFramesOnlyIsSaidOnceFailuresEveryFiveSeconds)
{
    const Answer decoded{DecodeSuccess, Skip::None, ""};
    const Answer keyOnly{DecodeFailed, Skip::KeyFramesOnly, "key frames only"};
    const Answer broken{DecodeFailed, Skip::None, "decoding failed: Invalid data found when processing input"};
    struct Case
    {
        const char* what;
        Answer nonKey, key;
        int warnings, passedOver;
    } const cases[] = {
        {"every frame decodes", decoded, decoded, 0, 0},
        {"key frames only", keyOnly, decoded, 0, 1},
        {"every frame fails", broken, broken, 12, 0},
    };
    for (const Case& c : cases) {
        LogCapture capture;
        DecodeFailureLog log("[Test] ");
        RunMinute(log, c.nonKey, c.key);
        EXPECT_EQ(capture.count("warning video decode failed, name=Door, msg=decoding failed: Invalid data"),
                  c.warnings)
            << c.what;
        EXPECT_EQ(capture.count("video decode failed, name=Door, msg=\n"), 0) << c.what; // never without a message
        EXPECT_EQ(capture.count("video frames passed over"), c.passedOver) << c.what;
        EXPECT_EQ(log.failuresLogged(), c.warnings) << c.what;
    }
}

TEST(DecodeFailureLog, EachStretchOfPassedOverFramesIsSaidOnce)
{
    LogCapture capture;
    DecodeFailureLog log("[Test] ");
    int64_t now = 0;
    auto feed = [&](int result, Skip skip, bool keyFrame) {
        log.note(now += kFrameNs, result, skip, keyFrame, "Door", skip == Skip::None ? "" : "reason");
    };
    for (int i = 0; i < 10; ++i) // joined in the middle of a group of pictures
        feed(DecodeFailed, Skip::WaitingForKeyFrame, false);
    feed(DecodeSuccess, Skip::None, true);
    for (int round = 0; round < 3; ++round) { // overloaded, then eased, three times
        for (int i = 0; i < 90; ++i)
            feed(i % 30 ? DecodeFailed : DecodeSuccess, i % 30 ? Skip::KeyFramesOnly : Skip::None, i % 30 == 0);
        for (int i = 0; i < 90; ++i)
            feed(DecodeSuccess, Skip::None, i % 30 == 0);
    }
    EXPECT_EQ(capture.count("video frames passed over"), 4);
    EXPECT_EQ(capture.count("video frames decoded again"), 4);
    EXPECT_EQ(capture.count("video decode failed"), 0);
}

} // namespace
