#pragma once

#include "Decoder/VideoDecoder.h"

#include <cstdint>
#include <string>

namespace Corvane::Media {

// What a frame source writes about its video decoder's results, without
// filling the log: a real failure at most once per 5.001 s, with the
// decoder's message; frames the decoder passed over on purpose (before the
// first key frame, or key frames only while the processor is overloaded,
// which the decoder manager logs once for the whole viewer) once per
// stretch, at debug level. Worker thread.
class DecodeFailureLog
{
public:
    static constexpr int64_t kFailurePeriodNs = 5001000000;

    // `tag` is the source's log tag (a literal).
    explicit DecodeFailureLog(const char* tag);

    // After each decodeStart: its result, why it passed the frame over
    // (DecodeSkip::None for a decode or a failure) and whether the frame
    // was a key frame.
    void note(int64_t nowNs, int result, VideoDecoder::DecodeSkip skip, bool keyFrame, const std::string& name,
              const std::string& message);

    int failuresLogged() const { return m_failuresLogged; }

private:
    const char* m_tag;
    bool m_failureLogged = false;
    int64_t m_lastFailureLogNs = 0;
    int m_failuresLogged = 0;
    VideoDecoder::DecodeSkip m_skipLogged = VideoDecoder::DecodeSkip::None;
};

} // namespace Corvane::Media
